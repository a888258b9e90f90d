#include "platform/sleep_interruptions.h"

namespace tirn::platform {

SleepInterruptions::SleepInterruptions(AudioSession& session, Options options)
    : session_(session), options_(std::move(options)) {
  g_bus_get(options_.bus, cancellable_.get(), onBusReady, this);
}

SleepInterruptions::~SleepInterruptions() {
  if (subscription_) g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
  // The cancellable goes last and cancels a connection still pending, whose
  // callback then sees the cancellation and leaves this object alone.
}

void SleepInterruptions::onBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GErrorPtr error;
  GDBusConnection* connection = g_bus_get_finish(result, error.out());
  if (!connection) return;  // cancelled (this is gone) or no such bus: never an interruption
  auto* self = static_cast<SleepInterruptions*>(data);
  self->connection_ = GObjectPtr<GDBusConnection>::adopt(connection);
  self->subscription_ = g_dbus_connection_signal_subscribe(
      connection, self->options_.busName.c_str(), "org.freedesktop.login1.Manager", "PrepareForSleep",
      "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal, self, nullptr);
}

void SleepInterruptions::onSignal(GDBusConnection*, const char*, const char*, const char*, const char*,
                                  GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  auto* self = static_cast<SleepInterruptions*>(data);
  if (sleeping) {
    self->session_.reportInterruption({{"type", kAudioInterruptionBegan}});
  } else {
    self->session_.reportInterruption({{"type", kAudioInterruptionEnded}, {"options", 0u}});
  }
}

}  // namespace tirn::platform
