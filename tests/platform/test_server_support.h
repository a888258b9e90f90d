// A local HTTP server for tests: a SoupServer listening on 127.0.0.1 on a
// port the system assigns, serving pages registered by path. It runs on
// the main context, so a test that waits for a page iterates the main
// loop (see main_loop_support.h). Byte ranges are honoured, so <audio> and
// <video> elements can read media files from it. When a web session uses
// the server as its HTTP proxy (routeThroughProxy(session, server.origin())),
// requests for any host reach it; pages may be registered for one host.
// Only http:// addresses go through it that way: the server does not
// tunnel CONNECT, so https:// fixture addresses fail to load.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gobject_ptr.h"
#include "platform/web_session.h"

namespace tirn::testing {

class LocalHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
  };
  // Answers one request; `path` is the request's path, `query` its raw query.
  using Handler = std::function<Response(const std::string& path, const std::string& query)>;

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  const std::string& origin() const { return origin_; }
  int port() const { return port_; }
  // origin() + path; `path` begins with "/".
  std::string url(const std::string& path) const { return origin_ + path; }

  // Serves `body` at `path` (for every host unless `host` is given).
  void addPage(const std::string& path, std::string body, std::string contentType = "text/html; charset=utf-8",
               const std::string& host = {});
  // Serves the bytes of the file at `filePath`; false when it cannot be read.
  bool addFile(const std::string& path, const std::string& filePath, std::string contentType);
  // Answers `path` by calling `handler` at request time.
  void addHandler(const std::string& path, Handler handler, const std::string& host = {});
  // Requests for `path` get no answer until release() or the server's end:
  // the page stays loading.
  void holdRequests(const std::string& path);
  void release();

  // Paths requested so far, in order (with the host when not 127.0.0.1).
  const std::vector<std::string>& requests() const { return requests_; }
  int requestCount(const std::string& path) const;

 private:
  static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                        gpointer self);
  void answer(SoupServerMessage* message, const Response& response);

  platform::GObjectPtr<SoupServer> server_;
  std::string origin_;
  int port_ = 0;
  std::map<std::string, Handler> handlers_;  // key: host + " " + path
  std::vector<std::string> heldPaths_;
  std::vector<platform::GObjectPtr<SoupServerMessage>> held_;
  std::vector<std::string> requests_;
};

// Sends every request of `session` through the HTTP proxy at `proxyUri`
// (a LocalHttpServer's origin), except for the hosts in `ignoreHosts`.
void routeThroughProxy(platform::WebSession& session, const std::string& proxyUri,
                       const std::vector<std::string>& ignoreHosts = {});

}  // namespace tirn::testing
