#include "tests/app/runtime/blocking_web_view_support.h"

#include "app/runtime/page_bridge.h"
#include "platform/worker_thread.h"

namespace tirn::testing {

void BlockingWebViewTest::SetUp() {
  WebViewTest::SetUp();
  if (HasFatalFailure()) return;
  testing::routeThroughProxy(session(), server().origin());
  runtime::WebViewPool::Options options;
  options.warmupHtml = "<!doctype html><title>warm-up</title>";
  options.warmupBaseUri = server().url("/");
  pool_ = std::make_unique<runtime::WebViewPool>(session(), audio_, nowPlaying_, options);

  runtime::CoreFunctions core = runtime::CoreFunctions::real();
  auto realCosmetic = core.cosmeticResources;
  core.cosmeticResources = [this, realCosmetic](TirnEngineHandle* engine, const char* url) -> char* {
    ++cosmeticQueries;
    if (failCosmetic) return nullptr;
    return realCosmetic(engine, url);
  };
  auto realConvert = core.convertToContentBlocking;
  core.convertToContentBlocking = [this, realConvert](const char* list) -> char* {
    ++conversions;
    if (failConversion) return nullptr;
    return realConvert(list);
  };
  bridge_ = std::make_unique<runtime::TirnCoreBridge>(std::move(core));
  bridge_->prepareEngine();
  filterStore_ = std::make_unique<platform::ContentFilterStore>(runtime::ruleListStoreFolder(profile().directories()));
  restartRuleCache();
  defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
  accounts_ = std::make_unique<runtime::AccountSessionManager>(session(), *defaults_);

  context_.pool = pool_.get();
  context_.ruleCache = ruleCache_.get();
  context_.styleCache = &styleCache_;
  context_.bridge = bridge_.get();
  context_.accounts = accounts_.get();
  runtime::WebViewPool* pool = pool_.get();
  platform::NotificationCenter* notifications = &notifications_;
  context_.installPageBridge = [pool, notifications](WebKitUserContentManager* manager, const std::string& platformId) {
    runtime::installPageBridge(manager, runtime::WeakTavixScriptHandler(platformId, *pool, *notifications));
  };
  context_.now = [this] { return clock; };
}

void BlockingWebViewTest::restartRuleCache() {
  runtime::TirnCoreBridge* bridge = bridge_.get();
  ruleCache_ = std::make_unique<runtime::AdBlockRuleCache>(*filterStore_, [bridge] { return bridge->contentBlockingJSON(); });
  context_.ruleCache = ruleCache_.get();
}

void BlockingWebViewTest::TearDown() {
  // A popup a failed test left shown goes with the views, not after them.
  activePopup.set(nullptr);
  // Worker queries use the bridge: let them end first.
  { platform::WorkerDrain drain; }
  accounts_.reset();
  pool_.reset();
  ruleCache_.reset();
  drainMainContext();
  bridge_.reset();
  WebViewTest::TearDown();
}

runtime::AdBlockWebView BlockingWebViewTest::inputs(const std::string& platformId, const std::string& initialUrl) {
  std::optional<platform::Url> url = platform::Url::parseLenient(initialUrl);
  EXPECT_TRUE(url) << initialUrl;
  runtime::AdBlockWebView view(platformId, *url);
  view.currentURLString = currentURL;
  view.blockedCount = blockedCount;
  view.activePopup = activePopup;
  view.progressState = &progress;
  return view;
}

std::unique_ptr<runtime::AdBlockWebViewHost> BlockingWebViewTest::place(const runtime::AdBlockWebView& view) {
  auto host = std::make_unique<runtime::AdBlockWebViewHost>(context_);
  window().add(host->widget());
  host->update(view);
  return host;
}

std::unique_ptr<runtime::AdBlockWebViewHost> BlockingWebViewTest::open(const std::string& platformId,
                                                                        const std::string& url) {
  auto host = place(inputs(platformId, url));
  EXPECT_TRUE(runUntil([&] { return currentURL.get() == url && progress.progress.get() == 1.0; })) << url;
  EXPECT_TRUE(waitForLoadFinished(host->webView()));
  return host;
}

bool BlockingWebViewTest::preloadRuleList(std::chrono::milliseconds timeout) {
  bool done = false;
  ruleCache_->preloadIfNeeded([&] { done = true; });
  return runUntil([&] { return done; }, timeout) && ruleCache_->cachedRuleList() != nullptr;
}

void BlockingWebViewTest::settle(WebKitWebView* view) {
  evaluate(view, "1");
  runUntil([] { return false; }, std::chrono::milliseconds(100));
  drainMainContext();
}

}  // namespace tirn::testing
