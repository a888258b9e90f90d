// A small in-memory cache of decoded remote icons, keyed by address, least
// recently used dropped first. Loads of one address that overlap share one
// request, made through the HTTP session it was given. Failures are not
// kept, so a view made later tries again.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/remote_image.h"

namespace tirn::runtime {

class RemoteIconCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  // Loads go through `session`, which must outlive the cache.
  explicit RemoteIconCache(platform::HttpSession& session, std::size_t capacity = kDefaultCapacity);
  ~RemoteIconCache() { *self_ = nullptr; }
  RemoteIconCache(const RemoteIconCache&) = delete;
  RemoteIconCache& operator=(const RemoteIconCache&) = delete;

  // The cached image of `url` (made the most recently used), or null.
  platform::ImageSurface cached(const std::string& url);
  // Calls `done` on the main loop with the image of `url` (null on failure):
  // from the cache when it is there, else after a load.
  void load(const std::string& url, platform::RemoteImageCallback done);

  std::size_t size() const { return entries_.size(); }

 private:
  void keep(const std::string& url, platform::ImageSurface image);

  platform::HttpSession& session_;
  std::size_t capacity_;
  std::list<std::pair<std::string, platform::ImageSurface>> entries_;  // most recently used first
  std::map<std::string, std::vector<platform::RemoteImageCallback>> pending_;
  std::shared_ptr<RemoteIconCache*> self_ = std::make_shared<RemoteIconCache*>(this);
};

}  // namespace tirn::runtime
