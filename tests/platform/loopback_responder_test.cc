/*
 * Runs a LoopbackResponder against real TCP clients and checks what they receive and when sockets
 * are closed. startResponder creates the responder, startExchange connects a client to its port
 * and returns a future, and waitAll turns the futures into results. Server-side counts come from
 * LoopbackResponderProbe, read inside runUntil where they may still change as the main context is
 * iterated. The responder has to outlive the exchanges, except in the test that releases it on
 * purpose.
 */
#include "platform/loopback_responder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gobject_ptr.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/platform_probes_support.h"
#include "tests/platform/tcp_client_support.h"

namespace tirn::platform {
namespace {

using testing::openDescriptorCount;
using testing::runUntil;
using testing::startExchange;
using testing::TcpExchange;
using testing::TcpResult;
using testing::waitAll;
using namespace std::chrono_literals;

// A reply larger than one socket buffer write, so partial writes happen.
std::string bigReply() {
  std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n";
  // The limit covers headers and body together, so the loop ends at 300064 bytes. The cycling
  // alphabet lets a shifted or reordered stretch show up as a mismatch, which one repeated byte
  // would hide.
  for (int i = 0; reply.size() < 300000 + 64; ++i) reply += static_cast<char>('a' + i % 26);
  return reply;
}

// A failed start is recorded here with its error text but does not end the test, so the result can
// be null. Callers must ASSERT on it before using it.
std::unique_ptr<LoopbackResponder> startResponder(const std::string& reply, LoopbackResponder::Options options = {}) {
  std::string error;
  auto responder = LoopbackResponder::start(reply, options, &error);
  EXPECT_TRUE(responder) << error;
  return responder;
}

TEST(LoopbackResponderTest, EveryKindOfClientGetsTheWholeReplyWithoutAReset) {
  const std::string reply = bigReply();
  LoopbackResponder::Options options;
  options.headTimeout = 300ms;  // the clients that never end their head
  auto responder = startResponder(reply, options);
  ASSERT_TRUE(responder);

  std::string longHead = "GET /tirn-dns.mobileconfig HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
  longHead += std::string(20 * 1024, 'p');
  longHead += "\r\n\r\n";
  struct Case {
    const char* name;
    TcpExchange exchange;
  };
  const std::vector<Case> cases = {
      {"a full request", {.send = "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}},
      {"a full request, then our side closed", {.send = "GET / HTTP/1.0\r\n\r\n", .halfClose = true}},
      {"one byte, then our side closed", {.send = "G", .halfClose = true}},
      {"one byte, then waiting", {.send = "G"}},
      {"nothing, then our side closed", {.send = "", .halfClose = true}},
      {"a 20 KiB request head", {.send = longHead}},
      {"a head split in the blank line", {.send = "GET / HTTP/1.1\r\n\r"}},  // ends by the head timeout
      {"a head, then a 40 KiB body", {.send = "POST / HTTP/1.1\r\nContent-Length: 40960\r\n\r\n" +
                                              std::string(40960, 'b')}},
  };
  // One client at a time: each exchange is waited for before the next starts, so a failure belongs
  // to the traced case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::future<TcpResult>> futures;
    futures.push_back(startExchange(responder->port(), c.exchange));
    TcpResult result = waitAll(futures)[0];
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.reset);
    EXPECT_FALSE(result.timedOut);
    // The size is compared on its own so that a short reply fails with two readable numbers. The
    // content check uses EXPECT_TRUE to keep 300 KB strings out of the failure message.
    EXPECT_EQ(result.received.size(), reply.size());
    EXPECT_TRUE(result.received == reply);
  }
  // Eight cases, eight answers: a client that sent nothing counts as much as one with a full
  // request, and none is answered twice.
  EXPECT_EQ(LoopbackResponderProbe::answered(*responder), static_cast<int>(cases.size()));
}

TEST(LoopbackResponderTest, AClientThatClosesAtOnceStillCausesOneAnswerAttempt) {
  auto responder = startResponder("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  ASSERT_TRUE(responder);
  std::vector<std::future<TcpResult>> futures;
  futures.push_back(startExchange(responder->port(), {.send = "", .halfClose = false, .closeAtOnce = true}));
  waitAll(futures);
  // Both conditions are needed. Zero open connections also holds before the client has been
  // accepted, so the answer count shows that the connection was really handled.
  EXPECT_TRUE(runUntil([&] { return LoopbackResponderProbe::answered(*responder) == 1 && LoopbackResponderProbe::openConnections(*responder) == 0; }, 5s));
}

TEST(LoopbackResponderTest, FiftyClientsAtOnceEachGetTheWholeReply) {
  const std::string reply = bigReply();
  auto responder = startResponder(reply);
  ASSERT_TRUE(responder);
  std::vector<std::future<TcpResult>> futures;
  // All fifty exchanges are started before any result is waited for, so the connections can
  // overlap.
  for (int i = 0; i < 50; ++i)
    futures.push_back(startExchange(responder->port(), {.send = "GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n"}));
  auto results = waitAll(futures);
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(results[i].reset);
    EXPECT_TRUE(results[i].received == reply);
  }
  // A client can have its whole reply before the responder has dropped its side, hence a wait and
  // not a direct check.
  EXPECT_TRUE(runUntil([&] { return LoopbackResponderProbe::openConnections(*responder) == 0; }, 5s));
}

TEST(LoopbackResponderTest, ListensOnlyOn127001) {
  auto responder = startResponder("HTTP/1.1 200 OK\r\n\r\n");
  ASSERT_TRUE(responder);
  // Another loopback address and the machine's other addresses are not
  // bound: the port answers only on 127.0.0.1.
  std::vector<std::future<TcpResult>> futures;
  futures.push_back(startExchange(responder->port(), {.host = "127.0.0.2", .send = "G", .halfClose = true}));
  futures.push_back(startExchange(responder->port(), {.host = "127.0.0.1", .send = "G", .halfClose = true}));
  auto results = waitAll(futures);
  EXPECT_FALSE(results[0].connected);
  EXPECT_TRUE(results[1].connected);

  // The kernel's view: the listening socket's local address.
  bool found = false;
  // The proc table writes ports as four uppercase hex digits: port 8080 gives ":1F90".
  std::string needle = ":" + [&] {
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", responder->port());
    return std::string(hex);
  }();
  gchar* contents = nullptr;
  ASSERT_TRUE(g_file_get_contents("/proc/net/tcp", &contents, nullptr, nullptr));
  std::string text(contents);
  g_free(contents);
  // Listening sockets have state 0A; 0100007F is 127.0.0.1.
  for (std::size_t at = text.find(needle + " "); at != std::string::npos; at = text.find(needle + " ", at + 1)) {
    std::size_t lineStart = text.rfind('\n', at) + 1;
    std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
    if (line.find(" 0A ") == std::string::npos) continue;
    EXPECT_NE(line.find("0100007F" + needle), std::string::npos) << line;
    found = true;
  }
  EXPECT_TRUE(found);
  gchar* contents6 = nullptr;
  // The table is absent when the kernel has no IPv6, so failing to read it is accepted. An
  // all-zero remote address followed by 0A marks a listener on this port.
  if (g_file_get_contents("/proc/net/tcp6", &contents6, nullptr, nullptr)) {
    std::string text6(contents6);
    g_free(contents6);
    EXPECT_EQ(text6.find(needle + " 00000000000000000000000000000000:0000 0A"), std::string::npos);
  }
}

TEST(LoopbackResponderTest, GoingAwayClosesTheListenerAndEveryConnection) {
  // Counted before the responder exists, so a descriptor it leaves behind shows up as a difference
  // at the end.
  int baseline = openDescriptorCount();
  uint16_t port = 0;
  {
    LoopbackResponder::Options options;
    options.headTimeout = 10s;
    auto responder = startResponder("HTTP/1.1 200 OK\r\n\r\n", options);
    ASSERT_TRUE(responder);
    port = responder->port();
    // A client that holds its connection open without a full head.
    std::vector<std::future<TcpResult>> futures;
    // "GET" has no blank line, so the head stays unfinished. Both 10 s limits exceed the 5 s wait
    // below, so the release ends the connection before either timeout does.
    futures.push_back(startExchange(port, {.send = "GET", .readTimeoutSeconds = 10}));
    ASSERT_TRUE(runUntil([&] { return LoopbackResponderProbe::openConnections(*responder) == 1; }, 5s));
    responder.reset();
    auto results = waitAll(futures);
    EXPECT_TRUE(results[0].received.empty()) << "a released listener answers nothing";
    EXPECT_FALSE(results[0].timedOut) << "its connection was closed";
  }
  // Lets cleanup that is already queued on the main context run before descriptors are counted.
  testing::drainMainContext();
  EXPECT_EQ(openDescriptorCount(), baseline);
  std::vector<std::future<TcpResult>> futures;
  futures.push_back(startExchange(port, {.send = "G", .halfClose = true}));
  EXPECT_FALSE(waitAll(futures)[0].connected) << "the port is closed";
}

}  // namespace
}  // namespace tirn::platform
