// Plain blocking TCP clients for tests of local listeners. Each exchange
// runs on its own thread, so the main loop (where the listener answers)
// keeps turning: start the exchanges, then runUntil() they are done.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace tirn::testing {

struct TcpExchange {
  std::string host = "127.0.0.1";
  std::string send;            // written in full after connecting
  bool halfClose = false;      // shut down our sending side after `send`
  bool closeAtOnce = false;    // close right after connecting (and sending)
  int readTimeoutSeconds = 10;
};

struct TcpResult {
  bool connected = false;
  std::string received;  // everything up to the end of the stream
  bool reset = false;    // the stream ended with a reset, not an orderly end
  bool timedOut = false;
};

std::future<TcpResult> startExchange(std::uint16_t port, TcpExchange exchange);

// Runs every future to its end while the main loop turns.
std::vector<TcpResult> waitAll(std::vector<std::future<TcpResult>>& futures);

// How many descriptors this process has open (/proc/self/fd).
int openDescriptorCount();

}  // namespace tirn::testing
