/*
 * Reads and changes a link's DNS settings through asynchronous D-Bus calls to systemd-resolved.
 * Each operation gets a bus connection from Impl::connect, looks up the default-route link afresh,
 * then sends its requests one after another through the call helper, each started from the reply
 * to the one before. Impl owns the cached connection, and pending callbacks hold Impl weakly: once
 * the settings object is destroyed, a chain stops at its next weak check without answering. The
 * last callback of a chain makes no such check, so its answer is still delivered.
 */
#include "platform/system_dns_settings.h"

#include <gio/gio.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

namespace {

constexpr const char* kService = "org.freedesktop.resolve1";
constexpr const char* kManagerPath = "/org/freedesktop/resolve1";
constexpr const char* kManager = "org.freedesktop.resolve1.Manager";
constexpr const char* kLink = "org.freedesktop.resolve1.Link";
// A change may wait for the user to answer polkit's question.
constexpr int kChangeTimeoutMs = 120000;
constexpr int kReadTimeoutMs = 10000;

using Connected = std::function<void(GDBusConnection* connection, const std::string& error)>;
using Replied = std::function<void(GVariant* reply, const std::string& error)>;

// An IP address in binary form, so that two spellings of the same address compare equal. The
// family is AF_INET with 4 bytes or AF_INET6 with 16 when it comes from parseAddress; entries read
// from a reply keep the family number resolved sent.
struct Address {
  int family = 0;
  std::vector<guint8> bytes;
};

std::optional<Address> parseAddress(const std::string& text) {
  GObjectPtr<GInetAddress> address = GObjectPtr<GInetAddress>::adopt(g_inet_address_new_from_string(text.c_str()));
  if (!address) return std::nullopt;
  Address parsed;
  // GLib's own family enum is turned into the AF_ constant, because that is the number resolved
  // uses in both its replies and its requests.
  parsed.family = g_inet_address_get_family(address.get()) == G_SOCKET_FAMILY_IPV6 ? AF_INET6 : AF_INET;
  const guint8* bytes = g_inet_address_to_bytes(address.get());
  parsed.bytes.assign(bytes, bytes + g_inet_address_get_native_size(address.get()));
  return parsed;
}

// Sends one method call to resolved and runs the callback once from the main loop, with either a
// reply or null and an error text. A floating parameters value is consumed by the call. A reply
// that does not match replyType counts as an error; a null replyType accepts any reply. The reply
// is released as soon as the callback returns, so strings borrowed from it must not be kept.
void call(GDBusConnection* connection, const char* path, const char* interface, const char* method,
          GVariant* parameters, const GVariantType* replyType, GDBusCallFlags flags, int timeoutMs, Replied done) {
  g_dbus_connection_call(
      connection, kService, path, interface, method, parameters, replyType, flags, timeoutMs, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        // The C callback can capture nothing, so the std::function travels as a heap pointer.
        // Taking it into a unique_ptr here frees it after its single use, whatever the outcome.
        std::unique_ptr<Replied> done(static_cast<Replied*>(data));
        GErrorPtr error;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out());
        (*done)(reply, error ? error.message() : std::string());
        if (reply) g_variant_unref(reply);
      },
      new Replied(std::move(done)));
}

}  // namespace

// Must be owned by a shared_ptr, as the constructor arranges, because connect uses weak_from_this
// to notice that the owner has gone.
struct ResolvedDnsSettings::Impl : std::enable_shared_from_this<Impl> {
  Options options;
  // Null until a connect has succeeded; a closed connection stays here until the next successful
  // connect replaces it.
  GObjectPtr<GDBusConnection> connection;

  // Gives the callback an open connection, or null with an error text. With a usable cached
  // connection the callback runs before connect returns; otherwise it runs later from the main
  // loop, so callers must cope with both. Calls made while a connection is still being opened each
  // start their own request, and the last to finish sets the stored connection.
  void connect(Connected done) {
    if (connection && !g_dbus_connection_is_closed(connection.get())) {
      done(connection.get(), {});
      return;
    }
    struct Pending {
      std::weak_ptr<Impl> impl;
      Connected done;
    };
    auto* pending = new Pending{weak_from_this(), std::move(done)};
    if (options.busAddress.empty()) {
      g_bus_get(
          G_BUS_TYPE_SYSTEM, nullptr,
          +[](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GErrorPtr error;
            GObjectPtr<GDBusConnection> made = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, error.out()));
            auto impl = pending->impl.lock();
            if (!impl) return;
            if (!made) return pending->done(nullptr, error.message());
            impl->connection = std::move(made);
            pending->done(impl->connection.get(), {});
          },
          pending);
    } else {
      // A connection made from an address does not set itself up as a bus client, so the flags ask
      // for client authentication and for the bus's Hello exchange, without which a message bus
      // gives it no name and routes no calls.
      g_dbus_connection_new_for_address(
          options.busAddress.c_str(),
          GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                               G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr,
          +[](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GErrorPtr error;
            GObjectPtr<GDBusConnection> made =
                GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_finish(result, error.out()));
            auto impl = pending->impl.lock();
            if (!impl) return;
            if (!made) return pending->done(nullptr, error.message());
            g_dbus_connection_set_exit_on_close(made.get(), FALSE);
            impl->connection = std::move(made);
            pending->done(impl->connection.get(), {});
          },
          pending);
    }
  }

  // An injected function takes precedence over the kernel's table. Callers treat zero and negative
  // results alike as having no link.
  int link() const {
    return options.defaultRouteLink ? options.defaultRouteLink() : ResolvedDnsSettings::kernelDefaultRouteLink();
  }
};

