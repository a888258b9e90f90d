// A TCP listener on 127.0.0.1 that gives every connection the same fixed
// reply: a GSocketService on a port the system assigns, answering on the
// main loop.
//
// Each connection is read up to the end of its request head (CR LF CR LF),
// or until `maxHead` bytes, the end of the stream, a read error or
// `headTimeout`, whichever comes first; then the reply is written in full,
// the sending side is shut down, and whatever the client still sends is
// read and dropped (for at most `drainTimeout`) before the socket closes.
// Closing with unread bytes would make the kernel send a reset, and a
// browser that gets a reset may throw away a reply it has already
// received.
//
// The listener and every open connection close when the object goes away.
// Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tirn::platform {

class LoopbackResponder {
 public:
  struct Options {
    std::size_t maxHead = 16 * 1024;
    std::chrono::milliseconds headTimeout{5000};
    std::chrono::milliseconds drainTimeout{2000};
    std::size_t maxDrain = 1024 * 1024;
  };
  struct Started;

  // Listens on 127.0.0.1 on a fresh port. Null, with `error` set when
  // given, when the socket cannot be made or bound.
  static std::unique_ptr<LoopbackResponder> start(std::string reply, Options options, std::string* error = nullptr);
  ~LoopbackResponder();
  LoopbackResponder(const LoopbackResponder&) = delete;
  LoopbackResponder& operator=(const LoopbackResponder&) = delete;

  std::uint16_t port() const { return port_; }

  struct State;

 private:
  friend struct LoopbackResponderProbe;
  LoopbackResponder() = default;
  // Connections answered (reply written or attempted) so far.
  int answered() const;
  // Connections still open.
  int openConnections() const;

  std::uint16_t port_ = 0;
  std::shared_ptr<State> state_;
};

}  // namespace tirn::platform
