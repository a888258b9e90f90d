#include "platform/loopback_responder.h"

#include <gio/gio.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/gobject_ptr.h"

namespace tirn::platform {

namespace {
struct Connection;
}

struct LoopbackResponder::State {
  std::string reply;
  Options options;
  GObjectPtr<GSocketService> service;
  SignalConnection incoming;
  std::set<std::shared_ptr<Connection>> connections;
  int answered = 0;
};

namespace {

constexpr std::size_t kReadChunk = 4096;

// One accepted connection. Every pending async call holds a strong
// reference (a heap shared_ptr in its user data), so the object lives until
// its last callback has run; the responder's set holds one more until the
// connection is finished. One read loop runs from start to end: it gathers
// the head, and once the reply is on its way it drops what follows, so the
// client is never left with unread bytes on our side.
struct Connection : std::enable_shared_from_this<Connection> {
  std::weak_ptr<LoopbackResponder::State> owner;
  GObjectPtr<GSocketConnection> stream;
  Cancellable cancel;
  SourceHandle timer;
  std::string head;
  std::vector<char> chunk = std::vector<char>(kReadChunk);
  std::size_t drained = 0;
  bool replying = false;   // the reply is being written or was written
  bool written = false;    // the write has ended and our side is shut down
  bool readEnded = false;  // the client's side has ended (or failed)
  bool finished = false;

  GInputStream* input() const { return g_io_stream_get_input_stream(G_IO_STREAM(stream.get())); }
  GOutputStream* output() const { return g_io_stream_get_output_stream(G_IO_STREAM(stream.get())); }
  GSocket* socket() const { return g_socket_connection_get_socket(stream.get()); }

  gpointer keep() { return new std::shared_ptr<Connection>(shared_from_this()); }
  static std::shared_ptr<Connection> take(gpointer data) {
    auto* holder = static_cast<std::shared_ptr<Connection>*>(data);
    std::shared_ptr<Connection> self = std::move(*holder);
    delete holder;
    return self;
  }

  // Runs `then` on this connection after `delay`, unless it is gone.
  void after(std::chrono::milliseconds delay, void (Connection::*then)()) {
    struct Call {
      std::weak_ptr<Connection> connection;
      void (Connection::*then)();
    };
    timer = SourceHandle(g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        +[](gpointer data) -> gboolean {
          auto* call = static_cast<Call*>(data);
          if (auto self = call->connection.lock()) {
            self->timer.forget();
            ((*self).*(call->then))();
          }
          return G_SOURCE_REMOVE;
        },
        new Call{weak_from_this(), then}, +[](gpointer data) { delete static_cast<Call*>(data); }));
  }

  void begin(const LoopbackResponder::Options& options) {
    // The head has one deadline, counted from the accept.
    after(options.headTimeout, &Connection::reply);
    read();
  }

  void read() {
    std::size_t size = chunk.size();
    if (auto state = owner.lock(); state && !replying) size = std::min(size, state->options.maxHead - head.size());
    g_input_stream_read_async(input(), chunk.data(), size, G_PRIORITY_DEFAULT, cancel.get(), &Connection::onRead,
                              keep());
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Connection> self = take(data);
    GErrorPtr error;
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (self->finished) return;
    auto state = self->owner.lock();
    if (!state) return;
    if (n <= 0) {  // end of stream or an error: answer what we have, then close
      self->readEnded = true;
      if (!self->replying) self->reply();
      else if (self->written) self->finish();
      return;
    }
    if (!self->replying) {
      // Look from a little before the new bytes: the blank line may be
      // split across reads.
      std::size_t from = self->head.size() >= 3 ? self->head.size() - 3 : 0;
      self->head.append(self->chunk.data(), static_cast<std::size_t>(n));
      if (self->head.find("\r\n\r\n", from) != std::string::npos || self->head.size() >= state->options.maxHead)
        self->reply();
    } else {
      self->drained += static_cast<std::size_t>(n);
      if (self->drained >= state->options.maxDrain) {
        self->finish();
        return;
      }
    }
    self->read();
  }

  void reply() {
    auto state = owner.lock();
    if (!state || replying || finished) return;
    replying = true;
    timer.remove();
    ++state->answered;
    g_output_stream_write_all_async(output(), state->reply.data(), state->reply.size(), G_PRIORITY_DEFAULT,
                                    cancel.get(), &Connection::onWritten, keep());
  }

  static void onWritten(GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Connection> self = take(data);
    GErrorPtr error;
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, error.out());
    if (self->finished) return;
    auto state = self->owner.lock();
    if (!state || error || self->readEnded) {
      self->finish();
      return;
    }
    // Our side is done, so the client sees the end of the reply at once;
    // the read loop keeps dropping its bytes until it closes too.
    self->written = true;
    g_socket_shutdown(self->socket(), FALSE, TRUE, nullptr);
    self->after(state->options.drainTimeout, &Connection::finish);
  }

  // Closes the socket now (pending calls end with an error and only drop
  // their reference) and leaves the responder's set.
  void finish() {
    if (finished) return;
    finished = true;
    timer.remove();
    g_cancellable_cancel(cancel.get());
    g_socket_close(socket(), nullptr);
    if (auto state = owner.lock()) state->connections.erase(shared_from_this());
  }
};

gboolean onIncoming(GSocketService*, GSocketConnection* stream, GObject*, gpointer data) {
  auto state = static_cast<std::weak_ptr<LoopbackResponder::State>*>(data)->lock();
  if (!state) return TRUE;
  auto connection = std::make_shared<Connection>();
  connection->owner = state;
  connection->stream = GObjectPtr<GSocketConnection>::retain(stream);
  state->connections.insert(connection);
  connection->begin(state->options);
  return TRUE;
}

}  // namespace

std::unique_ptr<LoopbackResponder> LoopbackResponder::start(std::string reply, Options options, std::string* error) {
  auto state = std::make_shared<State>();
  state->reply = std::move(reply);
  state->options = options;
  state->service = GObjectPtr<GSocketService>::adopt(g_socket_service_new());

  GObjectPtr<GInetAddress> loopback = GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  GObjectPtr<GSocketAddress> address =
      GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new(loopback.get(), 0));
  GSocketAddress* effective = nullptr;
  GErrorPtr failure;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(state->service.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &effective, failure.out())) {
    if (error) *error = failure.message();
    g_socket_listener_close(G_SOCKET_LISTENER(state->service.get()));
    return nullptr;
  }
  GObjectPtr<GSocketAddress> bound = GObjectPtr<GSocketAddress>::adopt(effective);

  std::unique_ptr<LoopbackResponder> responder(new LoopbackResponder());
  responder->port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
  state->incoming = SignalConnection(
      state->service.get(),
      g_signal_connect_data(state->service.get(), "incoming", G_CALLBACK(onIncoming), new std::weak_ptr<State>(state),
                            +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<State>*>(data); },
                            GConnectFlags(0)));
  g_socket_service_start(state->service.get());
  responder->state_ = std::move(state);
  return responder;
}

LoopbackResponder::~LoopbackResponder() {
  if (!state_) return;
  state_->incoming.disconnect();
  g_socket_service_stop(state_->service.get());
  g_socket_listener_close(G_SOCKET_LISTENER(state_->service.get()));
  // finish() erases from the set: walk a copy.
  auto connections = state_->connections;
  for (const auto& connection : connections) connection->finish();
  state_->connections.clear();
}

int LoopbackResponder::answered() const { return state_ ? state_->answered : 0; }
int LoopbackResponder::openConnections() const { return state_ ? static_cast<int>(state_->connections.size()) : 0; }

}  // namespace tirn::platform
