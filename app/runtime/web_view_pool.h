// WebViewPool: the live web view of each opened platform, keyed by platform
// id, so that switching platforms keeps every page, login and playing
// media. It holds at most five views besides its hidden warm-up view; when
// a sixth is stored, the least recently used one is evicted, except the
// video and music platforms ("youtube", "ytmusic") and the one just stored.
// An evicted view is stopped and removed from its container, and the pool
// drops its reference.
//
// It is also the media remote: lock-screen commands, the mini player and
// the page bridge act on pooled pages through it by running the page
// scripts of media_scripts.h. Script errors are ignored.
//
// Main thread only. Views are handed out as borrowed pointers that stay
// valid while they are pooled.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runtime/media_control.h"
#include "platform/audio_session.h"
#include "platform/now_playing.h"
#include "platform/web_session.h"
#include "platform/web_view.h"

namespace tirn::runtime {

inline constexpr const char kVideoPlatformId[] = "youtube";
inline constexpr const char kMusicPlatformId[] = "ytmusic";
// The now-playing record made when none exists.
inline constexpr const char kDefaultNowPlayingTitle[] = "TAVIX Media";
inline constexpr const char kDefaultNowPlayingArtist[] = "TAVIX Shield";

class WebViewPool final : public MediaControl {
 public:
  static constexpr std::size_t kCapacity = 5;

  struct Options {
    // What the warm-up view loads, and under which base address. Tests give
    // a local page so that nothing leaves the machine.
    std::string warmupHtml = connectionHintPage();
    std::string warmupBaseUri = "https://m.youtube.com/";
  };

  // Borrows all three; they must outlive the pool.
  WebViewPool(platform::WebSession& processPool, platform::AudioSession& audioSession,
              platform::NowPlayingCenter& nowPlaying, Options options);
  WebViewPool(platform::WebSession& processPool, platform::AudioSession& audioSession,
              platform::NowPlayingCenter& nowPlaying)
      : WebViewPool(processPool, audioSession, nowPlaying, Options()) {}
  ~WebViewPool() override;
  WebViewPool(const WebViewPool&) = delete;
  WebViewPool& operator=(const WebViewPool&) = delete;

  // The web context and network session every view of the application uses.
  platform::WebSession& sharedProcessPool() const { return processPool_; }

  // The pooled view of `id`, made the most recently used; null on a miss.
  platform::WebView* webView(const std::string& id);
  // Pools `view` under `id` (retaining it) and evicts beyond the capacity.
  // An earlier view of the same id is only dropped, not stopped.
  void store(platform::WebView* view, const std::string& id);
  // Stops and detaches the view of `id` and drops it. No view: nothing.
  void remove(const std::string& id);
  // Loads the connection-hint page in a hidden 1x1 view, once.
  void prewarmProcessIfNeeded() override;

  void enterPiP(const std::string& id);
  void setPipAppearance(bool on, const std::string& id);
  // Pauses the media of every pooled view except `except` and the media
  // platforms.
  void suspendInactiveTabs(const std::optional<std::string>& except);
  void setBackgroundMode(bool background) override;
  void pauseForSystemInterruption() override;
  void clearSystemInterruption(bool allowResume) override;
  // Asks the media platforms to resume, unless the user paused, the system
  // interrupted, or another application plays audio.
  void resumeBackgroundMediaIfPlaying(bool allowBgTransition) override;
  void userPlayActiveMedia() override;
  void userPauseAllActiveMedia() override;
  // Toggles each media platform (or the most recent view); the pages'
  // answers set the flags and the rate, in the order they arrive.
  void togglePlayPauseMedia() override;
  void seekNextTrack() override;
  void seekPreviousTrack() override;
  // Sets the now-playing rate (1 or 0), keeping the other fields; starts a
  // "TAVIX Media" record when there is none.
  void updateNowPlayingRate(bool playing);
  // Puts the title of the pooled page of `id` (the default when it has
  // none) into the now-playing record, with the default artist, keeping the
  // rate; starts the default record when there is none. Runs when a page
  // reports that it plays and when a toggle starts a page. No view: nothing.
  void refreshNowPlayingMetadata(const std::string& id);
  // Removes cached responses; cookies and site storage stay.
  void clearBrowsingCachesKeepingLogins();

  // The flags the page bridge also writes (a page reporting playback or a
  // user pause). isUserManuallyPaused: the user paused media, background
  // resume must not restart it. isSystemInterrupted: the system interrupted
  // playback, nothing resumes until it is cleared.
  bool isSystemInterrupted() const { return isSystemInterrupted_; }
  void setUserManuallyPaused(bool paused) { isUserManuallyPaused_ = paused; }
  void setSystemInterrupted(bool interrupted) { isSystemInterrupted_ = interrupted; }

  // Least recently used first.
  const std::vector<std::string>& accessOrder() const { return accessOrder_; }

  // The page the warm-up view loads: hints that resolve and connect to the
  // platforms' hosts early.
  static std::string connectionHintPage();

 private:
  // Reads the pool's state for tests (tests/app/runtime/web_view_pool_support.h).
  friend struct WebViewPoolProbe;

  void touch(const std::string& id);
  static bool isMediaPlatform(const std::string& id);
  // The most recently used pooled view; null when none is pooled.
  platform::WebView* mostRecentlyUsedView() const;
  std::vector<platform::WebView*> mediaViews() const;
  void runInEveryView(const std::string& script) const;
  void applyToggleAnswer(const std::string& answer);
  void readNowPlayingMetadata(platform::WebView* view);

  platform::WebSession& processPool_;
  platform::AudioSession& audioSession_;
  platform::NowPlayingCenter& nowPlaying_;
  Options options_;
  std::map<std::string, platform::WebViewPtr> webViews_;  // owned references
  std::vector<std::string> accessOrder_;                  // exactly the keys of webViews_
  bool isUserManuallyPaused_ = false;
  bool isSystemInterrupted_ = false;
  platform::WebViewPtr warmupView_;
  // Script answers arriving after the pool is gone find this expired.
  std::shared_ptr<WebViewPool*> self_ = std::make_shared<WebViewPool*>(this);
};

}  // namespace tirn::runtime
