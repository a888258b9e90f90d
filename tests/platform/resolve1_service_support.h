// A private D-Bus bus of the test's own (a dbus-daemon child process) and,
// on it, a small stand-in for systemd-resolved's org.freedesktop.resolve1:
// the Manager calls Tirn uses (GetLink, SetLinkDNSEx, SetLinkDNSOverTLS,
// RevertLink) and one Link object per known link with its DNS and
// DNSOverTLS properties. It answers on the main loop, so the client under
// test must only make asynchronous calls.
#pragma once

#include <gio/gio.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"

namespace tirn::testing {

class PrivateBus {
 public:
  // Starts a dbus-daemon with the session configuration on a fresh socket.
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  bool ok() const { return !address_.empty(); }

 private:
  platform::GObjectPtr<GSubprocess> daemon_;
  std::string address_;
};

class Resolve1Service {
 public:
  struct Server {
    int family;                // AF_INET or AF_INET6
    std::vector<guint8> bytes;
    guint16 port;
    std::string serverName;
  };
  struct Link {
    std::vector<Server> dns;
    std::string dnsOverTLS;  // "" until set
    int reverts = 0;
  };

  // Owns "org.freedesktop.resolve1" on the bus at `address`, with the
  // links of the given interface indexes.
  Resolve1Service(const std::string& address, std::vector<int> links);
  ~Resolve1Service();

  bool ok() const { return owned_; }
  // Changes are refused as polkit refuses them.
  void denyChanges(bool deny) { deny_ = deny; }
  std::map<int, Link>& links() { return links_; }
  // Every method called, "Name(ifindex)", in order.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  static void onMethod(GDBusConnection*, const char* sender, const char* path, const char* interface,
                       const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                 const char* property, GError** error, gpointer self);

  platform::GObjectPtr<GDBusConnection> connection_;
  GDBusNodeInfo* node_ = nullptr;
  std::vector<guint> registrations_;
  std::map<int, Link> links_;
  std::vector<std::string> calls_;
  bool deny_ = false;
  bool owned_ = false;
};

}  // namespace tirn::testing
