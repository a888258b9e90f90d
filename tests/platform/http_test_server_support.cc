/*
 * Runs a SoupServer on a port the system picks and answers each request from a table of handlers
 * keyed by path. Every request passes through onRequest(), which logs its path and Cookie header,
 * asks the handler for a Reply and plays it. libsoup sends the response once the callback returns
 * unless the message is paused, so silent and delayed replies pause it and keep a reference.
 * Timers and signal handlers are stopped before the server is disconnected.
 */
#include "tests/platform/http_test_server_support.h"

#include <stdexcept>

#include "platform/main_queue.h"

namespace tirn::testing {

std::string httpTlsFile(const std::string& name) { return std::string(TIRN_TEST_DATA_DIR) + "/http-tls/" + name; }

// One dripping reply: a byte appended on every tick until the exchange ends.
struct ScriptedHttpServer::Drip {
  // The timer and the signal both receive a plain pointer to this struct, so it lives behind a
  // shared_ptr in drips_ until the server goes.
  platform::GObjectPtr<SoupServerMessage> message;
  platform::SourceHandle timer;
  platform::SignalConnection finished;
  bool over = false;

  static gboolean tick(gpointer data) {
    auto* drip = static_cast<Drip*>(data);
    if (drip->over) return G_SOURCE_REMOVE;
    soup_message_body_append(soup_server_message_get_response_body(drip->message.get()), SOUP_MEMORY_COPY, " ", 1);
    // libsoup stops writing by itself when a chunked body runs out of data; unpausing makes it
    // send the byte just appended.
    soup_server_message_unpause(drip->message.get());
    return G_SOURCE_CONTINUE;
  }
};

ScriptedHttpServer::ScriptedHttpServer(const Options& options) {
  platform::GErrorPtr error;
  GTlsCertificate* certificate = nullptr;
  if (!options.certificatePemPath.empty()) {
    certificate = g_tls_certificate_new_from_file(options.certificatePemPath.c_str(), error.out());
    if (!certificate) throw std::runtime_error("test certificate: " + error.message());
  }
  server_ = platform::GObjectPtr<SoupServer>::adopt(
      certificate ? soup_server_new("tls-certificate", certificate, nullptr) : soup_server_new(nullptr, nullptr));
  // The server holds its own reference through the tls-certificate property.
  if (certificate) g_object_unref(certificate);
  // A null path registers the handler for every path, so unknown ones reach onRequest() too and
  // get its 404.
  soup_server_add_handler(server_.get(), nullptr, onRequest, this, nullptr);
  GInetAddress* host = g_inet_address_new_from_string(options.address.c_str());
  if (!host) throw std::runtime_error("bad test address " + options.address);
  // Port 0 lets the system choose a free port, so several servers can run at once; the actual
  // number is read back below for origin_.
  GSocketAddress* address = g_inet_socket_address_new(host, 0);
  g_object_unref(host);
  auto listenOptions = certificate ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
  gboolean listening = soup_server_listen(server_.get(), address, listenOptions, error.out());
  g_object_unref(address);
  if (!listening) throw std::runtime_error("test server cannot listen: " + error.message());
  GSList* uris = soup_server_get_uris(server_.get());
  int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  origin_ = std::string(certificate ? "https://" : "http://") + options.address + ":" + std::to_string(port);
}

ScriptedHttpServer::~ScriptedHttpServer() {
  for (auto& drip : drips_) {
    // Silences each drip first, because disconnecting the server can finish its messages and would
    // otherwise run the handler.
    drip->over = true;
    drip->timer.remove();
    drip->finished.disconnect();
  }
  soup_server_disconnect(server_.get());
}

void ScriptedHttpServer::reply(const std::string& path, Reply reply) {
  // The same reply is given each time the path is requested; registering a path again replaces its
  // earlier handler.
  handlers_[path] = [reply](const std::string&) { return reply; };
}

void ScriptedHttpServer::handle(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }

void ScriptedHttpServer::redirect(const std::string& path, const std::string& location, int status) {
  Reply answer;
  answer.status = status;
  answer.contentType = "text/plain";
  answer.headers = {{"Location", location}};
  reply(path, answer);
}

int ScriptedHttpServer::requestCount(const std::string& path) const {
  int count = 0;
  for (const auto& request : requests_) count += request == path ? 1 : 0;
  return count;
}

void ScriptedHttpServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                                   gpointer data) {
  auto* self = static_cast<ScriptedHttpServer*>(data);
  // Logged before the lookup, so requests answered with 404 count as well, and requests_ and
  // cookies_ keep matching indexes.
  self->requests_.emplace_back(path);
  const char* cookie = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
  self->cookies_.emplace_back(cookie ? cookie : "");
  auto handler = self->handlers_.find(path);
  if (handler == self->handlers_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_STATIC, "not found", 9);
    return;
  }
  Reply reply = handler->second(path);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  // Added for all behaviours, including delayed ones, whose headers are not sent until the message
  // is unpaused.
  for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  switch (reply.behaviour) {
    case Behaviour::kDelayed: {
      // The timer outlives this call, so it keeps a reference to the message and a copy of the
      // reply, which is a local here.
      auto held = std::make_shared<platform::GObjectPtr<SoupServerMessage>>(
          platform::GObjectPtr<SoupServerMessage>::retain(message));
      soup_server_message_pause(message);
      self->delayed_.push_back(platform::postToMainAfter(reply.delay, [held, reply] {
        soup_server_message_set_status(held->get(), reply.status, nullptr);
        soup_server_message_set_response(held->get(), reply.contentType.c_str(), SOUP_MEMORY_COPY,
                                         reply.body.data(), reply.body.size());
        soup_server_message_unpause(held->get());
      }));
      return;
    }
    case Behaviour::kAnswer:
      soup_server_message_set_status(message, reply.status, nullptr);
      // The body is copied because `reply` ends with this function; the 404 text above can be
      // static since it is a literal.
      soup_server_message_set_response(message, reply.contentType.c_str(), SOUP_MEMORY_COPY, reply.body.data(),
                                       reply.body.size());
      return;
    case Behaviour::kSilent:
      // Pausing keeps libsoup from sending a response when the callback returns, and the stored
      // reference keeps the message alive.
      self->silent_.push_back(platform::GObjectPtr<SoupServerMessage>::retain(message));
      soup_server_message_pause(message);
      return;
    case Behaviour::kDrip: {
      // A drip is always a 200 and ignores the reply's status and body. Chunked encoding lets the
      // headers go out without a length, so a client cannot tell the size in advance.
      soup_server_message_set_status(message, 200, nullptr);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
      auto drip = std::make_shared<Drip>();
      drip->message = platform::GObjectPtr<SoupServerMessage>::retain(message);
      // Once the exchange ends, for instance because the client hung up, the flag makes the next
      // tick remove its timer instead of appending to the finished message.
      drip->finished = platform::SignalConnection(
          message, g_signal_connect_swapped(message, "finished", G_CALLBACK(+[](gpointer d) {
                                              static_cast<Drip*>(d)->over = true;
                                            }),
                                            drip.get()));
      drip->timer = platform::SourceHandle(
          g_timeout_add(static_cast<guint>(reply.dripInterval.count()), Drip::tick, drip.get()));
      self->drips_.push_back(drip);
      return;
    }
  }
}

}  // namespace tirn::testing
