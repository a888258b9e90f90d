// Tirn's MPRIS player on the private session bus of the test run
// (dbus-run-session), driven from outside with gdbus as desktop media keys
// and playerctl would.
#include "app/runtime/mpris_media_remote.h"

#include <gio/gio.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/runtime/background_audio.h"
#include "platform/audio_session.h"
#include "platform/remote_commands.h"
#include "tests/app/runtime/page_bridge_support.h"
#include "tests/app/runtime/web_view_pool_support.h"
#include "tests/app/runtime/runtime_probes_support.h"
#include "tests/platform/platform_probes_support.h"

namespace tirn::runtime {
namespace {

// The test programs share one session bus and run side by side: this one's
// player takes an instance name of its own (as a second instance of a
// player does), so it meets no other program's stand-in for Tirn's.
const std::string kBusName = "org.mpris.MediaPlayer2.tirn.instance" + std::to_string(getpid());

// Runs gdbus with `args` while the main loop keeps turning (the player
// answers from it); its standard output, or none when it failed.
std::optional<std::string> gdbus(const std::vector<std::string>& args) {
  // The array borrows the characters of `args`, which outlives the launch, and must end with a
  // null pointer.
  std::vector<const char*> argv = {"gdbus"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
  if (!process) {
    ADD_FAILURE() << "cannot run gdbus: " << error->message;
    g_error_free(error);
    return std::nullopt;
  }
  // Filled in by the completion callback and polled by the waits below, all on the main loop's
  // thread.
  struct Outcome {
    bool done = false;
    bool ok = false;
    std::string out;
  } outcome;
  // Reading has to be asynchronous: a blocking wait would stop the loop from which the player
  // replies, and gdbus would sit waiting for an answer.
  g_subprocess_communicate_utf8_async(
      process, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        char* out = nullptr;
        // All three must hold: the output was read, the process ended by itself, and its status is
        // 0. The exit status may only be asked for after a normal exit, so the order matters.
        // gdbus exits with another status when the bus call returns an error, which is how a
        // failed call becomes "none".
        outcome->ok = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) &&
                      g_subprocess_get_if_exited(G_SUBPROCESS(source)) &&
                      g_subprocess_get_exit_status(G_SUBPROCESS(source)) == 0;
        // The text pointer stays null when reading fails, and a std::string cannot be assigned
        // from null.
        outcome->out = out ? out : "";
        g_free(out);
        outcome->done = true;
      },
      &outcome);
  const bool finished = testing::runUntil([&] { return outcome.done; });
  // On a timeout the child is killed, which ends the pending read. The second wait then lets the
  // callback run, since it writes into this frame; after a normal finish it has nothing left to
  // wait for.
  if (!finished) g_subprocess_force_exit(process);
  testing::runUntil([&] { return outcome.done; });
  g_object_unref(process);
  if (!outcome.ok) return std::nullopt;
  return outcome.out;
}

// `method` is the interface and member name together, called without arguments. A method that
// returns nothing still prints an empty tuple, so the result tells success from failure.
std::optional<std::string> call(const std::string& method) {
  return gdbus({"call", "--session", "--dest", kBusName, "--object-path", "/org/mpris/MediaPlayer2", "--method",
                method});
}

// The answer keeps gdbus's printed form, a tuple holding a variant and a line break, such as
// "(<'Tirn'>,)\n". A failed call gives "(failed)", which equals none of the expected values and so
// shows up in the comparison.
std::string property(const std::string& interface, const std::string& name) {
  return gdbus({"call", "--session", "--dest", kBusName, "--object-path", "/org/mpris/MediaPlayer2", "--method",
                "org.freedesktop.DBus.Properties.Get", interface, name})
      .value_or("(failed)");
}

std::string playerProperty(const std::string& name) { return property("org.mpris.MediaPlayer2.Player", name); }

// The first MPRIS player in a printed ListNames answer that is not Tirn's.
std::string otherPlayer(const std::string& names) {
  // The names are printed in single quotes. The opening quote is part of the prefix, so the name
  // starts one character after the match and runs up to the next quote.
  const std::string prefix = "'org.mpris.MediaPlayer2.";
  for (size_t at = names.find(prefix); at != std::string::npos; at = names.find(prefix, at + 1)) {
    const size_t end = names.find('\'', at + 1);
    const std::string name = names.substr(at + 1, end - at - 1);
    if (name != kBusName) return name;
  }
  return "";
}

// Every PropertiesChanged of the player's object, as printed GVariants.
class PropertiesChangedLog {
 public:
  PropertiesChangedLog() {
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // No sender is given, so signals of other players at the same object path are logged too. They
    // are delivered by the main loop, so the log grows only while it turns.
    id_ = g_dbus_connection_signal_subscribe(
        connection_, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/mpris/MediaPlayer2",
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
           gpointer data) {
          // FALSE leaves out type prefixes, unlike gdbus, whose output has them, as in "objectpath
          // '/org/...'".
          char* text = g_variant_print(parameters, FALSE);
          static_cast<std::vector<std::string>*>(data)->push_back(text);
          g_free(text);
        },
        &signals_, nullptr);
  }
  // The callback writes into signals_, so the subscription must end before that member is
  // destroyed. The connection is shared by the process; only this object's reference is dropped.
  ~PropertiesChangedLog() {
    g_dbus_connection_signal_unsubscribe(connection_, id_);
    g_object_unref(connection_);
  }
  // `part` must be in printed form and lie within a single signal, since signals are searched one
  // by one.
  bool sawText(const std::string& part) const {
    for (const std::string& signal : signals_) {
      if (signal.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  GDBusConnection* connection_ = nullptr;
  guint id_ = 0;
  std::vector<std::string> signals_;
};

// Each test holds its remote as a local, so it is destroyed before commands_ and the now-playing
// center it was built with.
class MprisMediaRemoteTest : public testing::PageBridgeTest {
 protected:
  // The commands wired to the pool as the application wires them.
  std::unique_ptr<MprisMediaRemote> makeRemote() {
    // The handlers are registered before the player exists, so a call arriving as soon as the name
    // is owned already finds them.
    configureBackgroundAudio(audioSession_, commands_, pool());
    MprisMediaRemote::Options options;
    options.raise = [this] { ++raises_; };
    options.player.busName = kBusName;
    auto remote = std::make_unique<MprisMediaRemote>(commands_, nowPlaying(), std::move(options));
    // A bus name is acquired asynchronously. Without this wait the first gdbus call could find no
    // owner for it.
    EXPECT_TRUE(testing::runUntil([&] { return platform::MprisPlayerProbe::ownsName(MprisMediaRemoteProbe::player(*remote)); }));
    return remote;
  }
  int raises_ = 0;
  platform::AudioSession audioSession_;
  platform::RemoteCommandCenter commands_;
};

// Follows a media key all the way round: gdbus calls the player, the command reaches the pool, the
// pool acts on the page, the page reports its new state, and the player publishes that on the bus.
// The page and the bus are checked separately, because either could change without the other.
TEST_F(MprisMediaRemoteTest, PlayPauseOverTheBusPausesThePooledPage) {
  // Subscribed before the player starts, so that its first signals are logged as well.
  PropertiesChangedLog signals;
  std::unique_ptr<MprisMediaRemote> remote = makeRemote();

  // The root interface.
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity"), "(<'Tirn'>,)\n");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry"), "(<'org.tirn.Tirn'>,)\n");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanRaise"), "(<true>,)\n");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanQuit"), "(<false>,)\n");
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Raise"));
  EXPECT_TRUE(testing::runUntil([&] { return raises_ == 1; }));
  // Nothing played yet: stopped, under the default title.
  EXPECT_EQ(playerProperty("PlaybackStatus"), "(<'Stopped'>,)\n");
  EXPECT_NE(playerProperty("Metadata").find("'xesam:title': <'TAVIX Media'>"), std::string::npos);

  // A pooled media page with the page bridge, playing.
  server().addPage("/watch",
                   "<!doctype html><title>Fixture Song</title><audio src=/media/tone.ogg loop></audio>"
                   "<button class=ytp-next-button onclick=\"window.skips.push(1)\">n</button>"
                   "<button class=ytp-prev-button onclick=\"window.skips.push(-1)\">p</button>"
                   "<script>window.skips=[];</script>",
                   "text/html; charset=utf-8", "m.youtube.com");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/watch");
  ASSERT_TRUE(view);
  // Commands act through the pool, so the view has to be stored there before the media keys can
  // reach its page.
  pool().store(view.get(), "youtube");
  // A readyState of 2 means that data for the current position is loaded.
  ASSERT_TRUE(testing::waitForScript(view.get(), "document.querySelector('audio').readyState >= 2"));
  testing::evaluate(view.get(), "document.querySelector('audio').play()");
  ASSERT_TRUE(testing::waitForScript(view.get(), "!document.querySelector('audio').paused"));
  // Status and title are awaited together, so the checks below do not run against a half-filled
  // state.
  ASSERT_TRUE(testing::runUntil([&] {
    return platform::MprisPlayerProbe::state(MprisMediaRemoteProbe::player(*remote)).status == platform::MprisState::Status::kPlaying &&
           platform::MprisPlayerProbe::state(MprisMediaRemoteProbe::player(*remote)).title == "Fixture Song";
  }));
  EXPECT_EQ(playerProperty("PlaybackStatus"), "(<'Playing'>,)\n");
  EXPECT_EQ(playerProperty("Rate"), "(<1.0>,)\n");

  // What else plays on the bus: the web engine may publish a player of
  // its own for the page; Tirn's stays the one with its identity.
  const std::string names =
      gdbus({"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.ListNames"})
          .value_or("");
  // The closing quote matters: without it, a name ending in "instance12" would also be found
  // inside one ending in "instance123".
  EXPECT_NE(names.find("'" + kBusName + "'"), std::string::npos);
  RecordProperty("bus_names", names);
  const std::string enginePlayer = otherPlayer(names);
  // Whether the engine has a player of its own depends on the engine, so this is noted in the test
  // report and not required.
  if (!enginePlayer.empty()) {
    RecordProperty("engine_player", enginePlayer);
    RecordProperty("engine_player_identity",
                   gdbus({"call", "--session", "--dest", enginePlayer, "--object-path", "/org/mpris/MediaPlayer2",
                          "--method", "org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2", "Identity"})
                       .value_or("(failed)"));
  }

  // The media key.
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.PlayPause"));
  EXPECT_TRUE(testing::waitForScript(view.get(), "document.querySelector('audio').paused"));
  EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Paused'>,)\n"; }));
  // The pool must also remember that the user asked for this pause.
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  const std::string metadata = playerProperty("Metadata");
  EXPECT_NE(metadata.find("'xesam:title': <'Fixture Song'>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("'mpris:trackid': <objectpath '/org/tirn/Tirn/track/"), std::string::npos) << metadata;
  // MPRIS has no rate 0: a pause is the status, the rate stays 1.
  EXPECT_EQ(playerProperty("Rate"), "(<1.0>,)\n");
  // Waits for the newest signal. Those of one sender arrive in order, so the two earlier ones need
  // no wait of their own.
  EXPECT_TRUE(testing::runUntil([&] { return signals.sawText("'PlaybackStatus': <'Paused'>"); }));
  EXPECT_TRUE(signals.sawText("'PlaybackStatus': <'Playing'>"));
  EXPECT_TRUE(signals.sawText("'xesam:title': <'Fixture Song'>"));

  // Play, and the track keys.
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Play"));
  EXPECT_TRUE(testing::waitForScript(view.get(), "!document.querySelector('audio').paused"));
  EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Playing'>,)\n"; }));
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Next"));
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Previous"));
  // The page's buttons push 1 for next and -1 for previous. "1,-1" therefore shows that each key
  // clicked its own button once and in order; a doubled Next would give "1,1,-1".
  EXPECT_TRUE(testing::waitForScript(view.get(), "window.skips.join() == '1,-1'"));
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Pause"));
  EXPECT_TRUE(testing::waitForScript(view.get(), "document.querySelector('audio').paused"));
  EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Paused'>,)\n"; }));
  // Commands outside the five are accepted and change nothing.
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Stop"));
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Quit"));
  // Gives an unwanted effect the chance to happen before the state is found unchanged.
  testing::drainMainContext();
  EXPECT_EQ(playerProperty("PlaybackStatus"), "(<'Paused'>,)\n");
  EXPECT_TRUE(testing::waitForScript(view.get(), "document.querySelector('audio').paused"));

  // The web engine's own player, when it has one, acts on the page alone;
  // the page reports that, so Tirn's player still shows what plays.
  if (!enginePlayer.empty()) {
    testing::evaluate(view.get(), "document.querySelector('audio').play()");
    ASSERT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Playing'>,)\n"; }));
    ASSERT_TRUE(gdbus({"call", "--session", "--dest", enginePlayer, "--object-path", "/org/mpris/MediaPlayer2",
                       "--method", "org.mpris.MediaPlayer2.Player.Pause"}));
    EXPECT_TRUE(testing::waitForScript(view.get(), "document.querySelector('audio').paused"));
    EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Paused'>,)\n"; }));
  }
}

// With no page to report back, the status can only come from the handling of the command itself.
// Play and Pause set it directly, while PlayPause, Next and Previous must leave it at Paused.
TEST_F(MprisMediaRemoteTest, CommandsWithAnEmptyPoolOnlySetTheRecord) {
  std::unique_ptr<MprisMediaRemote> remote = makeRemote();
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Play"));
  EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Playing'>,)\n"; }));
  ASSERT_TRUE(call("org.mpris.MediaPlayer2.Player.Pause"));
  EXPECT_TRUE(testing::runUntil([&] { return playerProperty("PlaybackStatus") == "(<'Paused'>,)\n"; }));
  EXPECT_TRUE(WebViewPoolProbe::isUserManuallyPaused(pool()));
  for (const char* method : {"PlayPause", "Next", "Previous"}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(call(std::string("org.mpris.MediaPlayer2.Player.") + method));
  }
  testing::drainMainContext();
  EXPECT_EQ(playerProperty("PlaybackStatus"), "(<'Paused'>,)\n");
  // Gone from the bus with the remote.
  remote.reset();
  // Each poll runs gdbus, whose own waits turn the loop, until the call fails because nobody owns
  // the name.
  EXPECT_TRUE(testing::runUntil([] { return !call("org.mpris.MediaPlayer2.Raise"); }));
}

// Needs no bus or page: stateFor is called on the class and maps a record, or none, to the
// published state.
TEST(MprisMediaRemoteState, FollowsTheNowPlayingRecord) {
  using Status = platform::MprisState::Status;
  struct Case {
    const char* name;
    std::optional<platform::NowPlayingInfo> info;
    platform::MprisState want;
  };
  auto info = [](std::string title, std::string artist, double rate, std::string art = "",
                 std::optional<double> duration = std::nullopt) {
    platform::NowPlayingInfo record;
    record.title = std::move(title);
    record.artist = std::move(artist);
    record.playbackRate = rate;
    record.artworkUrl = std::move(art);
    record.duration = duration;
    return record;
  };
  auto state = [](Status status, double rate, std::string title, std::string artist, std::string art = "",
                  std::optional<std::int64_t> length = std::nullopt) {
    return platform::MprisState{status, rate, std::move(title), std::move(artist), std::move(art), length};
  };
  // A record's duration is in seconds and the published length in microseconds, so 61.5 becomes
  // 61500000. Infinity fits no integer, so that case expects no length, just as an unknown
  // duration does. A rate of 0 turns into the status Paused with rate 1.
  const std::vector<Case> cases = {
      {"no record", std::nullopt, state(Status::kStopped, 1, "TAVIX Media", "TAVIX Shield")},
      {"playing", info("Song", "Band", 1, "https://i.example/a.jpg", 61.5),
       state(Status::kPlaying, 1, "Song", "Band", "https://i.example/a.jpg", 61500000)},
      {"paused keeps rate 1", info("Song", "Band", 0), state(Status::kPaused, 1, "Song", "Band")},
      {"empty texts take the defaults", info("", "", 1), state(Status::kPlaying, 1, "TAVIX Media", "TAVIX Shield")},
      {"artwork only over http(s)", info("Song", "Band", 1, "file:///home/user/.ssh/id_rsa"),
       state(Status::kPlaying, 1, "Song", "Band")},
      {"no length when unknown or endless", info("Song", "Band", 1, "", INFINITY),
       state(Status::kPlaying, 1, "Song", "Band")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole state, so a case that expects no artwork or length also fails when one is
    // published.
    EXPECT_EQ(MprisMediaRemote::stateFor(c.info), c.want);
  }
  // The application's player, by default.
  const platform::MprisPlayer::Options player;
  // The bus tests replace only the bus name, so the identity and desktop entry they read over the
  // bus are these defaults.
  EXPECT_EQ(player.busName, "org.mpris.MediaPlayer2.tirn");
  EXPECT_EQ(player.identity, "Tirn");
  EXPECT_EQ(player.desktopEntry, "org.tirn.Tirn");
}

}  // namespace
}  // namespace tirn::runtime
