/*
 * Sets up a web view test in which the site host names reach the local server and the core's page
 * queries and conversions can be counted or made to fail. SetUp wraps the real core functions and
 * builds the services on them. Tests then describe a view with inputs(), put it in the window with
 * place(), or use open() to do both and wait for the load. The published values and the progress
 * state are shared by the views a test makes.
 */
#include "tests/app/runtime/blocking_web_view_support.h"

namespace tirn::testing {

void BlockingWebViewTest::SetUp() {
  WebViewTest::SetUp();
  // A fatal assertion in the base SetUp returns from that function alone, so without this check
  // the setup would go on with a half-made fixture.
  if (HasFatalFailure()) return;
  testing::routeThroughProxy(session(), server().origin());
  runtime::CoreFunctions core = runtime::CoreFunctions::real();
  // The real function is saved before the field is replaced, so the wrapper can still call it. The
  // count goes up before the failure flag is read, so failed calls are counted too.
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
  defaults_ = std::make_unique<platform::UserDefaults>(profile().defaultsPath());
  services_ = std::make_unique<BlockingServices>(profile(), session(), *defaults_, server().url("/"),
                                                 BlockingServices::Options{.core = std::move(core)});
  // The context reads the fixture's clock at each call, so a test moves time by changing `clock`
  // rather than by waiting.
  context().now = [this] { return clock; };
}

void BlockingWebViewTest::TearDown() {
  // A popup a failed test left shown goes with the views, not after them.
  activePopup.set(nullptr);
  services_.reset();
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
  auto host = std::make_unique<runtime::AdBlockWebViewHost>(context());
  window().add(host->widget());
  host->update(view);
  return host;
}

std::unique_ptr<runtime::AdBlockWebViewHost> BlockingWebViewTest::open(const std::string& platformId,
                                                                        const std::string& url) {
  auto host = place(inputs(platformId, url));
  // The address is compared as text, so `url` must be spelled as the view reports it, with the
  // final slash of a bare host.
  EXPECT_TRUE(runUntil([&] { return currentURL.get() == url && progress.progress.get() == 1.0; })) << url;
  EXPECT_TRUE(waitForLoadFinished(host->webView()));
  return host;
}

bool BlockingWebViewTest::preloadRuleList(std::chrono::milliseconds timeout) {
  return services_->preloadRuleList(timeout);
}

void BlockingWebViewTest::settle(WebKitWebView* view) {
  // The script's answer needs a round trip to the page. The fixed 100 ms then lets worker results
  // arrive, and the drain runs what they queued.
  evaluate(view, "1");
  runUntil([] { return false; }, std::chrono::milliseconds(100));
  drainMainContext();
}

}  // namespace tirn::testing
