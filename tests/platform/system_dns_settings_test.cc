#include "platform/system_dns_settings.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

#include <optional>

#include "tests/platform/main_loop_support.h"
#include "tests/platform/resolve1_service_support.h"

namespace tirn::platform {
namespace {

using testing::PrivateBus;
using testing::Resolve1Service;
using testing::runUntil;

const EncryptedDnsResolver kResolver{{"94.140.14.14", "2a10:50c0::ad1:ff"}, "dns.example.test"};
constexpr int kLink = 7;

// The link is captured by value because the returned callback outlives this call.
ResolvedDnsSettings::Options onBus(const std::string& address, int link = kLink) {
  return {address, [link] { return link; }};
}

// An empty result means that no callback came while runUntil() waited; a load that failed still
// gives a value, with its error set.
std::optional<SystemDnsSettings::Loaded> load(SystemDnsSettings& settings) {
  std::optional<SystemDnsSettings::Loaded> loaded;
  settings.load(kResolver, [&](const SystemDnsSettings::Loaded& l) { loaded = l; });
  runUntil([&] { return loaded.has_value(); });
  return loaded;
}

// The outer optional says whether the callback came, the inner one holds the error text. A change
// that worked is therefore a value holding nullopt, which is why callers test the result first and
// then *result.
std::optional<std::optional<std::string>> change(SystemDnsSettings& settings, bool save) {
  std::optional<std::optional<std::string>> result;
  auto done = [&](const std::optional<std::string>& error) { result = error; };
  if (save) settings.save(kResolver, done);
  else settings.remove(done);
  runUntil([&] { return result.has_value(); });
  return result;
}

TEST(ResolvedDnsSettingsTest, SetsReadsAndRevertsTheResolverOnTheDefaultRouteLink) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  // A second link, 9, is known to the service so that a change made to the wrong link, or to all
  // of them, would show.
  Resolve1Service resolved(bus.address(), {kLink, 9});
  ASSERT_TRUE(resolved.ok());
  ResolvedDnsSettings settings(onBus(bus.address()));

  auto before = load(settings);
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->error);
  EXPECT_FALSE(before->hasResolver);

  auto saved = change(settings, true);
  ASSERT_TRUE(saved);
  EXPECT_FALSE(*saved) << saved->value_or("");
  const auto& link = resolved.links()[kLink];
  ASSERT_EQ(link.dns.size(), 2u);
  EXPECT_EQ(link.dns[0].family, AF_INET);
  EXPECT_EQ(link.dns[0].bytes, (std::vector<guint8>{94, 140, 14, 14}));
  EXPECT_EQ(link.dns[1].family, AF_INET6);
  EXPECT_EQ(link.dns[1].bytes.size(), 16u);
  EXPECT_EQ(link.dns[0].serverName, "dns.example.test");
  EXPECT_EQ(link.dns[1].serverName, "dns.example.test");
  EXPECT_EQ(link.dnsOverTLS, "yes");
  EXPECT_TRUE(resolved.links()[9].dns.empty()) << "only the default-route link changes";

  auto after = load(settings);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->error);
  EXPECT_TRUE(after->hasResolver);

  auto removed = change(settings, false);
  ASSERT_TRUE(removed);
  EXPECT_FALSE(*removed);
  EXPECT_EQ(resolved.links()[kLink].reverts, 1);
  // Loading again shows that the revert took away the settings themselves, beyond being counted by
  // the service.
  EXPECT_FALSE(load(settings)->hasResolver);
}

TEST(ResolvedDnsSettingsTest, OtherServersOrPlainDnsDoNotCountAsTheResolver) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  Resolve1Service resolved(bus.address(), {kLink});
  ASSERT_TRUE(resolved.ok());
  ResolvedDnsSettings settings(onBus(bus.address()));
  ASSERT_FALSE(*change(settings, true));
  // The service's record is edited directly, as if another program had changed the link after the
  // save.
  resolved.links()[kLink].dnsOverTLS = "no";
  EXPECT_FALSE(load(settings)->hasResolver) << "without DNS-over-TLS";
  resolved.links()[kLink].dnsOverTLS = "yes";
  // Drops the second address and leaves DNS-over-TLS at "yes", so the missing server alone must
  // make the answer false.
  resolved.links()[kLink].dns.pop_back();
  EXPECT_FALSE(load(settings)->hasResolver) << "with one address missing";
}

TEST(ResolvedDnsSettingsTest, EveryCallFailsWithAnErrorWhereResolvedCannotHelp) {
  PrivateBus bus;
  ASSERT_TRUE(bus.ok());
  struct Case {
    const char* name;
    std::string address;
    bool service;
    int link;
    bool deny;
    bool loadFails;
  };
  // Saving and removing must fail in every case. Loading has its own column because a refusal
  // covers changes only: with deny set, the link can still be read.
  const Case cases[] = {
      {"no bus at all", "unix:path=/nonexistent/tirn-test-bus", false, kLink, false, true},
      {"a bus without resolved", bus.address(), false, kLink, false, true},
      {"no default route", bus.address(), true, 0, false, true},
      {"a link resolved does not know", bus.address(), true, 42, false, true},
      {"polkit refuses the change", bus.address(), true, kLink, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case and destroyed at the end of the pass, so no case sees the service
    // of the one before. It is declared before the settings, so the client goes first.
    std::optional<Resolve1Service> resolved;
    if (c.service) {
      resolved.emplace(bus.address(), std::vector<int>{kLink});
      ASSERT_TRUE(resolved->ok());
      resolved->denyChanges(c.deny);
    }
    ResolvedDnsSettings settings(onBus(c.address, c.link));
    auto loaded = load(settings);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->error.has_value(), c.loadFails);
    auto saved = change(settings, true);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->has_value());
    auto removed = change(settings, false);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->has_value());
  }
}

TEST(ResolvedDnsSettingsTest, TheKernelsDefaultRouteLinkIsARealInterfaceOrNone) {
  // 0 stands for no default route, which a machine without a network may well give. A positive
  // index must name an existing interface other than loopback.
  int link = ResolvedDnsSettings::kernelDefaultRouteLink();
  ASSERT_GE(link, 0);
  if (link > 0) {
    char name[IF_NAMESIZE] = {};
    ASSERT_TRUE(if_indextoname(static_cast<unsigned>(link), name));
    EXPECT_STRNE(name, "lo");
  }
}

}  // namespace
}  // namespace tirn::platform

namespace tirn::platform {
namespace {

// The real system bus, read only: where no system bus runs (CI), loading
// fails with an error, which is what sends the shield down the profile path.
TEST(ResolvedDnsSettingsTest, WithoutASystemBusLoadingFails) {
  // An address in the environment or a socket at either usual path counts as a system bus; the
  // expected error could not be relied on there.
  if (g_getenv("DBUS_SYSTEM_BUS_ADDRESS") || g_file_test("/run/dbus/system_bus_socket", G_FILE_TEST_EXISTS) ||
      g_file_test("/var/run/dbus/system_bus_socket", G_FILE_TEST_EXISTS))
    GTEST_SKIP() << "this machine has a system bus";
  ResolvedDnsSettings settings({});
  std::optional<SystemDnsSettings::Loaded> loaded;
  settings.load(kResolver, [&](const SystemDnsSettings::Loaded& l) { loaded = l; });
  // The wait itself is asserted, so a load that never answers is told apart from one that answers
  // with an error.
  ASSERT_TRUE(runUntil([&] { return loaded.has_value(); }));
  EXPECT_TRUE(loaded->error);
}

}  // namespace
}  // namespace tirn::platform