ResolvedDnsSettings::ResolvedDnsSettings(Options options) : impl_(std::make_shared<Impl>()) {
  impl_->options = std::move(options);
}

ResolvedDnsSettings::~ResolvedDnsSettings() = default;

// GetLink turns the interface index into an object path, GetAll reads that object's properties,
// and the last callback compares them with the resolver. Every wanted address must be among the
// link's servers, while additional servers do no harm: wanting A and B matches a link with A, B
// and C, but not one with only A.
void ResolvedDnsSettings::load(const EncryptedDnsResolver& resolver, LoadDone done) {
  std::weak_ptr<Impl> weak = impl_;
  impl_->connect([weak, resolver, done](GDBusConnection* connection, const std::string& error) {
    if (!connection) return done({error.empty() ? std::string("no bus") : error, false});
    auto impl = weak.lock();
    if (!impl) return;
    int link = impl->link();
    if (link <= 0) return done({std::string("no link carries the default route"), false});
    call(connection, kManagerPath, kManager, "GetLink", g_variant_new("(i)", link), G_VARIANT_TYPE("(o)"),
         G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs,
         [weak, resolver, done](GVariant* reply, const std::string& error) {
           auto impl = weak.lock();
           if (!impl) return;
           if (!reply) return done({error, false});
           const char* path = nullptr;
           // The path is borrowed from the reply, which lives until this callback returns; that is
           // long enough to start the next call.
           g_variant_get(reply, "(&o)", &path);
           call(impl->connection.get(), path, "org.freedesktop.DBus.Properties", "GetAll",
                g_variant_new("(s)", kLink), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs,
                [resolver, done](GVariant* reply, const std::string& error) {
                  if (!reply) return done({error, false});
                  GVariant* properties = g_variant_get_child_value(reply, 0);
                  // Null when the property is absent or has another type; the set then stays empty
                  // and the answer is that the resolver is not set.
                  GVariant* dns = g_variant_lookup_value(properties, "DNS", G_VARIANT_TYPE("a(iay)"));
                  const char* tls = nullptr;
                  g_variant_lookup(properties, "DNSOverTLS", "&s", &tls);
                  std::vector<Address> set;
                  if (dns) {
                    GVariantIter iter;
                    g_variant_iter_init(&iter, dns);
                    gint32 family = 0;
                    GVariant* bytes = nullptr;
                    // Each step hands out a new reference to the byte array, which is released
                    // once its bytes have been copied into the set.
                    while (g_variant_iter_next(&iter, "(i@ay)", &family, &bytes)) {
                      gsize size = 0;
                      auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
                      set.push_back({family, std::vector<guint8>(data, data + size)});
                      g_variant_unref(bytes);
                    }
                    g_variant_unref(dns);
                  }
                  // Starts false for a resolver without addresses, since the loop below would
                  // otherwise leave it true and match whatever the link has.
                  bool all = !resolver.addresses.empty();
                  for (const std::string& text : resolver.addresses) {
                    // A wanted text that is not an address makes the result false rather than an
                    // error.
                    auto wanted = parseAddress(text);
                    all = all && wanted && std::any_of(set.begin(), set.end(), [&](const Address& a) {
                            return a.family == wanted->family && a.bytes == wanted->bytes;
                          });
                  }
                  // Only the strict mode counts, so "opportunistic" gives false. The text points
                  // into properties and must be compared before that is released.
                  bool encrypted = tls && std::string(tls) == "yes";
                  g_variant_unref(properties);
                  done({std::nullopt, all && encrypted});
                });
         });
  });
}

