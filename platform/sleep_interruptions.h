// Interruptions of playback from the machine going to sleep: logind's
// PrepareForSleep signal on the system bus. PrepareForSleep(true) (the
// machine is about to sleep) is an interruption that begins;
// PrepareForSleep(false) (it woke up) is one that ends, without the resume
// option, so nothing restarts on its own after a wake-up. Without logind on
// the bus (or without a system bus) nothing is ever reported.
//
// Tests point it at a bus of their own and play logind there. Main thread
// only: the signal arrives on the main context.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/audio_session.h"
#include "platform/gobject_ptr.h"

namespace tirn::platform {

class SleepInterruptions {
 public:
  struct Options {
    GBusType bus = G_BUS_TYPE_SYSTEM;
    std::string busName = "org.freedesktop.login1";
  };

  // Reports to `session`, which must outlive this. Connects asynchronously;
  // signals count once the connection is up (a main loop turn or a few).
  SleepInterruptions(AudioSession& session, Options options);
  explicit SleepInterruptions(AudioSession& session) : SleepInterruptions(session, Options()) {}
  ~SleepInterruptions();
  SleepInterruptions(const SleepInterruptions&) = delete;
  SleepInterruptions& operator=(const SleepInterruptions&) = delete;

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct SleepInterruptionsProbe;

  static void onBusReady(GObject* source, GAsyncResult* result, gpointer self);
  static void onSignal(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                       const char* signal, GVariant* parameters, gpointer self);

  AudioSession& session_;
  Options options_;
  Cancellable cancellable_;
  GObjectPtr<GDBusConnection> connection_;
  guint subscription_ = 0;
};

}  // namespace tirn::platform
