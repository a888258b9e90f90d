/*
 * Opens a bus connection of its own, apart from the one GLib shares within a process, so the code
 * under test meets it as a separate peer. Name requests block until the bus replies or two seconds
 * pass. Player property reads are answered from status_ through the main context, so a test has to
 * iterate the loop for them.
 */
#include "tests/platform/bus_peer_support.h"

namespace tirn::testing {
namespace {

constexpr const char kPlayerXml[] =
    "<node><interface name='org.mpris.MediaPlayer2.Player'>"
    "<property name='PlaybackStatus' type='s' access='read'/>"
    "</interface></node>";

GVariant* getProperty(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                      gpointer data) {
  const std::string& status = *static_cast<const std::string*>(data);
  if (std::string(property) != "PlaybackStatus") return nullptr;
  return g_variant_new_string(status.c_str());
}

}  // namespace

BusPeer::BusPeer() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!address) return;
  // The message-bus flag makes GIO say Hello and obtain a unique name, which owning names relies
  // on. A failure leaves connection_ null, which connected() reports.
  connection_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
}

BusPeer::~BusPeer() {
  if (!connection_) return;
  // The registration holds a pointer to status_, so it goes before the connection and that member
  // do.
  if (player_) g_dbus_connection_unregister_object(connection_, player_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

bool BusPeer::own(const std::string& name) {
  if (!connection_) return false;
  GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!reply) return false;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  // With queuing ruled out, a name held by another connection answers 3 and one this peer already
  // owns answers 4; both give false.
  return answer == 1;  // primary owner
}

void BusPeer::release(const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name.c_str()),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

void BusPeer::emit(const std::string& path, const std::string& interface, const std::string& signal,
                   GVariant* parameters) {
  g_dbus_connection_emit_signal(connection_, nullptr, path.c_str(), interface.c_str(), signal.c_str(), parameters,
                                nullptr);
  // Emitting only queues the message; the flush waits until it is written to the bus, not until a
  // receiver has handled it.
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

bool BusPeer::servePlayer(const std::string& status) {
  status_ = status;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPlayerXml, nullptr);
  static const GDBusInterfaceVTable vtable = {nullptr, getProperty, nullptr, {}};
  // Passes the address of status_, so later changes show in reads without registering again. The
  // registration takes its own reference to the interface description, so the node can be released
  // below.
  player_ = g_dbus_connection_register_object(connection_, "/org/mpris/MediaPlayer2", node->interfaces[0], &vtable,
                                              &status_, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  return player_ != 0;
}

void BusPeer::setPlaybackStatus(const std::string& status) {
  status_ = status;
  GVariantBuilder changed;
  g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", g_variant_new_string(status.c_str()));
  // status_ is already updated here, so a listener that reads the property back gets the new
  // value. The null stands for an empty list of invalidated names.
  emit("/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "PropertiesChanged",
       g_variant_new("(sa{sv}as)", "org.mpris.MediaPlayer2.Player", &changed, nullptr));
}

}  // namespace tirn::testing
