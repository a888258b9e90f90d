#include "app/runtime/web_view_pool.h"

#include <algorithm>

#include "app/runtime/media_scripts.h"

namespace tirn::runtime {
namespace {

// The hosts the warm-up page connects to: the video platform (mobile site,
// images, music), the photo network (site, images and interface, static
// content, media content, graph interface), the social network (mobile and
// desktop sites, static content), the microblog (site, static content,
// video, interface), the forum (site, video, query interface), the
// messenger's web client, the account provider's sign-in, the private
// search engine and a web-font host.
constexpr const char* kPreconnectHosts[] = {
    "m.youtube.com",        "i.ytimg.com",          "music.youtube.com",
    "www.instagram.com",    "i.instagram.com",      "static.cdninstagram.com",
    "scontent.cdninstagram.com", "graph.instagram.com", "m.facebook.com",
    "www.facebook.com",     "static.xx.fbcdn.net",  "x.com",
    "abs.twimg.com",        "video.twimg.com",      "api.x.com",
    "www.reddit.com",       "v.redd.it",            "gql.reddit.com",
    "web.telegram.org",     "accounts.google.com",  "www.mojeek.com",  
    "fonts.gstatic.com",
};
static_assert(std::size(kPreconnectHosts) == 22);

platform::NowPlayingInfo defaultNowPlayingInfo() {
  platform::NowPlayingInfo info;
  info.title = kDefaultNowPlayingTitle;
  info.artist = kDefaultNowPlayingArtist;
  return info;
}

}  // namespace

WebViewPool::WebViewPool(platform::WebSession& processPool, platform::AudioSession& audioSession,
                         platform::NowPlayingCenter& nowPlaying, Options options)
    : processPool_(processPool), audioSession_(audioSession), nowPlaying_(nowPlaying), options_(std::move(options)) {}

WebViewPool::~WebViewPool() {
  *self_ = nullptr;
  // The pool owns its views: leaving them in their containers would keep
  // pages and media running with nobody to control them.
  for (auto& [id, view] : webViews_) {
    webkit_web_view_stop_loading(view.get());
    platform::detachFromParent(GTK_WIDGET(view.get()));
  }
}

std::string WebViewPool::connectionHintPage() {
  std::string page = "<!doctype html><html><head>\n";
  page += std::string("<link rel=\"dns-prefetch\" href=\"//") + kPreconnectHosts[0] + "\">\n";
  for (const char* host : kPreconnectHosts) {
    page += std::string("<link rel=\"preconnect\" href=\"https://") + host + "\" crossorigin>\n";
  }
  page += "</head><body></body></html>";
  return page;
}

bool WebViewPool::isMediaPlatform(const std::string& id) { return id == kVideoPlatformId || id == kMusicPlatformId; }

void WebViewPool::touch(const std::string& id) {
  std::erase(accessOrder_, id);
  accessOrder_.push_back(id);
}

platform::WebView* WebViewPool::webView(const std::string& id) {
  auto found = webViews_.find(id);
  if (found == webViews_.end()) return nullptr;
  touch(id);
  return found->second.get();
}

void WebViewPool::store(platform::WebView* view, const std::string& id) {
  webViews_[id] = platform::WebViewPtr::retain(view);
  touch(id);
  // One store adds at most one view. Of the six then pooled, at most two are
  // media platforms and one is `id`, so a victim always exists.
  if (accessOrder_.size() > kCapacity) {
    auto victim = std::find_if(accessOrder_.begin(), accessOrder_.end(), [&](const std::string& candidate) {
      return !isMediaPlatform(candidate) && candidate != id;
    });
    remove(std::string(*victim));
  }
}

void WebViewPool::remove(const std::string& id) {
  std::erase(accessOrder_, id);
  auto found = webViews_.find(id);
  if (found == webViews_.end()) return;
  platform::WebViewPtr view = std::move(found->second);
  webViews_.erase(found);
  webkit_web_view_stop_loading(view.get());
  platform::detachFromParent(GTK_WIDGET(view.get()));
}

void WebViewPool::prewarmProcessIfNeeded() {
  if (warmupView_) return;
  warmupView_ = platform::createWebView(processPool_);
  gtk_widget_set_size_request(GTK_WIDGET(warmupView_.get()), 1, 1);
  webkit_web_view_load_html(warmupView_.get(), options_.warmupHtml.c_str(), options_.warmupBaseUri.c_str());
}

void WebViewPool::runInEveryView(const std::string& script) const {
  for (const auto& [id, view] : webViews_) platform::runPageScript(view.get(), script);
}

std::vector<platform::WebView*> WebViewPool::mediaViews() const {
  std::vector<platform::WebView*> views;
  for (const auto& [id, view] : webViews_) {
    if (isMediaPlatform(id)) views.push_back(view.get());
  }
  return views;
}

platform::WebView* WebViewPool::mostRecentlyUsedView() const {
  // accessOrder_ holds exactly the pooled ids.
  if (accessOrder_.empty()) return nullptr;
  return webViews_.at(accessOrder_.back()).get();
}

void WebViewPool::enterPiP(const std::string& id) {
  auto found = webViews_.find(id);
  if (found != webViews_.end()) platform::runPageScript(found->second.get(), media_scripts::kEnterPictureInPicture);
}

void WebViewPool::setPipAppearance(bool on, const std::string& id) {
  auto found = webViews_.find(id);
  if (found != webViews_.end()) {
    platform::runPageScript(found->second.get(), media_scripts::setPictureInPictureAppearance(on));
  }
}

void WebViewPool::suspendInactiveTabs(const std::optional<std::string>& except) {
  for (const auto& [id, view] : webViews_) {
    if ((except && id == *except) || isMediaPlatform(id)) continue;
    platform::pauseAllMediaPlayback(view.get());
    platform::runPageScript(view.get(), media_scripts::kSuspend);
  }
}

void WebViewPool::setBackgroundMode(bool background) { runInEveryView(media_scripts::setBackground(background)); }

void WebViewPool::pauseForSystemInterruption() {
  isSystemInterrupted_ = true;
  updateNowPlayingRate(false);
  runInEveryView(media_scripts::kSystemPause);
}

void WebViewPool::clearSystemInterruption(bool allowResume) {
  isSystemInterrupted_ = false;
  runInEveryView(media_scripts::kClearCallPause);
  if (allowResume && !isUserManuallyPaused_) resumeBackgroundMediaIfPlaying(false);
}

void WebViewPool::resumeBackgroundMediaIfPlaying(bool allowBgTransition) {
  if (isUserManuallyPaused_ || isSystemInterrupted_ || audioSession_.isOtherAudioPlaying()) return;
  const char* script = allowBgTransition ? media_scripts::kResumeAllowingBackgroundTransition : media_scripts::kResume;
  for (platform::WebView* view : mediaViews()) platform::runPageScript(view, script);
}

void WebViewPool::userPlayActiveMedia() {
  isUserManuallyPaused_ = false;
  isSystemInterrupted_ = false;
  updateNowPlayingRate(true);
  platform::WebView* target = nullptr;
  if (auto found = webViews_.find(kVideoPlatformId); found != webViews_.end()) {
    target = found->second.get();
  } else if (auto music = webViews_.find(kMusicPlatformId); music != webViews_.end()) {
    target = music->second.get();
  } else {
    target = mostRecentlyUsedView();
  }
  if (target) platform::runPageScript(target, media_scripts::kUserPlay);
}

void WebViewPool::userPauseAllActiveMedia() {
  isUserManuallyPaused_ = true;
  updateNowPlayingRate(false);
  runInEveryView(media_scripts::kUserPause);
}

void WebViewPool::togglePlayPauseMedia() {
  std::vector<platform::WebView*> targets;
  for (const char* id : {kVideoPlatformId, kMusicPlatformId}) {
    if (auto found = webViews_.find(id); found != webViews_.end()) targets.push_back(found->second.get());
  }
  if (targets.empty()) {
    if (platform::WebView* recent = mostRecentlyUsedView()) targets.push_back(recent);
  }
  std::weak_ptr<WebViewPool*> weak = self_;
  for (platform::WebView* view : targets) {
    // Answers arrive on the main loop, in the order the pages give them. The
    // view is held until then, so that the title of a page that starts
    // playing can be read.
    auto held = std::make_shared<platform::WebViewPtr>(platform::WebViewPtr::retain(view));
    platform::runPageScript(view, media_scripts::kTogglePlayPause, [weak, held](const platform::ScriptResult& result) {
      if (!result.ok || !result.string) return;
      auto self = weak.lock();
      if (!self || !*self) return;
      (*self)->applyToggleAnswer(*result.string);
      if (*result.string == "playing") (*self)->readNowPlayingMetadata(held->get());
    });
  }
}

void WebViewPool::refreshNowPlayingMetadata(const std::string& id) {
  // Read directly: reporting playback does not make a page the most recent.
  auto found = webViews_.find(id);
  if (found != webViews_.end()) readNowPlayingMetadata(found->second.get());
}

void WebViewPool::readNowPlayingMetadata(platform::WebView* view) {
  // The engine's own record of the title: no script runs in the page (one
  // run into a page the system is pausing disturbs its pause handling).
  const char* pageTitle = webkit_web_view_get_title(view);
  platform::NowPlayingInfo info = nowPlaying_.info.get().value_or(defaultNowPlayingInfo());
  info.title = pageTitle && *pageTitle ? pageTitle : kDefaultNowPlayingTitle;
  info.artist = kDefaultNowPlayingArtist;
  if (nowPlaying_.info.get() == info) return;
  nowPlaying_.info.set(std::move(info));
}

void WebViewPool::applyToggleAnswer(const std::string& answer) {
  if (answer == "paused") {
    isUserManuallyPaused_ = true;
    updateNowPlayingRate(false);
  } else if (answer == "playing") {
    isUserManuallyPaused_ = false;
    updateNowPlayingRate(true);
  }
}

void WebViewPool::seekNextTrack() {
  for (platform::WebView* view : mediaViews()) platform::runPageScript(view, media_scripts::kNextTrack);
}

void WebViewPool::seekPreviousTrack() {
  for (platform::WebView* view : mediaViews()) platform::runPageScript(view, media_scripts::kPreviousTrack);
}

void WebViewPool::updateNowPlayingRate(bool playing) {
  platform::NowPlayingInfo info = nowPlaying_.info.get().value_or(defaultNowPlayingInfo());
  info.playbackRate = playing ? 1.0 : 0.0;
  nowPlaying_.info.set(std::move(info));
}

void WebViewPool::clearBrowsingCachesKeepingLogins() { processPool_.clearCachesKeepingLogins(); }

}  // namespace tirn::runtime
