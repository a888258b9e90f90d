// The web engine's store of compiled content-blocking rule lists
// (WebKitUserContentFilterStore): lists are compiled from content-rule JSON under an identifier,
// kept on disk in the store's folder, and found again by that identifier on
// later starts. Main thread only; results arrive on the main loop.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

namespace tirn::platform {

// One compiled rule list (a reference; copies share it).
using ContentFilter = std::shared_ptr<WebKitUserContentFilter>;

class ContentFilterStore {
 public:
  // A store over `folder` (created by the engine when missing).
  explicit ContentFilterStore(const std::string& folder);
  ContentFilterStore(const ContentFilterStore&) = delete;
  ContentFilterStore& operator=(const ContentFilterStore&) = delete;

  using Done = std::function<void(ContentFilter)>;  // null: none
  // The list stored under `identifier`; null when there is none (or it
  // cannot be read).
  void lookUp(const std::string& identifier, Done done);
  // Compiles `json` and stores it under `identifier`; null when the engine
  // refused it (nothing is stored then).
  void compile(const std::string& identifier, const std::string& json, Done done);

 private:
  std::string folder_;
  std::shared_ptr<WebKitUserContentFilterStore> store_;
};

// Adds `filter` to `manager`: the engine applies it to the view's requests
// from then on.
void addContentFilter(WebKitUserContentManager* manager, const ContentFilter& filter);

}  // namespace tirn::platform
