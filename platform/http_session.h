// Tirn's own HTTP requests (configuration, update check, icon downloads):
// one libsoup session, separate from the web views' network session.
//
// What callers can rely on:
// - TLS certificates are verified against the system's trust store; a
//   server with a self-signed or otherwise untrusted certificate fails with
//   HttpError::Kind::kTls. No certificate error is ever accepted.
// - Redirects are followed (at most kMaxRedirects) only to http:// and
//   https:// addresses; any other target ends the request with
//   kRedirectRefused.
// - Every request has a body cap and an overall deadline (connecting,
//   headers, redirects and body together), so a server that stays idle or
//   drip-feeds bytes cannot hold a request past its deadline.
// - `done` is called exactly once, on the main loop, never from inside
//   get() itself; unless the request's handle was cancelled or destroyed
//   first, in which case it is never called.
//
// Main thread only: make the session and call get() on the thread that runs
// the default main context.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tirn::platform {

struct HttpResponse {
  int status = 0;                                            // the final response's HTTP status
  std::vector<std::pair<std::string, std::string>> headers;  // name, value; in arrival order
  std::string body;                                          // decoded bytes, at most maxBodyBytes
  std::string url;                                           // the address that answered (after redirects)

  // The first header of that name (compared without regard to ASCII case);
  // "" when there is none.
  std::string header(const std::string& name) const;
  bool succeeded() const { return status >= 200 && status < 300; }
};

struct HttpError {
  enum class Kind {
    kInvalidUrl,       // not an absolute http:// or https:// address
    kTransport,        // could not connect, connection dropped, bad HTTP
    kTls,              // certificate not trusted, TLS handshake failed
    kTimeout,          // the deadline passed first
    kBodyTooLarge,     // the body (declared or received) exceeds the cap
    kRedirectRefused,  // a redirect to another scheme, or too many redirects
  };
  Kind kind = Kind::kTransport;
  std::string message;  // for logs and tests; never shown to the user
};

using HttpResult = std::variant<HttpResponse, HttpError>;

struct HttpRequestOptions {
  std::size_t maxBodyBytes = 1 << 20;
  std::chrono::milliseconds deadline{60000};
};

// One request in flight. Destroying or cancelling it stops the request and
// its callback is not called. Move-only; forget() lets the request run on
// after the handle is gone (its callback must then not use anything that
// may be gone by then).
class HttpRequest {
 public:
  struct State;
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest() { cancel(); }

  void cancel();
  void forget() { state_.reset(); }
  // True from get() until the callback has been called or the request was
  // cancelled.
  bool active() const;

 private:
  std::shared_ptr<State> state_;
};

enum class HttpCookiePolicy { kAcceptAll, kNoThirdParty, kNever };

class HttpSession {
 public:
  static constexpr int kMaxRedirects = 10;

  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Cookies are kept in memory for the process; start-up accepts all.
  void setCookiePolicy(HttpCookiePolicy policy);

  // A plain GET of `url` with no added headers. See the file comment for
  // what is guaranteed about `done`.
  [[nodiscard]] HttpRequest get(const std::string& url, const HttpRequestOptions& options,
                                std::function<void(HttpResult)> done);

  // Tests only: trust the certificates in this PEM file in addition to
  // the system's, so a test server with its own authority can be reached.
  // Returns false when the file cannot be read.
  bool trustAdditionalAuthorityForTesting(const std::string& pemPath);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tirn::platform
