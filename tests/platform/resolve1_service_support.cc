#include "tests/platform/resolve1_service_support.h"

#include <string>

namespace tirn::testing {

namespace {

// The order of the interfaces matters: the constructor picks the manager as index 0 and the link
// as index 1. GDBus checks incoming arguments against these signatures before calling onMethod,
// which is why the handler unpacks them without checks of its own. Every method takes the link
// index first.
constexpr char kIntrospection[] = R"XML(
<node>
  <interface name="org.freedesktop.resolve1.Manager">
    <method name="GetLink"><arg name="ifindex" type="i" direction="in"/><arg name="path" type="o" direction="out"/></method>
    <method name="SetLinkDNSEx"><arg name="ifindex" type="i" direction="in"/><arg name="addresses" type="a(iayqs)" direction="in"/></method>
    <method name="SetLinkDNSOverTLS"><arg name="ifindex" type="i" direction="in"/><arg name="mode" type="s" direction="in"/></method>
    <method name="RevertLink"><arg name="ifindex" type="i" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.resolve1.Link">
    <property name="DNS" type="a(iay)" access="read"/>
    <property name="DNSEx" type="a(iayqs)" access="read"/>
    <property name="DNSOverTLS" type="s" access="read"/>
    <property name="DefaultRoute" type="b" access="read"/>
  </interface>
</node>)XML";

// Object paths escape a leading digit as its hex code: index 12 gives "_312", where "_31" is the
// digit 1 and the 2 follows as it is.
std::string linkPath(int ifindex) { return "/org/freedesktop/resolve1/link/_3" + std::to_string(ifindex); }

}  // namespace

PrivateBus::PrivateBus() {
  platform::GErrorPtr error;
  // With --nofork the daemon stays the direct child, so the destructor ends the right process.
  // --print-address=1 sends the address to standard output, which is piped here.
  daemon_ = platform::GObjectPtr<GSubprocess>::adopt(
      g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out(), "dbus-daemon", "--session", "--nofork",
                       "--print-address=1", nullptr));
  if (!daemon_) return;
  GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_.get()));
  // Blocks until the daemon prints its address, so the bus is listening once the constructor
  // returns. If the daemon ends without printing, line is null and address_ is left unset.
  char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
  if (line) address_ = line;
  g_free(line);
  g_object_unref(lines);
}

PrivateBus::~PrivateBus() {
  if (daemon_) {
    g_subprocess_force_exit(daemon_.get());
    // Waits until the process has really ended, so no daemon outlives the object.
    g_subprocess_wait(daemon_.get(), nullptr, nullptr);
  }
}

Resolve1Service::Resolve1Service(const std::string& address, std::vector<int> links) {
  for (int link : links) links_[link] = Link{};
  platform::GErrorPtr error;
  connection_ = platform::GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!connection_) return;
  // With exit-on-close set, GLib would end the whole test program when the private bus goes away.
  g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {&Resolve1Service::onMethod, &Resolve1Service::onGetProperty, nullptr, {}};
  // The objects are registered before the name is requested, so a client that sees the name appear
  // finds them in place. The handlers receive this as their data, so the service must stay at the
  // same address while registered.
  registrations_.push_back(g_dbus_connection_register_object(connection_.get(), "/org/freedesktop/resolve1",
                                                             node_->interfaces[0], &vtable, this, nullptr, nullptr));
  for (int link : links)
    registrations_.push_back(g_dbus_connection_register_object(connection_.get(), linkPath(link).c_str(),
                                                               node_->interfaces[1], &vtable, this, nullptr, nullptr));
  GVariant* reply = g_dbus_connection_call_sync(connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.resolve1", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  // Without a reply within 5 seconds, or with any result but 1, the service does not count as
  // owner of the name.
  if (reply) {
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    owned_ = result == 1;  // primary owner
    g_variant_unref(reply);
  }
}

