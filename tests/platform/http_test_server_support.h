// A scripted HTTP(S) server for the tests of Tirn's own requests: a
// SoupServer on a chosen loopback address (127.0.0.2 works as well as
// 127.0.0.1), optionally over TLS with a certificate file of tests/data/
// http-tls, whose handlers can answer, redirect, stay silent or drip bytes
// forever. Runs on the main context: tests iterate the main loop
// (main_loop_support.h).
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gobject_ptr.h"

namespace tirn::testing {

class ScriptedHttpServer {
 public:
  enum class Behaviour {
    kAnswer,  // status, headers and body at once
    kSilent,  // accepts the request and never answers
    kDrip,    // 200 with a chunked body: one byte every dripInterval, never ending
    kDelayed, // like kAnswer, but only once `delay` has passed
  };
  struct Reply {
    Behaviour behaviour = Behaviour::kAnswer;
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // added response headers
    std::chrono::milliseconds dripInterval{50};
    std::chrono::milliseconds delay{0};
  };
  using Handler = std::function<Reply(const std::string& path)>;

  struct Options {
    std::string address = "127.0.0.1";
    std::string certificatePemPath;  // certificate and key in one file; empty: plain HTTP
  };

  explicit ScriptedHttpServer(const Options& options);
  ScriptedHttpServer() : ScriptedHttpServer(Options{}) {}
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // "http://127.0.0.2:<port>" or "https://..."
  const std::string& origin() const { return origin_; }
  std::string url(const std::string& path) const { return origin_ + path; }

  void reply(const std::string& path, Reply reply);
  void handle(const std::string& path, Handler handler);
  // A redirect answer (302 with Location) for `path`.
  void redirect(const std::string& path, const std::string& location, int status = 302);

  // Paths requested so far, in arrival order.
  const std::vector<std::string>& requests() const { return requests_; }
  int requestCount(const std::string& path) const;
  // The Cookie header of each request, in arrival order ("" for none).
  const std::vector<std::string>& cookieHeaders() const { return cookies_; }

 private:
  struct Drip;
  static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                        gpointer self);

  platform::GObjectPtr<SoupServer> server_;
  std::string origin_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> requests_;
  std::vector<std::string> cookies_;
  std::vector<platform::GObjectPtr<SoupServerMessage>> silent_;
  std::vector<std::shared_ptr<Drip>> drips_;
  std::vector<platform::SourceHandle> delayed_;
};

// tests/data/http-tls/<name>
std::string httpTlsFile(const std::string& name);

}  // namespace tirn::testing
