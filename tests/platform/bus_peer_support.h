// Another program on the test's session bus: a connection of its own that
// can own names, emit signals and serve a media player's PlaybackStatus, so
// tests play logind or some other application's MPRIS player (the display
// tests run under dbus-run-session, a private bus).
#pragma once

#include <gio/gio.h>

#include <string>

namespace tirn::testing {

class BusPeer {
 public:
  BusPeer();
  ~BusPeer();
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  bool connected() const { return connection_ != nullptr; }
  GDBusConnection* connection() const { return connection_; }
  // Owns `name` (waits for the bus's answer); false when refused.
  bool own(const std::string& name);
  void release(const std::string& name);
  // Broadcasts a signal; `parameters` is consumed when floating.
  void emit(const std::string& path, const std::string& interface, const std::string& signal, GVariant* parameters);

  // Serves org.mpris.MediaPlayer2.Player's PlaybackStatus at
  // /org/mpris/MediaPlayer2; setPlaybackStatus() changes it and announces it
  // with PropertiesChanged.
  bool servePlayer(const std::string& status);
  void setPlaybackStatus(const std::string& status);

 private:
  GDBusConnection* connection_ = nullptr;
  guint player_ = 0;
  std::string status_;
};

}  // namespace tirn::testing
