/*
 * Exercises HttpSession against scripted servers on loopback addresses, with client and server
 * sharing one thread and its main loop. Most cases go through fetch(), which starts a GET,
 * iterates the loop until the callback has run and hands back either a response or an error;
 * response() and errorKind() then pick out the side a case expects. The cases cover redirects,
 * body caps, deadlines, certificates, cancelling and cookies.
 */
#include "platform/http_session.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <optional>
#include <string>

#include "tests/platform/http_test_server_support.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/platform_probes_support.h"

// Replies and options are written with designated initializers, naming
// only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tirn::platform {
namespace {

using testing::httpTlsFile;
using testing::runUntil;
using testing::ScriptedHttpServer;
using namespace std::chrono_literals;

// Runs one GET to its end and returns its result.
HttpResult fetch(HttpSession& session, const std::string& url, HttpRequestOptions options = {}) {
  // Declared before the request so that it is destroyed after it: if the wait times out, the
  // request is dropped first and its callback cannot write to a dead variable.
  std::optional<HttpResult> result;
  HttpRequest request = session.get(url, options, [&](HttpResult r) { result = std::move(r); });
  EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 20s)) << url;
  // After a timeout the expectation above has already failed; this made-up error only gives the
  // caller something to examine.
  return result ? std::move(*result) : HttpResult(HttpError{HttpError::Kind::kTransport, "no result"});
}

// Null when the result is an error, hence the ASSERT_TRUE before each use. The pointer leads into
// `result`, so callers keep that in a variable while they read from it.
const HttpResponse* response(const HttpResult& result) { return std::get_if<HttpResponse>(&result); }

// The first header of that name, compared without regard to ASCII case; "" when none.
std::string headerOf(const HttpResponse& response, const char* name) {
  for (const auto& [key, value] : response.headers) {
    if (g_ascii_strcasecmp(key.c_str(), name) == 0) return value;
  }
  return {};
}

// Empty for a response, so comparing it with an expected kind fails the test instead of throwing.
std::optional<HttpError::Kind> errorKind(const HttpResult& result) {
  if (auto* error = std::get_if<HttpError>(&result)) return error->kind;
  return std::nullopt;
}

TEST(HttpSessionTest, ReturnsStatusHeadersAndBodyOnTheMainLoopNeverInsideGet) {
  ScriptedHttpServer server;
  server.reply("/a", {.status = 503, .contentType = "text/plain", .body = "busy", .headers = {{"X-Tirn", "1"}}});
  HttpSession session;
  bool called = false;
  HttpRequest request = session.get(server.url("/a"), {}, [&](HttpResult) { called = true; });
  // The server answers from this same thread's main loop, which has not turned since get().
  EXPECT_FALSE(called);
  HttpResult result = fetch(session, server.url("/a"));
  ASSERT_TRUE(response(result));
  EXPECT_EQ(response(result)->status, 503);
  EXPECT_FALSE(response(result)->succeeded());
  EXPECT_EQ(response(result)->body, "busy");
  EXPECT_EQ(headerOf(*response(result), "x-tirn"), "1");
  EXPECT_EQ(headerOf(*response(result), "Content-Type"), "text/plain");
  EXPECT_EQ(response(result)->url, server.url("/a"));

  // Even an address refused at once is answered on a later turn.
  bool invalidCalled = false;
  HttpRequest invalid = session.get("ftp://127.0.0.1/x", {}, [&](HttpResult r) {
    invalidCalled = true;
    EXPECT_EQ(errorKind(r), HttpError::Kind::kInvalidUrl);
  });
  EXPECT_FALSE(invalidCalled);
  // Without this wait the expectation inside the callback would not be reached.
  EXPECT_TRUE(runUntil([&] { return invalidCalled; }));
}

