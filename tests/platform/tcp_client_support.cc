/*
 * Plays TCP clients on threads of their own and collects what each one saw, while the caller's
 * thread keeps the main loop turning. startExchange() connects, sends, optionally closes or
 * half-closes, then reads to the end of the stream; waitAll() gathers the results in the order of
 * the futures.
 */
#include "tests/platform/tcp_client_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/platform/main_loop_support.h"

namespace tirn::testing {

std::future<TcpResult> startExchange(std::uint16_t port, TcpExchange exchange) {
  // Port and exchange are captured by value because the thread runs on after this function has
  // returned.
  return std::async(std::launch::async, [port, exchange] {
    TcpResult result;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return result;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, exchange.host.c_str(), &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return result;
    }
    result.connected = true;
    // The limit applies to each recv() and not to the whole exchange, so a peer that keeps sending
    // small pieces does not run into it.
    timeval timeout{exchange.readTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::size_t sent = 0;
    while (sent < exchange.send.size()) {
      // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
      // closed connection into an error; otherwise SIGPIPE could end the test process.
      ssize_t n = ::send(fd, exchange.send.data() + sent, exchange.send.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (exchange.closeAtOnce) {
      close(fd);
      return result;
    }
    if (exchange.halfClose) shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (;;) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        result.received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == ECONNRESET) result.reset = true;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) result.timedOut = true;
      break;
    }
    close(fd);
    return result;
  });
}

std::vector<TcpResult> waitAll(std::vector<std::future<TcpResult>>& futures) {
  // Futures are polled with a zero wait, since blocking on one here would stop the main loop that
  // the listener needs to answer.
  runUntil([&] {
    for (auto& future : futures)
      if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    return true;
  }, std::chrono::seconds(30));
  std::vector<TcpResult> results;
  for (auto& future : futures) results.push_back(future.get());
  return results;
}

int openDescriptorCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(dir);
    --count;  // the directory's own descriptor
  }
  return count;
}

}  // namespace tirn::testing
