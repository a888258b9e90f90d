/*
 * Serves registered responses from a SoupServer on a loopback port and records each request before
 * deciding on its answer. onRequest() either parks a request for a held path or looks up a handler
 * by host and path, and answer() writes the response, cut to a byte range when one is asked for.
 * The handlers, held messages and request log are plain members without locks, so requests have to
 * be handled on the thread that uses the server.
 */
#include "tests/platform/test_server_support.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tirn::testing {
namespace {

// A handler for all hosts has an empty host, so its key begins with the space: " /page".
std::string handlerKey(const std::string& host, const std::string& path) { return host + " " + path; }

// Parses a single "bytes=a-b" range (the form media elements send) against a
// body of `size` bytes. False for anything else; the whole body is sent then.
bool parseRange(const char* header, std::size_t size, std::size_t& first, std::size_t& last) {
  if (!header || size == 0 || !g_str_has_prefix(header, "bytes=")) return false;
  const char* range = header + 6;
  if (std::strchr(range, ',')) return false;
  char* end = nullptr;
  if (*range == '-') {
    // A suffix range asks for the last bytes: "bytes=-500" on a body of 2000 gives 1500 to 1999. A
    // suffix as long as the body or longer gives the whole body.
    unsigned long long suffix = std::strtoull(range + 1, &end, 10);
    if (end == range + 1 || suffix == 0) return false;
    first = suffix >= size ? 0 : size - suffix;
    last = size - 1;
    return true;
  }
  unsigned long long start = std::strtoull(range, &end, 10);
  if (end == range || *end != '-') return false;
  const char* stopText = end + 1;
  // Without an end, as in "bytes=100-", the range runs to the last byte.
  unsigned long long stop = size - 1;
  if (*stopText) {
    stop = std::strtoull(stopText, &end, 10);
    if (end == stopText) return false;
  }
  // A start past the end or a reversed range counts as no range, so the client gets status 200 and
  // the full body, not 416.
  if (start >= size || stop < start) return false;
  first = start;
  // An end beyond the body is pulled back: "bytes=0-999" on 10 bytes gives 0 to 9. Both bounds are
  // inclusive.
  last = std::min<unsigned long long>(stop, size - 1);
  return true;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  server_ = platform::GObjectPtr<SoupServer>::adopt(soup_server_new(nullptr, nullptr));
  // A null path makes this the handler for all paths. The server keeps the raw `this` pointer, so
  // the object has to stay where it is; copying is deleted.
  soup_server_add_handler(server_.get(), nullptr, onRequest, this, nullptr);
  platform::GErrorPtr error;
  GInetAddress* loopback = g_inet_address_new_from_string("127.0.0.1");
  // Port 0 lets the system choose a free port, so the real number has to be read back from the
  // server's URIs after listening.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  g_object_unref(loopback);
  gboolean listening = soup_server_listen(server_.get(), address, static_cast<SoupServerListenOptions>(0), error.out());
  g_object_unref(address);
  if (!listening) throw std::runtime_error("test server cannot listen: " + error.message());
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  origin_ = "http://127.0.0.1:" + std::to_string(port_);
}

LocalHttpServer::~LocalHttpServer() {
  // Held requests are answered and resumed while the server is still connected, so none stays
  // paused when it goes.
  release();
  soup_server_disconnect(server_.get());
}

void LocalHttpServer::addPage(const std::string& path, std::string body, std::string contentType,
                              const std::string& host) {
  Response response{200, std::move(contentType), std::move(body)};
  // The lambda keeps its own copy of the response. Registering the same host and path again
  // replaces the earlier handler.
  handlers_[handlerKey(host, path)] = [response](const std::string&, const std::string&) { return response; };
}

bool LocalHttpServer::addFile(const std::string& path, const std::string& filePath, std::string contentType) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(filePath.c_str(), &contents, &length, nullptr)) return false;
  std::string body(contents, length);
  g_free(contents);
  // The file is read once, here; later changes to it do not show in what is served. The page is
  // registered for every host.
  addPage(path, std::move(body), std::move(contentType));
  return true;
}

