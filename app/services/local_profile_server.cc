/*
 * Builds a complete HTTP reply around the profile and leaves the socket work to a loopback
 * responder. The constructor cleans the file name, start() opens the listener and posts the port
 * to the main loop. A shared flag tells that posted call whether the server is still there.
 */
#include "app/services/local_profile_server.h"

#include <utility>

#include "platform/main_queue.h"

namespace tirn::services {

LocalProfileServer::LocalProfileServer(std::string profileData, std::string filename,
                                       platform::LoopbackResponder::Options options)
    : profileData_(std::move(profileData)), filename_(safeFileName(filename)), options_(options) {}

LocalProfileServer::~LocalProfileServer() { *alive_ = false; }

void LocalProfileServer::start(OnReady onReady) {
  responder_ = platform::LoopbackResponder::start(reply(profileData_, filename_), options_);
  std::optional<std::uint16_t> port;
  if (responder_) port = responder_->port();
  std::weak_ptr<bool> alive = alive_;
  // Never inside start(): the caller keeps the server before it hears of it.
  platform::postToMain([alive, port, onReady = std::move(onReady)] {
    // An expired or false flag turns even an assigned port into none, and the server itself is not
    // touched.
    auto living = alive.lock();
    onReady(living && *living ? port : std::nullopt);
  });
}

std::string LocalProfileServer::reply(const std::string& profileData, const std::string& filename) {
  std::string reply;
  reply += "HTTP/1.1 200 OK\r\n";
  reply += "Content-Type: application/x-apple-aspen-config\r\n";
  // Filtered again because this static function can be called without the constructor's cleaning.
  reply += "Content-Disposition: attachment; filename=\"" + safeFileName(filename) + "\"\r\n";
  reply += "Content-Length: " + std::to_string(profileData.size()) + "\r\n";
  reply += "Connection: close\r\n";
  reply += "\r\n";
  reply += profileData;
  return reply;
}

std::string LocalProfileServer::safeFileName(const std::string& filename) {
  std::string safe;
  for (char c : filename) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                c == '.';
    if (keep) safe += c;
  }
  return safe;
}

}  // namespace tirn::services