Resolve1Service::~Resolve1Service() {
  // Unregistering comes before closing because the handlers point at this object. If connecting
  // failed, the list is empty and the null connection is not touched.
  for (guint id : registrations_) g_dbus_connection_unregister_object(connection_.get(), id);
  if (node_) g_dbus_node_info_unref(node_);
  if (connection_) g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

// Answers the manager's methods in a fixed order: record the call, reject unknown links, serve
// GetLink, apply the denial, then change the link's record. Each path replies exactly once.
void Resolve1Service::onMethod(GDBusConnection*, const char*, const char*, const char*, const char* method,
                               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<Resolve1Service*>(data);
  gint32 ifindex = 0;
  g_variant_get_child(parameters, 0, "i", &ifindex);
  // Recorded before any check, so refused calls are listed too, for example "RevertLink(2)".
  self->calls_.push_back(std::string(method) + "(" + std::to_string(ifindex) + ")");
  auto link = self->links_.find(ifindex);
  if (link == self->links_.end()) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.resolve1.NoSuchLink", "Link unknown");
    return;
  }
  std::string name = method;
  // Handled ahead of the denial: looking up a link still works while changes are refused.
  if (name == "GetLink") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", linkPath(ifindex).c_str()));
    return;
  }
  // Returns before any record is changed, so a denied call leaves the link's settings as they
  // were.
  if (self->deny_) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                               "Not authorized to perform operation");
    return;
  }
  if (name == "SetLinkDNSEx") {
    GVariant* servers = g_variant_get_child_value(parameters, 1);
    // A new list replaces the old one, so an empty array leaves the link without servers.
    link->second.dns.clear();
    GVariantIter iter;
    g_variant_iter_init(&iter, servers);
    gint32 family = 0;
    GVariant* bytes = nullptr;
    guint16 port = 0;
    const char* serverName = nullptr;
    // Each round hands over a new reference to the address bytes, released below, while the server
    // name is only borrowed from the message. Both are copied into the record first.
    while (g_variant_iter_next(&iter, "(i@ayq&s)", &family, &bytes, &port, &serverName)) {
      gsize size = 0;
      auto* raw = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
      link->second.dns.push_back({family, std::vector<guint8>(raw, raw + size), port, serverName});
      g_variant_unref(bytes);
    }
    g_variant_unref(servers);
  } else if (name == "SetLinkDNSOverTLS") {
    const char* mode = nullptr;
    g_variant_get_child(parameters, 1, "&s", &mode);
    link->second.dnsOverTLS = mode;
  } else if (name == "RevertLink") {
    link->second.dns.clear();
    link->second.dnsOverTLS.clear();
    // Cleared settings look the same as settings never made, so reverts are counted separately.
    ++link->second.reverts;
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Finds the link by rebuilding each link's path and comparing it with the requested one, then
// builds the value from the current record. The returned variant is floating, and GDBus takes it
// over.
GVariant* Resolve1Service::onGetProperty(GDBusConnection*, const char*, const char* path, const char*,
                                         const char* property, GError**, gpointer data) {
  auto* self = static_cast<Resolve1Service*>(data);
  for (auto& [ifindex, link] : self->links_) {
    if (linkPath(ifindex) != path) continue;
    std::string name = property;
    if (name == "DNSOverTLS") return g_variant_new_string(link.dnsOverTLS.c_str());
    if (name == "DefaultRoute") return g_variant_new_boolean(TRUE);
    GVariantBuilder builder;
    // Both server properties share one loop. DNS carries only family and address bytes; DNSEx adds
    // the port and server name.
    bool ex = name == "DNSEx";
    g_variant_builder_init(&builder, ex ? G_VARIANT_TYPE("a(iayqs)") : G_VARIANT_TYPE("a(iay)"));
    for (const Server& server : link.dns) {
      // Copies the bytes into a floating variant, which the builder takes over through "@ay", so
      // nothing is released here.
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, server.bytes.data(), server.bytes.size(), 1);
      if (ex)
        g_variant_builder_add(&builder, "(i@ayqs)", server.family, bytes, server.port, server.serverName.c_str());
      else
        g_variant_builder_add(&builder, "(i@ay)", server.family, bytes);
    }
    return g_variant_builder_end(&builder);
  }
  return nullptr;
}

}  // namespace tirn::testing
