// LocalProfileServer: hands one configuration profile to the browser. A
// listener on 127.0.0.1 (a port the system assigns) answers every
// connection with the same HTTP reply, whose body is the profile; the
// listener closes when the server is released, so a replaced server
// answers nothing and leaves no socket behind.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/loopback_responder.h"

namespace tirn::services {

class LocalProfileServer {
 public:
  using OnReady = std::function<void(std::optional<std::uint16_t> port)>;

  // Stores both; no network activity yet. The file name is reduced to the
  // characters a profile's file name is made of (see safeFileName()).
  LocalProfileServer(std::string profileData, std::string filename,
                     platform::LoopbackResponder::Options options = {});
  ~LocalProfileServer();
  LocalProfileServer(const LocalProfileServer&) = delete;
  LocalProfileServer& operator=(const LocalProfileServer&) = delete;

  // Starts listening. `onReady` runs once, on a later turn of the main
  // loop: with the port, or with none when the listener could not be made
  // or the server was released first. REQUIRES: called once.
  void start(OnReady onReady);

  const std::string& filename() const { return filename_; }

  // The whole reply: the header lines, each ending in CR LF, an empty line,
  // then the profile.
  static std::string reply(const std::string& profileData, const std::string& filename);
  // `filename` with every character but ASCII letters, digits, "_", "-"
  // and "." removed, so it cannot break out of the header's quotes or the
  // address's path.
  static std::string safeFileName(const std::string& filename);

 private:
  std::string profileData_;
  std::string filename_;
  platform::LoopbackResponder::Options options_;
  std::unique_ptr<platform::LoopbackResponder> responder_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tirn::services
