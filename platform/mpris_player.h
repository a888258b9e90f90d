// The desktop's media controls over MPRIS (D-Bus): Tirn's player, owned on
// the session bus as "org.mpris.MediaPlayer2.tirn" at /org/mpris/MediaPlayer2,
// with the root interface and the Player interface. Media keys (GNOME, KDE),
// lock screens and playerctl reach the application through it.
//
// Remote commands (media keys, headsets, lock screens) arrive as MPRIS
// method calls; the now-playing record is the Player's PlaybackStatus, Metadata and
// Rate, and every change is announced with PropertiesChanged.
//
// Commands answer the caller at once and run on the next turn of the main
// loop, never inside the D-Bus callback, in the order they arrived. Play,
// Pause, PlayPause, Next and Previous are handled; Stop, Seek, SetPosition
// and OpenUri are accepted and do nothing (CanSeek is false), Quit does
// nothing (CanQuit is false), Raise presents the window.
//
// Main thread only.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tirn::platform {

struct MprisState {
  enum class Status { kStopped, kPlaying, kPaused };
  Status status = Status::kStopped;
  // MPRIS forbids a rate of 0 (a pause is a PlaybackStatus); positive only.
  double rate = 1.0;
  std::string title;
  std::string artist;  // empty: no xesam:artist
  std::string artUrl;  // empty: no mpris:artUrl
  std::optional<std::int64_t> lengthMicroseconds;

  bool operator==(const MprisState&) const = default;
};

// "Playing", "Paused" or "Stopped".
const char* playbackStatusName(MprisState::Status status);

class MprisPlayer {
 public:
  struct Commands {
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> playPause;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void()> raise;
  };
  struct Options {
    std::string busName = "org.mpris.MediaPlayer2.tirn";
    std::string identity = "Tirn";
    std::string desktopEntry = "org.tirn.Tirn";
    GBusType bus = G_BUS_TYPE_SESSION;
  };

  // Starts owning the name; the player appears once the bus connection is
  // up (a main loop turn or a few). Empty commands do nothing.
  MprisPlayer(Commands commands, Options options);
  explicit MprisPlayer(Commands commands) : MprisPlayer(std::move(commands), Options()) {}
  // Unregisters the object and gives up the name.
  ~MprisPlayer();
  MprisPlayer(const MprisPlayer&) = delete;
  MprisPlayer& operator=(const MprisPlayer&) = delete;

  // The Player's properties from now on; changed ones are announced.
  void setState(MprisState state);

  // The object path of the current track's mpris:trackid (a new one when
  // the title changes).
  std::string trackId() const;

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct MprisPlayerProbe;

  static void onBusAcquired(GDBusConnection* connection, const char* name, gpointer self);
  static void onNameAcquired(GDBusConnection* connection, const char* name, gpointer self);
  static void onNameLost(GDBusConnection* connection, const char* name, gpointer self);
  static void onMethodCall(GDBusConnection* connection, const char* sender, const char* path,
                           const char* interface, const char* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection* connection, const char* sender, const char* path,
                                 const char* interface, const char* property, GError** error, gpointer self);
  GVariant* rootProperty(const std::string& name) const;
  GVariant* playerProperty(const std::string& name) const;
  GVariant* metadata() const;
  void announce(const MprisState& before);

  Commands commands_;
  Options options_;
  MprisState state_;
  std::uint64_t track_ = 1;
  guint ownerId_ = 0;
  GDBusConnection* connection_ = nullptr;  // owned reference while registered
  guint rootRegistration_ = 0;
  guint playerRegistration_ = 0;
  bool ownsName_ = false;
  // Commands posted to the main loop find this expired after destruction.
  std::shared_ptr<MprisPlayer*> self_ = std::make_shared<MprisPlayer*>(this);
};

}  // namespace tirn::platform
