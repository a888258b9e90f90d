/*
 * Serves icons from a list ordered by last use. On a miss the callback joins the queue for its
 * address, and only the first in the queue starts a fetch. The reply stores a non-null image, then
 * answers the queue in order.
 */
#include "app/runtime/remote_icon_cache.h"

#include "platform/main_queue.h"

namespace tirn::runtime {

RemoteIconCache::RemoteIconCache(platform::HttpSession& session, std::size_t capacity)
    : session_(session), capacity_(capacity == 0 ? 1 : capacity) {}

platform::ImageSurface RemoteIconCache::cached(const std::string& url) {
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->first == url) {
      // splice relinks the node without copying it, and entry_ iterators stay valid.
      entries_.splice(entries_.begin(), entries_, entry);
      return entries_.front().second;
    }
  }
  return nullptr;
}

void RemoteIconCache::keep(const std::string& url, platform::ImageSurface image) {
  entries_.emplace_front(url, std::move(image));
  while (entries_.size() > capacity_) entries_.pop_back();
}

void RemoteIconCache::load(const std::string& url, platform::RemoteImageCallback done) {
  if (platform::ImageSurface image = cached(url)) {
    // Posted rather than called here, so a hit never runs the callback inside load().
    platform::postToMain([done = std::move(done), image] { done(image); });
    return;
  }
  auto& waiting = pending_[url];
  waiting.push_back(std::move(done));
  if (waiting.size() > 1) return;  // a load of this address is under way
  // A load that answers after the cache is gone finds its token expired.
  std::weak_ptr<RemoteIconCache*> weak = self_;
  platform::fetchRemoteImage(session_, url, [weak, url](platform::ImageSurface image) {
    auto self = weak.lock();
    if (!self || !*self) return;
    RemoteIconCache* cache = *self;
    if (image && !cache->cached(url)) cache->keep(url, image);
    // The queue is emptied before the callbacks run, so a callback that loads the same address
    // again starts afresh.
    std::vector<platform::RemoteImageCallback> callbacks = std::move(cache->pending_[url]);
    cache->pending_.erase(url);
    for (auto& callback : callbacks) callback(image);
  });
}

}  // namespace tirn::runtime