void LocalHttpServer::addHandler(const std::string& path, Handler handler, const std::string& host) {
  handlers_[handlerKey(host, path)] = std::move(handler);
}

void LocalHttpServer::holdRequests(const std::string& path) { heldPaths_.push_back(path); }

void LocalHttpServer::release() {
  // The paths are cleared as well, so later requests for them reach their handlers again. Requests
  // already held get the fixed page below, not the response registered for their path.
  heldPaths_.clear();
  for (auto& message : held_) {
    answer(message.get(), Response{200, "text/html", "<!doctype html><title>released</title>"});
    soup_server_message_unpause(message.get());
  }
  held_.clear();
}

int LocalHttpServer::requestCount(const std::string& path) const {
  // Needs an exact match with the logged form: a request to another host is counted under host +
  // path, not under the path alone.
  return static_cast<int>(std::count(requests_.begin(), requests_.end(), path));
}

void LocalHttpServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                gpointer data) {
  auto* self = static_cast<LocalHttpServer*>(data);
  GUri* uri = soup_server_message_get_uri(message);
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  std::string query = g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  std::string requestPath = path ? path : "/";
  // Logged before the hold and the lookup, so held requests and those answered with 404 count too.
  // A proxied request for /a on example.test is stored as "example.test/a".
  self->requests_.push_back(host == "127.0.0.1" || host.empty() ? requestPath : host + requestPath);

  // Holding goes by path alone, whichever host was asked for.
  if (std::find(self->heldPaths_.begin(), self->heldPaths_.end(), requestPath) != self->heldPaths_.end()) {
    soup_server_message_pause(message);
    // The reference keeps the message alive until release() answers it, after this callback has
    // returned.
    self->held_.push_back(platform::GObjectPtr<SoupServerMessage>::retain(message));
    return;
  }
  auto found = self->handlers_.find(handlerKey(host, requestPath));
  // A page registered for the requested host wins over one registered for all hosts.
  if (found == self->handlers_.end()) found = self->handlers_.find(handlerKey("", requestPath));
  if (found == self->handlers_.end()) {
    self->answer(message, Response{404, "text/plain", "not found"});
    return;
  }
  self->answer(message, found->second(requestPath, query));
}

void LocalHttpServer::answer(SoupServerMessage* message, const Response& response) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Keeps the client from reusing a stored copy, so repeated loads reach the server and show up in
  // the request log.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  std::size_t first = 0, last = 0;
  const char* range = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Range");
  if (response.status == 200 && parseRange(range, response.body.size(), first, last)) {
    // `last` is inclusive, hence the + 1: 0 to 9 is ten bytes.
    std::string part = response.body.substr(first, last - first + 1);
    soup_server_message_set_status(message, 206, nullptr);
    soup_message_headers_set_content_range(headers, static_cast<goffset>(first), static_cast<goffset>(last),
                                           static_cast<goffset>(response.body.size()));
    // SOUP_MEMORY_COPY is needed because `part` ends with this block, before the body is sent.
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY, part.data(),
                                     part.size());
  } else {
    soup_server_message_set_status(message, response.status, nullptr);
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
  }
  soup_message_headers_replace(headers, "Accept-Ranges", "bytes");
}

void routeThroughProxy(platform::WebSession& session, const std::string& proxyUri,
                       const std::vector<std::string>& ignoreHosts) {
  std::vector<const char*> ignore;
  // These pointers borrow from ignoreHosts, which outlives the call below. The list has to end
  // with a null pointer, as it is passed without a length.
  for (const std::string& host : ignoreHosts) ignore.push_back(host.c_str());
  ignore.push_back(nullptr);
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxyUri.c_str(), ignore.data());
  webkit_network_session_set_proxy_settings(session.networkSession(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace tirn::testing