// Sets the servers first and switches strict DNS-over-TLS on only after that succeeded, so the
// link is not forced to TLS while it still has its former servers. All addresses are parsed before
// the first request, so one bad text changes nothing on the link. An error from the second request
// arrives with the servers already set.
void ResolvedDnsSettings::save(const EncryptedDnsResolver& resolver, ChangeDone done) {
  std::weak_ptr<Impl> weak = impl_;
  impl_->connect([weak, resolver, done](GDBusConnection* connection, const std::string& error) {
    if (!connection) return done(error.empty() ? std::string("no bus") : error);
    auto impl = weak.lock();
    if (!impl) return;
    int link = impl->link();
    if (link <= 0) return done(std::string("no link carries the default route"));
    GVariantBuilder servers;
    g_variant_builder_init(&servers, G_VARIANT_TYPE("a(iayqs)"));
    for (const std::string& text : resolver.addresses) {
      auto address = parseAddress(text);
      if (!address) return done("not an address: " + text);
      // The new array copies the bytes, so it outlives the address parsed in this turn of the
      // loop.
      GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, address->bytes.data(), address->bytes.size(), 1);
      // Port 0: the protocol's own (853 for DNS-over-TLS).
      g_variant_builder_add(&servers, "(i@ayqs)", address->family, bytes, guint16(0), resolver.tlsServerName.c_str());
    }
    // Lets polkit ask the user; without the flag, a change that needs such a question is refused
    // instead.
    auto flags = G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION;
    // Building the parameters also ends the servers builder, which must not be used afterwards.
    call(connection, kManagerPath, kManager, "SetLinkDNSEx", g_variant_new("(ia(iayqs))", link, &servers), nullptr,
         flags, kChangeTimeoutMs, [weak, link, done, flags](GVariant* reply, const std::string& error) {
           auto impl = weak.lock();
           if (!impl) return;
           if (!reply) return done(error);
           // Reuses the captured link instead of looking it up again, so both changes reach the
           // same interface even if the default route moves while the user answers polkit.
           call(impl->connection.get(), kManagerPath, kManager, "SetLinkDNSOverTLS",
                g_variant_new("(is)", link, "yes"), nullptr, flags, kChangeTimeoutMs,
                [done](GVariant* reply, const std::string& error) {
                  if (!reply) return done(error);
                  done(std::nullopt);
                });
         });
  });
}

// One RevertLink drops the link's DNS settings made over the bus, so the resolver need not be
// named here.
void ResolvedDnsSettings::remove(ChangeDone done) {
  std::weak_ptr<Impl> weak = impl_;
  impl_->connect([weak, done](GDBusConnection* connection, const std::string& error) {
    if (!connection) return done(error.empty() ? std::string("no bus") : error);
    auto impl = weak.lock();
    if (!impl) return;
    int link = impl->link();
    if (link <= 0) return done(std::string("no link carries the default route"));
    call(connection, kManagerPath, kManager, "RevertLink", g_variant_new("(i)", link), nullptr,
         G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION, kChangeTimeoutMs,
         [done](GVariant* reply, const std::string& error) {
           if (!reply) return done(error);
           done(std::nullopt);
         });
  });
}

// Scans IPv4 routes first and turns to IPv6 only when no IPv4 default route was found. With
// metrics 100 and 600 the interface with 100 wins; on a tie the earlier line stays. A file that
// cannot be opened yields no lines and so counts as having no routes.
int ResolvedDnsSettings::kernelDefaultRouteLink() {
  // IPv4: "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." in hex.
  std::string best;
  long bestMetric = LONG_MAX;
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
    if (!(fields >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
    // The lowest flag bit means the route is up: 0003 passes, 0002 does not.
    long up = std::strtol(flags.c_str(), nullptr, 16) & 0x1;
    // Both fields must be zero: a route to the lower half of the address space also has
    // destination 00000000, but its mask is not zero.
    if (!up || destination != "00000000" || mask != "00000000" || iface == "lo") continue;
    long m = std::strtol(metric.c_str(), nullptr, 10);
    if (m < bestMetric) bestMetric = m, best = iface;
  }
  if (best.empty()) {
    // IPv6: "dest plen src splen next metric refcnt use flags iface".
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line)) {
      std::istringstream fields(line);
      std::string destination, plen, source, splen, next, metric, refcnt, use, flags, iface;
      if (!(fields >> destination >> plen >> source >> splen >> next >> metric >> refcnt >> use >> flags >> iface))
        continue;
      if (destination != std::string(32, '0') || plen != "00" || iface == "lo") continue;
      // The metric is hexadecimal here, unlike the decimal one in the IPv4 table: 00000400 means
      // 1024.
      long m = std::strtol(metric.c_str(), nullptr, 16);
      if (m < bestMetric) bestMetric = m, best = iface;
    }
  }
  // An interface that vanished since the scan gives 0 as well, the same as no route.
  return best.empty() ? 0 : static_cast<int>(if_nametoindex(best.c_str()));
}

}  // namespace tirn::platform
