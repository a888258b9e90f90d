/*
 * Checks the HTTP reply of a local profile server: first as a plain string built from data and a
 * file name, then over real TCP connections, and last when the server is destroyed before it has
 * reported its port. The port arrives through the callback given to start on a later turn of the
 * main loop, so the network tests turn the loop with runUntil before they connect.
 */
#include "app/services/local_profile_server.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/platform/main_loop_support.h"
#include "tests/platform/tcp_client_support.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::services {
namespace {

using testing::runUntil;

TEST(LocalProfileServerTest, TheReplyHeadCarriesTheExactLengthAndASafeFileName) {
  struct Case {
    std::string data;
    std::string filename;
    std::string head;
  };
  // Content-Length counts bytes, not characters: the single UTF-8 letter of the last case gives 2.
  // Empty data still gets the full head, with length 0.
  const Case cases[] = {
      {"<plist/>", "tirn-dns.mobileconfig",
       "HTTP/1.1 200 OK\r\nContent-Type: application/x-apple-aspen-config\r\n"
       "Content-Disposition: attachment; filename=\"tirn-dns.mobileconfig\"\r\nContent-Length: 8\r\n"
       "Connection: close\r\n\r\n"},
      {"", "e.mobileconfig",
       "HTTP/1.1 200 OK\r\nContent-Type: application/x-apple-aspen-config\r\n"
       "Content-Disposition: attachment; filename=\"e.mobileconfig\"\r\nContent-Length: 0\r\n"
       "Connection: close\r\n\r\n"},
      // Quotes, line ends and path characters cannot reach the header.
      {"\xc3\xa9", "a\"b\r\nSet-Cookie: x/../y.mobileconfig",
       "HTTP/1.1 200 OK\r\nContent-Type: application/x-apple-aspen-config\r\n"
       "Content-Disposition: attachment; filename=\"abSet-Cookiex..y.mobileconfig\"\r\nContent-Length: 2\r\n"
       "Connection: close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filename);
    EXPECT_EQ(LocalProfileServer::reply(c.data, c.filename), c.head + c.data);
  }
  EXPECT_EQ(LocalProfileServer("x", "a b/c.mobileconfig").filename(), "abc.mobileconfig");
}

TEST(LocalProfileServerTest, AFullRequestAndASingleByteGetTheSameReply) {
  LocalProfileServer server("<plist>profile</plist>", "p.mobileconfig");
  // The outer optional tells whether the callback has run, the inner one whether it brought a
  // port, so "not reported yet" and "reported without a port" stay apart.
  std::optional<std::optional<std::uint16_t>> port;
  server.start([&](std::optional<std::uint16_t> p) { port = p; });
  EXPECT_FALSE(port) << "reported on a later turn";
  ASSERT_TRUE(runUntil([&] { return port.has_value(); }));
  ASSERT_TRUE(*port);
  std::vector<std::future<testing::TcpResult>> futures;
  futures.push_back(testing::startExchange(**port, {.send = "GET /anything?x=1 HTTP/1.1\r\nHost: a\r\n\r\n"}));
  futures.push_back(testing::startExchange(**port, {.send = "G", .halfClose = true}));
  auto results = testing::waitAll(futures);
  const std::string expected = LocalProfileServer::reply("<plist>profile</plist>", "p.mobileconfig");
  EXPECT_EQ(results[0].received, expected);
  EXPECT_EQ(results[1].received, expected);
}

TEST(LocalProfileServerTest, AServerReleasedBeforeItsReportReportsNoPort) {
  std::optional<std::optional<std::uint16_t>> port;
  {
    LocalProfileServer server("x", "x.mobileconfig");
    server.start([&](std::optional<std::uint16_t> p) { port = p; });
  }
  // The callback still runs after the block has destroyed the server, so it may capture only what
  // is declared outside the block, as port is.
  ASSERT_TRUE(runUntil([&] { return port.has_value(); }));
  EXPECT_FALSE(*port);
}

}  // namespace
}  // namespace tirn::services
