// Whether another application plays audio, best effort: the other media
// players on the session bus (MPRIS names "org.mpris.MediaPlayer2.*") and
// their PlaybackStatus. Tirn's own player and the players the web engine
// publishes for Tirn's own pages ("org.mpris.MediaPlayer2.webkit.*" owned
// by Tirn's process or one below it) are left out; the web engine's players
// of other applications count. An application that plays without an MPRIS
// player is not seen.
//
// The players are followed as they come, go and change (NameOwnerChanged,
// PropertiesChanged), so asking costs nothing. Main thread only.
#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>

#include "platform/audio_session.h"
#include "platform/gobject_ptr.h"

namespace tirn::platform {

class OtherMediaPlayers {
 public:
  struct Options {
    GBusType bus = G_BUS_TYPE_SESSION;
    // Tirn's own player.
    std::string ownPlayer = "org.mpris.MediaPlayer2.tirn";
  };

  explicit OtherMediaPlayers(Options options);
  OtherMediaPlayers() : OtherMediaPlayers(Options()) {}
  ~OtherMediaPlayers();
  OtherMediaPlayers(const OtherMediaPlayers&) = delete;
  OtherMediaPlayers& operator=(const OtherMediaPlayers&) = delete;

  // Some other player reports "Playing".
  bool anyPlaying() const;

  // The names that count: MPRIS names other than `ownPlayer`.
  static bool countsAsOtherPlayer(const std::string& name, const std::string& ownPlayer);

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct OtherMediaPlayersProbe;

  struct Player {
    std::string name;  // the MPRIS name it owns
    bool playing = false;
  };
  struct Lookup;
  static void onBusReady(GObject* source, GAsyncResult* result, gpointer self);
  static void onNames(GObject* source, GAsyncResult* result, gpointer lookup);
  static void onOwnerChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                             GVariant* parameters, gpointer self);
  static void onPropertiesChanged(GDBusConnection*, const char* sender, const char*, const char*, const char*,
                                  GVariant* parameters, gpointer self);
  void follow(const std::string& name, const std::string& owner);
  void forgetOwner(const std::string& owner);

  Options options_;
  Cancellable cancellable_;
  GObjectPtr<GDBusConnection> connection_;
  guint ownerSubscription_ = 0;
  guint propertiesSubscription_ = 0;
  std::map<std::string, Player> players_;  // by the owner's unique name
  int pending_ = 0;     // lookups under way
  bool listed_ = false;  // the names present at the start were listed
  bool ready_ = false;
  std::shared_ptr<OtherMediaPlayers*> self_ = std::make_shared<OtherMediaPlayers*>(this);
};

// The audio session of the desktop: other audio from OtherMediaPlayers.
class DesktopAudioSession final : public AudioSession {
 public:
  explicit DesktopAudioSession(OtherMediaPlayers::Options options = {}) : players_(std::move(options)) {}
  bool isOtherAudioPlaying() const override { return players_.anyPlaying(); }

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct OtherMediaPlayersProbe;
  OtherMediaPlayers players_;
};

}  // namespace tirn::platform
