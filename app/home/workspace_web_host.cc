#include "app/home/workspace_web_host.h"

#include <algorithm>

#include "app/runtime/web_view_coordinator.h"
#include "app/runtime/web_view_pool.h"

namespace tirn::home {

struct WorkspaceWebHost::Hosted {
  Hosted(std::string id, platform::Url initial, const WebRequestInputs& created)
      : platformId(std::move(id)), initialURL(std::move(initial)), tracker(created) {}

  std::string platformId;
  platform::Url initialURL;
  platform::WebViewPtr view;  // pooled too; held so that an eviction leaves nothing dangling
  std::unique_ptr<runtime::AdBlockWebViewCoordinator> coordinator;
  WebRequestTracker tracker;
  // The view's own requests: each action the tracker lets through raises
  // one of these by one (its AdBlockWebView acts on a change).
  std::optional<platform::Url> requestedURL;
  int urlRequestNonce = 0;
  int reloadNonce = 0;
  int goBackNonce = 0;
  bool desktopMode = false;
  bool shown = false;  // the visible page at the last update
  bool fresh = true;   // made since it was last shown
};

WorkspaceWebHost::WorkspaceWebHost(HomeModel& model, runtime::AdBlockWebViewContext context)
    : model_(model), context_(std::move(context)) {
  currentURLChanged_ = currentURL_.observe([this](const std::string& address) {
    if (!address.empty() && model_.currentURLString() != address) model_.setCurrentURLString(address);
  });
  blockedChanged_ = blockedCount_.observe([this](const int& count) {
    while (blockedSeen_ < count) {
      ++blockedSeen_;
      model_.addBlockedPopup();
    }
  });
}

WorkspaceWebHost::~WorkspaceWebHost() {
  // The coordinators first: their signals go, the pooled views stay.
  hosted_.clear();
  currentURLChanged_.cancel();
  blockedChanged_.cancel();
}

WebRequestInputs WorkspaceWebHost::inputsFor(const TirnPlatform& platform) const {
  return {model_.requestedURL(), model_.urlRequestNonce(), model_.reloadNonce(), model_.goBackNonce(),
          platform.id == runtime::kMusicPlatformId || model_.isDesktopMode()};
}

WorkspaceWebHost::Hosted* WorkspaceWebHost::hosted(const std::string& id) {
  auto found = hosted_.find(id);
  if (found == hosted_.end()) return nullptr;
  // The pool may have dropped the view (closed, evicted). Its order is read
  // without a lookup, which would make the view the most recently used.
  const std::vector<std::string>& pooled = context_.pool->accessOrder();
  if (std::find(pooled.begin(), pooled.end(), id) == pooled.end()) {
    hosted_.erase(found);
    return nullptr;
  }
  return found->second.get();
}

runtime::AdBlockWebView WorkspaceWebHost::valueOf(const Hosted& entry, bool visible) {
  runtime::AdBlockWebView value(entry.platformId, entry.initialURL);
  value.reloadNonce = entry.reloadNonce;
  value.goBackNonce = entry.goBackNonce;
  value.requestedURL = entry.requestedURL;
  value.urlRequestNonce = entry.urlRequestNonce;
  value.isDesktopMode = entry.desktopMode;
  value.blockedCount = blockedCount_;
  value.activePopup = activePopup;
  // Only the visible page's address and progress are the screen's: a page
  // in the background or the mini player must not overwrite them.
  if (visible) {
    value.currentURLString = currentURL_;
    value.progressState = &model_.webProgressState;
  }
  return value;
}

WebKitWebView* WorkspaceWebHost::acquire(const TirnPlatform& platform) {
  if (Hosted* known = hosted(platform.id)) return known->view.get();
  const WebRequestInputs inputs = inputsFor(platform);
  auto entry = std::make_unique<Hosted>(platform.id, inputs.requestedURL ? *inputs.requestedURL : platform.url(),
                                        inputs);
  // A new view loads the requested address itself; a pooled one loads it
  // when it shows another.
  entry->requestedURL = inputs.requestedURL;
  entry->desktopMode = inputs.isDesktopMode;
  runtime::AdBlockWebView value = valueOf(*entry, false);
  entry->coordinator = value.makeCoordinator(context_);
  entry->view = platform::WebViewPtr::retain(value.makeUIView(*entry->coordinator));
  WebKitWebView* view = entry->view.get();
  hosted_[platform.id] = std::move(entry);
  return view;
}

void WorkspaceWebHost::setVisible(const std::optional<TirnPlatform>& platform) {
  std::optional<std::string> id = platform ? std::optional<std::string>(platform->id) : std::nullopt;
  if (visibleId_ && visibleId_ != id) {
    if (Hosted* left = hosted(*visibleId_)) {
      left->tracker.hidden();
      left->shown = false;
      valueOf(*left, false).updateUIView(left->view.get(), *left->coordinator);
    }
  }
  visibleId_ = id;
  visiblePlatform_ = platform;
  update();
}

void WorkspaceWebHost::update() {
  if (!visiblePlatform_) return;
  Hosted* entry = hosted(visiblePlatform_->id);
  if (!entry) return;
  WebRequestActions actions = entry->tracker.visible(inputsFor(*visiblePlatform_));
  if (actions.switchDesktopMode) entry->desktopMode = *actions.switchDesktopMode;
  if (actions.load) {
    entry->requestedURL = actions.load;
    ++entry->urlRequestNonce;
  }
  if (actions.reload) ++entry->reloadNonce;
  if (actions.goBack) ++entry->goBackNonce;
  const bool cameBack = !entry->shown && !entry->fresh;
  entry->shown = true;
  entry->fresh = false;
  valueOf(*entry, true).updateUIView(entry->view.get(), *entry->coordinator);
  if (cameBack) {
    // Back on screen: the page's own progress and address, as a view taken
    // from the pool reports them.
    WebKitWebView* view = entry->view.get();
    const double estimate = webkit_web_view_get_estimated_load_progress(view);
    entry->coordinator->publishProgressLater(webkit_web_view_is_loading(view) ? std::max(estimate, 0.12) : 1.0);
    if (const char* uri = webkit_web_view_get_uri(view); uri && *uri) entry->coordinator->publishAddressLater(uri);
  }
}

}  // namespace tirn::home
