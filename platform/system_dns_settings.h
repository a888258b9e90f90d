// The system's DNS settings, as far as Tirn may change them: whether an
// encrypted resolver is set, setting it, and taking it away again.
//
// The real manager is systemd-resolved over D-Bus (org.freedesktop.resolve1
// on the system bus): it works on the link that carries the default route,
// sets the resolver's addresses with their TLS server name and switches
// DNS-over-TLS on for that link; removal reverts the link to what the
// network configuration gave it. Changing a link asks polkit, which may ask
// the user. Where resolved does not run, every call fails with an error.
//
// Every answer arrives once, on the main loop. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tirn::platform {

// An encrypted resolver: its addresses (IPv4 or IPv6 texts) all answer
// DNS-over-TLS under one TLS server name.
struct EncryptedDnsResolver {
  std::vector<std::string> addresses;
  std::string tlsServerName;
};

class SystemDnsSettings {
 public:
  struct Loaded {
    std::optional<std::string> error;  // set: the settings could not be read
    bool hasResolver = false;          // the resolver is set (meaningful without error)
  };
  using LoadDone = std::function<void(const Loaded&)>;
  // None on success, else why it failed.
  using ChangeDone = std::function<void(const std::optional<std::string>& error)>;

  virtual ~SystemDnsSettings() = default;
  // Reads whether `resolver` is the system's encrypted resolver.
  virtual void load(const EncryptedDnsResolver& resolver, LoadDone done) = 0;
  // Makes `resolver` the system's encrypted resolver.
  virtual void save(const EncryptedDnsResolver& resolver, ChangeDone done) = 0;
  // Takes the resolver away again.
  virtual void remove(ChangeDone done) = 0;
};

class ResolvedDnsSettings final : public SystemDnsSettings {
 public:
  struct Options {
    // The bus resolved is reached on; empty: the system bus. Tests give the
    // address of a private bus that runs their own resolve1 service.
    std::string busAddress;
    // The interface index of the link that carries the default route, 0
    // when there is none. Empty: read from the kernel's routing table.
    std::function<int()> defaultRouteLink;
  };
  explicit ResolvedDnsSettings(Options options);
  ~ResolvedDnsSettings() override;

  void load(const EncryptedDnsResolver& resolver, LoadDone done) override;
  void save(const EncryptedDnsResolver& resolver, ChangeDone done) override;
  void remove(ChangeDone done) override;

  // The link of the lowest-metric default route in /proc/net/route (then
  // /proc/net/ipv6_route), 0 when there is none.
  static int kernelDefaultRouteLink();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tirn::platform