TEST(HttpSessionTest, RefusesAddressesThatAreNotHttp) {
  HttpSession session;
  // Besides foreign schemes, the list has an http address without a host and a path without a
  // scheme.
  for (const char* url : {"", "not a url", "file:///etc/passwd", "data:text/plain,hi", "http://", "/api/v1/config"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(errorKind(fetch(session, url)), HttpError::Kind::kInvalidUrl);
  }
}

TEST(HttpSessionTest, FollowsRedirectsOnlyToWebAddresses) {
  ScriptedHttpServer server;
  ScriptedHttpServer other({.address = "127.0.0.2"});
  other.reply("/final", {.body = "landed"});
  server.redirect("/hop", other.url("/final"), 301);
  server.redirect("/relative", "/hop", 307);
  server.redirect("/to-file", "file:///etc/passwd");
  server.redirect("/to-data", "data:application/json,{}");
  server.redirect("/to-ftp", "ftp://127.0.0.1/x");
  server.redirect("/loop", "/loop");
  HttpSession session;

  // Two hops: /relative leads to /hop on the same server with a 307, and /hop leads to the second
  // server with a 301. The reported address is therefore the last one, not the one asked for.
  HttpResult followed = fetch(session, server.url("/relative"));
  ASSERT_TRUE(response(followed));
  EXPECT_EQ(response(followed)->body, "landed");
  EXPECT_EQ(response(followed)->url, other.url("/final"));

  for (const char* path : {"/to-file", "/to-data", "/to-ftp", "/loop"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(errorKind(fetch(session, server.url(path))), HttpError::Kind::kRedirectRefused);
  }
  // One request for the original address and one for each redirect followed; the redirect past the
  // limit is refused without another request. A limit of 5, say, would give 6.
  EXPECT_EQ(server.requestCount("/loop"), HttpSession::kMaxRedirects + 1);
}

TEST(HttpSessionTest, CapsTheBodyWhetherDeclaredOrStreamed) {
  ScriptedHttpServer server;
  server.reply("/exact", {.body = std::string(1000, 'x')});
  server.reply("/over", {.body = std::string(1001, 'x')});
  // 3 << 20 is 3,145,728 bytes. This path is fetched without options, so it is the default cap
  // that has to refuse it.
  server.reply("/large", {.body = std::string(3 << 20, 'x')});
  server.reply("/endless", {.behaviour = ScriptedHttpServer::Behaviour::kDrip, .dripInterval = 1ms});
  HttpSession session;
  // A body of exactly 1000 bytes passes and one of 1001 fails. The long deadline keeps a timeout
  // from ending the request before the cap does.
  HttpRequestOptions small{.maxBodyBytes = 1000, .deadline = 10s};

  HttpResult exact = fetch(session, server.url("/exact"), small);
  ASSERT_TRUE(response(exact));
  EXPECT_EQ(response(exact)->body.size(), 1000u);
  EXPECT_EQ(errorKind(fetch(session, server.url("/over"), small)), HttpError::Kind::kBodyTooLarge);
  EXPECT_EQ(errorKind(fetch(session, server.url("/large"))), HttpError::Kind::kBodyTooLarge);
  // A chunked body declares no length: the cap holds while reading.
  HttpRequestOptions tiny{.maxBodyBytes = 100, .deadline = 10s};
  // At one byte per millisecond at most, the 101st byte arrives after roughly a tenth of a second,
  // far inside the ten-second deadline.
  EXPECT_EQ(errorKind(fetch(session, server.url("/endless"), tiny)), HttpError::Kind::kBodyTooLarge);
}

TEST(HttpSessionTest, ASilentOrDripFeedingServerCannotOutlastTheDeadline) {
  ScriptedHttpServer server;
  server.reply("/silent", {.behaviour = ScriptedHttpServer::Behaviour::kSilent});
  // A byte every 20 ms means about 15 bytes within the 300 ms deadline, so a timeout that
  // restarted whenever data arrived would not fire here.
  server.reply("/drip", {.behaviour = ScriptedHttpServer::Behaviour::kDrip, .dripInterval = 20ms});
  HttpSession session;
  for (const char* path : {"/silent", "/drip"}) {
    SCOPED_TRACE(path);
    gint64 start = g_get_monotonic_time();
    EXPECT_EQ(errorKind(fetch(session, server.url(path), {.deadline = 300ms})), HttpError::Kind::kTimeout);
    gint64 elapsedMs = (g_get_monotonic_time() - start) / 1000;
    // The clock counts microseconds, divided down to milliseconds above; the bound leaves 10 ms of
    // slack below the 300 ms deadline.
    EXPECT_GE(elapsedMs, 290);
    EXPECT_LT(elapsedMs, 5000) << "the deadline ends the request, not the server";
  }
}

TEST(HttpSessionTest, VerifiesCertificates) {
  ScriptedHttpServer trusted({.certificatePemPath = httpTlsFile("server.pem")});
  trusted.reply("/v", {.body = "secure"});
  ScriptedHttpServer selfSigned({.certificatePemPath = httpTlsFile("self-signed.pem")});
  selfSigned.reply("/v", {.body = "secure"});

  HttpSession systemTrust;
  EXPECT_EQ(errorKind(fetch(systemTrust, selfSigned.url("/v"))), HttpError::Kind::kTls);
  EXPECT_EQ(errorKind(fetch(systemTrust, trusted.url("/v"))), HttpError::Kind::kTls)
      << "the test authority is no system authority";

  HttpSession testTrust;
  // With the test authority added, server.pem is accepted while the self-signed certificate is
  // still refused below, which shows that verification stays on.
  ASSERT_TRUE(testTrust.trustAdditionalAuthorityForTesting(httpTlsFile("ca.pem")));
  HttpResult ok = fetch(testTrust, trusted.url("/v"));
  // The message is read only when the assertion fails, which is when the result does hold an
  // HttpError.
  ASSERT_TRUE(response(ok)) << std::get<HttpError>(ok).message;
  EXPECT_EQ(response(ok)->body, "secure");
  EXPECT_EQ(errorKind(fetch(testTrust, selfSigned.url("/v"))), HttpError::Kind::kTls);
}

TEST(HttpSessionTest, ACancelledOrDroppedRequestNeverCallsBack) {
  ScriptedHttpServer server;
  server.reply("/slow", {.behaviour = ScriptedHttpServer::Behaviour::kSilent});
  server.reply("/fast", {.body = "x"});
  HttpSession session;
  int calls = 0;
  // The 200 ms deadline falls inside the 600 ms wait below, so a deadline still running after
  // cancel() would show up as a call.
  HttpRequest cancelled = session.get(server.url("/slow"), {.deadline = 200ms}, [&](HttpResult) { ++calls; });
  EXPECT_TRUE(HttpRequestProbe::holdsRequest(cancelled));
  cancelled.cancel();
  EXPECT_FALSE(HttpRequestProbe::holdsRequest(cancelled));
  { HttpRequest dropped = session.get(server.url("/fast"), {}, [&](HttpResult) { ++calls; }); }
  // The condition is never true, so the loop turns for the whole 600 ms, long enough for the
  // dropped /fast request to have been answered.
  runUntil([] { return false; }, 600ms);
  EXPECT_EQ(calls, 0);

  // A forgotten request runs to its end.
  bool done = false;
  // The returned request is a temporary: without forget() it would be destroyed at the end of this
  // statement, and the request dropped with it.
  session.get(server.url("/fast"), {}, [&](HttpResult r) { done = response(r) != nullptr; }).forget();
  EXPECT_TRUE(runUntil([&] { return done; }));
}

TEST(HttpSessionTest, KeepsCookiesByItsPolicy) {
  ScriptedHttpServer server;
  server.reply("/set", {.body = "", .headers = {{"Set-Cookie", "tirn=1; Path=/"}}});
  server.reply("/echo", {.body = ""});
  HttpSession accepting;
  accepting.setCookiePolicy(HttpCookiePolicy::kAcceptAll);
  fetch(accepting, server.url("/set"));
  fetch(accepting, server.url("/echo"));
  HttpSession refusing;
  refusing.setCookiePolicy(HttpCookiePolicy::kNever);
  fetch(refusing, server.url("/set"));
  fetch(refusing, server.url("/echo"));
  // One entry per request, in order: /set and /echo from the accepting session, then the same two
  // from the refusing one. Only the second carries the cookie; the empty third shows that the
  // sessions share no cookies, the empty fourth that kNever stored none.
  EXPECT_EQ(server.cookieHeaders(), (std::vector<std::string>{"", "tirn=1", "", ""}));
}

}  // namespace
}  // namespace tirn::platform
