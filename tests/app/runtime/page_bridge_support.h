// Display-test fixture for the page bridge: fixture pages of the platforms'
// sites served from the local server under the sites' own host names (the
// test session's proxy points at the server), and web views that carry the
// bootstrap script and the reporter exactly as the application installs
// them. Every message that reaches the "tavixBridge" handler is recorded
// and handed on, by the application's own path, to a real
// WeakTavixScriptHandler acting on a test pool and notification center.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/runtime/web_view_pool.h"
#include "platform/audio_session.h"
#include "platform/notification_center.h"
#include "platform/now_playing.h"
#include "tests/platform/web_view_support.h"

namespace tirn::testing {

// The text of tests/data/sites/<name>.
std::string sitePage(const std::string& name);
// A WAV file (8 kHz, 8-bit, mono, a quiet tone) of `seconds` seconds.
std::string toneWav(int seconds);

class PageBridgeTest : public WebViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Serves tests/data/sites/<file> at `path` of `host`.
  void serveSite(const std::string& host, const std::string& path, const std::string& file);
  // A view with the page bridge, shown unless `show` is false. The
  // recorded messages of all such views land in messages().
  platform::WebViewPtr makeBridgedView(const std::string& platformId, bool show = true);
  // Loads `url` (on a fixture host) and waits until it has loaded.
  platform::WebViewPtr openPage(const std::string& platformId, const std::string& url);

  // Message bodies as JSON text (the text the bootstrap wrote), in arrival
  // order.
  const std::vector<std::string>& messages() const { return messages_; }
  void clearMessages() { messages_.clear(); }
  // Waits until a message equal to `json` (as a JSON value) has arrived
  // since the last clear.
  bool waitForMessage(const std::string& json, std::chrono::milliseconds timeout = kDefaultWaitTimeout);
  int countOf(const std::string& json) const;

  // Runs a script and waits for one more round trip to the page, so that
  // messages the page posted before answering have reached the handler.
  platform::ScriptResult settle(WebKitWebView* view);

  runtime::WebViewPool& pool() { return *pool_; }
  platform::NowPlayingCenter& nowPlaying() { return nowPlaying_; }
  platform::NotificationCenter& notifications() { return notifications_; }

 private:
  platform::NotificationCenter notifications_;
  platform::AudioSession audioSession_;
  platform::NowPlayingCenter nowPlaying_;
  std::unique_ptr<runtime::WebViewPool> pool_;
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  std::vector<std::string>& messages_ = *log_;
};

}  // namespace tirn::testing
