#include "platform/other_media_players.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/bus_peer_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::platform {
namespace {

using testing::BusPeer;

TEST(OtherMediaPlayersTest, NamesThatCount) {
  const struct {
    const char* name;
    bool counts;
  } cases[] = {
      {"org.mpris.MediaPlayer2.vlc", true},
      {"org.mpris.MediaPlayer2.firefox.instance_1_23", true},
      {"org.mpris.MediaPlayer2.tirn", false},
      {"org.mpris.MediaPlayer2.", false},
      {"org.mpris.MediaPlayer2", false},
      {"org.freedesktop.Notifications", false},
      {":1.42", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OtherMediaPlayers::countsAsOtherPlayer(c.name, "org.mpris.MediaPlayer2.tirn"), c.counts);
  }
}

// Run as a separate process by the test below (the same program, this test
// alone, with TIRN_TEST_PLAYER_NAME set): another application's player. It
// owns the name, serves "Playing", and reads statuses from its input, one a
// line, until the input ends.
TEST(OtherMediaPlayersTest, PlayerProcess) {
  const char* name = g_getenv("TIRN_TEST_PLAYER_NAME");
  if (!name) GTEST_SKIP() << "only run by FollowsAnotherProgramsPlayer";
  BusPeer player;
  ASSERT_TRUE(player.servePlayer("Playing"));
  ASSERT_TRUE(player.own(name));
  std::printf("ready\n");
  std::fflush(stdout);
  // The player answers on the main loop, so the input is read from it too.
  struct Reader {
    BusPeer* player;
    GMainLoop* loop;
  } reader{&player, g_main_loop_new(nullptr, FALSE)};
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), +[](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
    auto* reader = static_cast<Reader*>(data);
    gchar* line = nullptr;
    if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL || !line) {
      g_main_loop_quit(reader->loop);
      return G_SOURCE_REMOVE;
    }
    std::string status(line);
    g_free(line);
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r')) status.pop_back();
    reader->player->setPlaybackStatus(status);
    std::printf("set\n");
    std::fflush(stdout);
    return G_SOURCE_CONTINUE;
  }, &reader);
  g_main_loop_run(reader.loop);
  g_io_channel_unref(input);
  g_main_loop_unref(reader.loop);
}

class PlayerProcess {
 public:
  explicit PlayerProcess(const std::string& name) {
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    const std::string program = self ? self : "";
    g_free(self);
    std::vector<std::string> args = {program, "--gtest_filter=OtherMediaPlayersTest.PlayerProcess"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    gchar** environment = g_environ_setenv(g_get_environ(), "TIRN_TEST_PLAYER_NAME", name.c_str(), TRUE);
    int input = -1;
    int output = -1;
    started_ = g_spawn_async_with_pipes(nullptr, argv.data(), environment, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                        nullptr, &pid_, &input, &output, nullptr, nullptr);
    g_strfreev(environment);
    if (!started_) return;
    input_ = fdopen(input, "w");
    output_ = fdopen(output, "r");
    started_ = waitFor("ready");
  }
  ~PlayerProcess() {
    if (input_) std::fclose(input_);  // the player ends at the end of its input
    if (output_) std::fclose(output_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
      g_spawn_close_pid(pid_);
    }
  }
  bool started() const { return started_; }
  bool setStatus(const std::string& status) {
    std::fprintf(input_, "%s\n", status.c_str());
    std::fflush(input_);
    return waitFor("set");
  }

 private:
  // Reads the child's output until a line is `word` (its test output is
  // skipped).
  bool waitFor(const std::string& word) {
    char line[512];
    while (std::fgets(line, sizeof line, output_)) {
      if (std::string(line) == word + "\n") return true;
    }
    return false;
  }
  GPid pid_ = 0;
  bool started_ = false;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

TEST(OtherMediaPlayersTest, FollowsAnotherProgramsPlayer) {
  BusPeer probe;
  ASSERT_TRUE(probe.connected()) << "no session bus: run under dbus-run-session";
  const std::string name = "org.mpris.MediaPlayer2.testplayer" + std::to_string(getpid());

  // A player already there when Tirn starts watching.
  auto other = std::make_unique<PlayerProcess>(name);
  ASSERT_TRUE(other->started());
  OtherMediaPlayers players({.bus = G_BUS_TYPE_SESSION, .ownPlayer = "org.mpris.MediaPlayer2.tirn"});
  ASSERT_TRUE(testing::runUntil([&] { return OtherMediaPlayersProbe::ready(players); }));
  EXPECT_TRUE(testing::runUntil([&] { return players.anyPlaying(); }));

  ASSERT_TRUE(other->setStatus("Paused"));
  EXPECT_TRUE(testing::runUntil([&] { return !players.anyPlaying(); }));
  ASSERT_TRUE(other->setStatus("Playing"));
  EXPECT_TRUE(testing::runUntil([&] { return players.anyPlaying(); }));

  // It goes away: nothing plays.
  other.reset();
  EXPECT_TRUE(testing::runUntil([&] { return !players.anyPlaying(); }));

  // One that comes later is followed too.
  other = std::make_unique<PlayerProcess>(name);
  ASSERT_TRUE(other->started());
  EXPECT_TRUE(testing::runUntil([&] { return players.anyPlaying(); }));

  // A player of this very process (as the web engine's players of Tirn's
  // pages are) and Tirn's own player are no other audio.
  other.reset();
  ASSERT_TRUE(testing::runUntil([&] { return !players.anyPlaying(); }));
  BusPeer own;
  ASSERT_TRUE(own.servePlayer("Playing"));
  ASSERT_TRUE(own.own("org.mpris.MediaPlayer2.webkit.instance" + std::to_string(getpid())));
  BusPeer tirnPlayer;
  ASSERT_TRUE(tirnPlayer.servePlayer("Playing"));
  ASSERT_TRUE(tirnPlayer.own("org.mpris.MediaPlayer2.tirn"));
  OtherMediaPlayers later({.bus = G_BUS_TYPE_SESSION, .ownPlayer = "org.mpris.MediaPlayer2.tirn"});
  ASSERT_TRUE(testing::runUntil([&] { return OtherMediaPlayersProbe::ready(later); }));
  testing::drainMainContext();
  EXPECT_FALSE(later.anyPlaying());
  EXPECT_FALSE(players.anyPlaying());
}

TEST(DesktopAudioSessionTest, OtherAudioComesFromThePlayers) {
  DesktopAudioSession session({.bus = G_BUS_TYPE_SESSION, .ownPlayer = "org.mpris.MediaPlayer2.tirn"});
  ASSERT_TRUE(testing::runUntil([&] { return OtherMediaPlayersProbe::ready(OtherMediaPlayersProbe::players(session)); }));
  EXPECT_FALSE(session.isOtherAudioPlaying());
}

}  // namespace
}  // namespace tirn::platform
