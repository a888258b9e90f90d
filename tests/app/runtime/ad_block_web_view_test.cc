// Blocking web views in real WebKitGTK: the rule list, the bootstrap script,
// per-page hiding, navigation policy, popups, crash reloads, page panels,
// failed loads, pooled views.
#include "app/runtime/ad_block_web_view.h"

#include <adwaita.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/runtime/page_panels.h"
#include "tests/app/runtime/blocking_web_view_support.h"
#include "tests/platform/widget_snapshot_support.h"

namespace tirn::runtime {
namespace {

using namespace std::chrono_literals;
using testing::drainMainContext;
using testing::evaluate;
using testing::loadAndWait;
using testing::runUntil;
using testing::waitForScript;

// The first element is the one the hiding style should catch; the second must stay visible, which
// shows that the style does not hide everything.
constexpr char kForumPage[] =
    "<!doctype html><title>forum</title><div class='sidebar-sponsored' id='ad'>ad</div><p id='post'>post</p>";

// The message dialog that is shown now, if any.
AdwMessageDialog* shownDialog() {
  // The list belongs to GTK and is not released here.
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    // Getting an item adds a reference, which is dropped at once because GTK's own list keeps the
    // window alive. The pointer returned from here is therefore borrowed and should be used only
    // while the dialog is open.
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    g_object_unref(window);
    // A dialog that has been answered can stay in the list for a while after it is hidden, so its
    // type alone is not enough.
    if (ADW_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window))) {
      return ADW_MESSAGE_DIALOG(window);
    }
  }
  return nullptr;
}

// A local port nothing listens on.
int unusedPort() {
  // Binding to port 0 makes the system choose a free port. The number is read back after the bind,
  // and the socket is closed without ever listening, so a connection to that port is refused.
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* any = g_inet_socket_address_new(loopback, 0);
  g_socket_bind(socket, any, TRUE, nullptr);
  GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
  int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_object_unref(any);
  g_object_unref(loopback);
  g_socket_close(socket, nullptr);
  g_object_unref(socket);
  return port;
}

class AdBlockWebViewTest : public testing::BlockingWebViewTest {
 protected:
  // Counts with querySelectorAll because getElementById would return one element even if the style
  // had been inserted twice under the same id. The count comes back as JSON text, and std::stoi
  // throws if the script gave no number.
  int styleElements(WebKitWebView* view) {
    return std::stoi(evaluate(view, "document.querySelectorAll('#__tirn_dynamic_css__').length").json);
  }
};

// A forum page with a listed tracker picture, another picture, a hidden
// advertisement and a link that opens a window.
void addForumWithPictures(testing::LocalHttpServer& server) {
  server.addPage("/r/cats/",
                 "<!doctype html><title>forum</title><div class='sidebar-sponsored' id='ad'>ad</div>"
                 "<img src='http://doubleclick.net/pixel.gif'><img src='http://pictures.example/photo.gif'>"
                 "<a id='login' target='_blank' href='http://login.example/signin'>sign in</a>",
                 "text/html; charset=utf-8", "www.reddit.com");
  server.addPage("/pixel.gif", "GIF89a", "image/gif", "doubleclick.net");
  server.addPage("/photo.gif", "GIF89a", "image/gif", "pictures.example");
  server.addPage("/signin", "<!doctype html><title>sign in</title><button onclick='window.close()'>x</button>",
                 "text/html; charset=utf-8", "login.example");
}

TEST_F(AdBlockWebViewTest, AViewCarriesTheRuleListTheBootstrapAndTheHidingStyle) {
  // Waits for the list before the view is made, so that even the first load is filtered and the
  // tracker count can be exactly zero.
  ASSERT_TRUE(preloadRuleList());
  addForumWithPictures(server());
  auto host = place(inputs("reddit", "http://www.reddit.com/r/cats/"));
  WebKitWebView* view = host->webView();
  EXPECT_EQ(gtk_widget_get_root(GTK_WIDGET(view)), GTK_ROOT(window().window()));
  // The permitted picture is the sign that the page has started fetching. The tracker stands
  // before it in the markup, so its count can be judged below.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("pictures.example/photo.gif") == 1; }));
  // Polled, because the style is applied by a script that can run after the page is already there.
  ASSERT_TRUE(waitForScript(view, "getComputedStyle(document.getElementById('ad')).display == 'none'"));
  EXPECT_EQ(evaluate(view, "window.__tirnBootstrapped === true").json, "true");
  EXPECT_EQ(server().requestCount("doubleclick.net/pixel.gif"), 0);
  EXPECT_EQ(currentURL.get(), "http://www.reddit.com/r/cats/");
  EXPECT_TRUE(runUntil([&] { return progress.progress.get() == 1.0; }));
  // Saves a picture only if the variable is set; g_getenv gives null otherwise.
  if (const char* folder = g_getenv("TIRN_TEST_SCREENSHOT_DIR")) {
    testing::savePageSnapshot(view, std::string(folder) + "/blocking_page.png");
  }

  // Placed again by a later screen with nothing asked: the pooled view,
  // re-bound, nothing loaded again.
  host.reset();
  // The same id leads to the same pooled view, which the pointer comparison proves. The page's
  // request count of 1 covers both placements together.
  auto again = place(inputs("reddit", "http://www.reddit.com/r/cats/"));
  EXPECT_EQ(again->webView(), view);
  drainMainContext();
  EXPECT_EQ(server().requestCount("www.reddit.com/r/cats/"), 1);
  EXPECT_EQ(currentURL.get(), "http://www.reddit.com/r/cats/");
}

TEST_F(AdBlockWebViewTest, ALinkToANewWindowOpensAPopupThatClosesItself) {
  addForumWithPictures(server());
  auto host = open("reddit", "http://www.reddit.com/r/cats/");
  WebKitWebView* view = host->webView();

  // The trailing 1 gives the script a plain value to return; ok says only that it ran.
  ASSERT_TRUE(evaluate(view, "document.getElementById('login').click(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() != nullptr; }));
  // Borrowed from the item in activePopup, so it must not be used after the popup has closed and
  // that item is gone.
  WebKitWebView* popup = activePopup.get()->webView.get();
  ASSERT_TRUE(testing::waitForLoadFinished(popup));
  // The title can reach the view later than the end of the load, and it is null until then.
  ASSERT_TRUE(runUntil([&] {
    const char* title = webkit_web_view_get_title(popup);
    return title && std::string(title) == "sign in";
  }));
  // The popup has loaded a page of its own, yet the published address is still the opener's.
  EXPECT_EQ(currentURL.get(), "http://www.reddit.com/r/cats/");

  ASSERT_TRUE(evaluate(popup, "window.close(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() == nullptr; }));
  EXPECT_EQ(currentURL.get(), "http://www.reddit.com/r/cats/");
}

TEST_F(AdBlockWebViewTest, AFinishedPageGetsItsHidingStyleOnceAndItsHostIsAskedOnce) {
  server().addPage("/r/cats/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
  server().addPage("/r/dogs/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
  auto host = open("reddit", "http://www.reddit.com/r/cats/");
  WebKitWebView* view = host->webView();
  ASSERT_TRUE(waitForScript(view, "getComputedStyle(document.getElementById('ad')).display == 'none'"));
  // The ordinary paragraph keeps its normal display, so the style is selective.
  EXPECT_EQ(evaluate(view, "getComputedStyle(document.getElementById('post')).display").string, "block");
  EXPECT_EQ(styleElements(view), 1);
  EXPECT_EQ(cosmeticQueries, 1);
  // Asked with the bare host although the page was /r/cats/, so an answer is found by host and not
  // by path. That is why the next page needs no query.
  EXPECT_TRUE(styleCache().cachedCosmeticJS("http://www.reddit.com/"));

  // The second page of the host is styled from the cache.
  ASSERT_TRUE(loadAndWait(view, "http://www.reddit.com/r/dogs/"));
  ASSERT_TRUE(waitForScript(view, "getComputedStyle(document.getElementById('ad')).display == 'none'"));
  // The new document has its own single style element; nothing is carried over or inserted twice.
  EXPECT_EQ(styleElements(view), 1);
  EXPECT_EQ(cosmeticQueries, 1);
  EXPECT_EQ(currentURL.get(), "http://www.reddit.com/r/dogs/");
}

TEST_F(AdBlockWebViewTest, PagesOnTheSkipListAreLeftAlone) {
  // The class name is one of an advertisement, so an untouched page here is due to its address and
  // not to a lack of anything to hide.
  const std::string page =
      "<!doctype html><title>feed</title><div class='sponsored-post' id='ad'>ad</div>";
  server().addPage("/feed", page, "text/html; charset=utf-8", "www.instagram.com");
  server().addPage("/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
  for (const char* url : {"http://www.instagram.com/feed", "http://www.reddit.com/"}) {
    SCOPED_TRACE(url);
    // The address is part of the id, which gives each page its own pooled view.
    auto host = open(std::string("skip") + url, url);
    // There is no event for a style that is not applied, so the page is given time before the
    // count is taken.
    settle(host->webView());
    EXPECT_EQ(styleElements(host->webView()), 0);
  }
  // A skipped page does not even start a query. The root of the forum's host is skipped, while
  // /r/cats/ on the same host is styled in the other tests.
  EXPECT_EQ(cosmeticQueries, 0);
}

TEST_F(AdBlockWebViewTest, AFailedQueryIsNotRememberedAsNothingToHide) {
  server().addPage("/r/cats/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
  failCosmetic = true;
  auto host = open("reddit", "http://www.reddit.com/r/cats/");
  ASSERT_TRUE(runUntil([&] { return cosmeticQueries == 1; }));
  settle(host->webView());
  // The missing entry is what matters: a remembered empty answer would look like a host with
  // nothing to hide and would stop the next load from asking.
  EXPECT_FALSE(styleCache().cachedCosmeticJS("http://www.reddit.com/"));
  EXPECT_EQ(styleElements(host->webView()), 0);

  failCosmetic = false;
  ASSERT_TRUE(loadAndWait(host->webView(), "http://www.reddit.com/r/cats/"));
  ASSERT_TRUE(waitForScript(host->webView(), "getComputedStyle(document.getElementById('ad')).display == 'none'"));
  // One failed query from the first load and one successful query from the second.
  EXPECT_EQ(cosmeticQueries, 2);
}

TEST_F(AdBlockWebViewTest, AStyleIsAppliedOnlyToThePageOfItsHost) {
  server().addPage("/r/cats/", kForumPage, "text/html; charset=utf-8", "www.reddit.com");
  // The same markup under another host, so the forum's style would visibly hide the element if it
  // were run here.
  server().addPage("/elsewhere", kForumPage, "text/html; charset=utf-8", "other.example");
  // Placed without waiting for the style, so that the forum's answer can still be on its way when
  // the view moves on.
  auto host = place(inputs("reddit", "http://www.reddit.com/r/cats/"));
  WebKitWebView* view = host->webView();
  // The answer for the forum arrives when the view already shows another host.
  ASSERT_TRUE(runUntil([&] { return progress.progress.get() == 1.0 && !webkit_web_view_is_loading(view); }));
  ASSERT_TRUE(loadAndWait(view, "http://other.example/elsewhere"));
  // The cached answer proves that the forum's query has finished. Only then can the element still
  // being shown mean that the style was held back.
  ASSERT_TRUE(runUntil([&] { return styleCache().cachedCosmeticJS("http://www.reddit.com/").has_value(); }));
  settle(view);
  EXPECT_EQ(evaluate(view, "getComputedStyle(document.getElementById('ad')).display").string, "block");
}

TEST_F(AdBlockWebViewTest, AFailedLoadRunsNeitherTheAccountRefreshNorTheQuery) {
  int refreshes = 0;
  // Using accounts() here also makes sure that it exists before the load. Its start-up answer may
  // reach the counter, so the queue is emptied and the counter set back to zero before the part
  // that counts.
  platform::Subscription counting = accounts().isGoogleSignedIn.observe([&](const bool&) { ++refreshes; });
  drainMainContext();
  refreshes = 0;
  // Outside the proxy, nothing listens there: the load fails.
  testing::routeThroughProxy(session(), server().origin(), {"127.0.0.1"});
  const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/someone/status/1";
  auto host = place(inputs("x", refused));
  // A failed load also ends at full progress with loading false, so this waits for the end of the
  // load and not for success.
  ASSERT_TRUE(runUntil([&] { return progress.progress.get() == 1.0 && !webkit_web_view_is_loading(host->webView()); }));
  settle(host->webView());
  EXPECT_EQ(cosmeticQueries, 0);
  EXPECT_EQ(refreshes, 0);
  // The address of the failed load is not published.
  EXPECT_EQ(currentURL.get(), "");

  // Counterpart to the zeros above: the same view loads a page that works, and now one refresh and
  // one query follow. Without it the test would also pass if neither were ever started.
  server().addPage("/someone/status/2", kForumPage, "text/html; charset=utf-8", "x.com");
  ASSERT_TRUE(loadAndWait(host->webView(), "http://x.com/someone/status/2"));
  ASSERT_TRUE(runUntil([&] { return refreshes == 1 && cosmeticQueries == 1; }));
}

TEST_F(AdBlockWebViewTest, RedirectorsAreSkippedForTheViewButStayInTheirFrame) {
  server().addPage("/l.php", "<!doctype html><title>redirector</title>", "text/html; charset=utf-8",
                   "l.facebook.com");
  server().addPage("/done", "<!doctype html><title>target</title>", "text/html; charset=utf-8", "target.example");
  server().addPage("/framed",
                   "<!doctype html><title>outer</title><iframe id='f' "
                   "src='http://l.facebook.com/l.php?u=http%3A%2F%2Ftarget.example%2Fdone'></iframe>",
                   "text/html; charset=utf-8", "news.example");
  auto host = open("news", "http://news.example/framed");
  WebKitWebView* view = host->webView();
  // Shows that the frame really asked for the redirector, before the test checks that it went no
  // further.
  ASSERT_TRUE(runUntil([&] { return server().requestCount("l.facebook.com/l.php") == 1; }));
  settle(view);
  EXPECT_EQ(currentURL.get(), "http://news.example/framed");
  EXPECT_EQ(server().requestCount("target.example/done"), 0) << "the frame stays on the redirector";

  // Now the view itself goes there, and it ends on the address taken from the u parameter.
  ASSERT_TRUE(evaluate(view, "location.href = 'http://l.facebook.com/l.php?u=http%3A%2F%2Ftarget.example%2Fdone'; 1").ok);
  ASSERT_TRUE(runUntil([&] { return currentURL.get() == "http://target.example/done"; }));
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  EXPECT_EQ(evaluate(view, "document.title").string, "target");
}

TEST_F(AdBlockWebViewTest, TelephoneAndStoreLinksAreCancelledWebSchemesAreNot) {
  server().addPage("/links",
                   "<!doctype html><title>links</title>"
                   "<a id='tel' href='tel:+15551234'>call</a>"
                   "<a id='store' href='http://apps.apple.com/app/id1'>app</a>"
                   "<a id='play' href='http://play.google.com/store/apps/details?id=x'>play</a>"
                   "<iframe id='data' src='data:text/html,<p>inline</p>'></iframe>"
                   "<iframe id='blank' src='about:blank'></iframe>",
                   "text/html; charset=utf-8", "news.example");
  auto host = open("news", "http://news.example/links");
  WebKitWebView* view = host->webView();
  // The clicks run one after another on the same page, which works only if each earlier click left
  // the page in place.
  for (const char* id : {"tel", "store", "play"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(evaluate(view, std::string("document.getElementById('") + id + "').click(); 1").ok);
    // A cancelled navigation gives no signal to wait for, so the view gets time in which a wrong
    // one would start.
    settle(view);
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), "http://news.example/links");
  }
  // An unchanged address could also belong to a load that had begun and then stopped; the zero
  // counts show that nothing was sent.
  EXPECT_EQ(server().requestCount("apps.apple.com/app/id1"), 0);
  EXPECT_EQ(server().requestCount("play.google.com/store/apps/details"), 0);
  EXPECT_EQ(evaluate(view, "document.getElementById('blank').contentDocument.readyState").string, "complete");
  // The void makes the expression yield undefined, so the page is not replaced by its result. The
  // variable then proves that the script address was let through and ran.
  EXPECT_TRUE(evaluate(view, "location.href = 'javascript:void(window.ran = 2)'; 1").ok);
  EXPECT_TRUE(waitForScript(view, "window.ran == 2"));
}

// With the rule list attached the engine's content blocker stops a
// window.open to a listed host inside the page, where the bootstrap sees it
// come back empty; links with a new target still reach "create".
TEST_F(AdBlockWebViewTest, WithTheRuleListRefusedPopupsAreCountedOnceAndShowNothing) {
  // The list must be attached before the page loads, since this test is about refusals made by the
  // engine and not by the coordinator.
  ASSERT_TRUE(preloadRuleList());
  // The listener is set up before the frame is parsed, so the frame's ready message cannot be
  // missed. The frame in turn adds its own listener before it sends that message, so after the
  // wait below it can be told to open a window.
  server().addPage("/opener",
                   "<!doctype html><title>opener</title>"
                   "<a id='ad-link' target='_blank' href='http://doubleclick.net/link'>ad</a>"
                   "<script>addEventListener('message', function (e) { if (e.data == 'ready') frameReady = true; });"
                   "</script><iframe id='widget' src='http://widgets.example/frame'></iframe>",
                   "text/html; charset=utf-8", "news.example");
  // An embedded frame of another site that opens a window when asked.
  server().addPage("/frame",
                   "<!doctype html><title>widget</title><script>"
                   "addEventListener('message', function () { window.open('http://doubleclick.net/pop'); });"
                   "parent.postMessage('ready', '*');</script>",
                   "text/html; charset=utf-8", "widgets.example");
  server().addPage("/pop", "<!doctype html><title>ad</title>", "text/html; charset=utf-8", "doubleclick.net");
  server().addPage("/link", "<!doctype html><title>ad</title>", "text/html; charset=utf-8", "doubleclick.net");
  server().addPage("/signin", "<!doctype html><title>sign in</title>", "text/html; charset=utf-8", "login.example");
  auto host = open("news", "http://news.example/opener");
  WebKitWebView* view = host->webView();
  ASSERT_TRUE(waitForScript(view, "window.frameReady === true"));

  // In each row, counted is how much blockedCount must grow and opens tells whether a popup must
  // be shown.
  const struct {
    const char* label;
    const char* script;
    int counted;
    bool opens;
  } cases[] = {
      {"window.open", "window.open('http://doubleclick.net/pop')", 1, false},
      {"upper-case host, no opener", "window.open('http://DoubleClick.net/pop', '_blank', 'noopener')", 1, false},
      {"address object", "window.open({toString: function () { return 'http://doubleclick.net/pop'; }})", 1, false},
      {"from an embedded frame", "document.getElementById('widget').contentWindow.postMessage('open', '*')", 1, false},
      {"link with a new target", "document.getElementById('ad-link').click()", 1, false},
      // Empty in the page too, but opened: a page cannot count an allowed host.
      {"allowed host, no opener", "window.open('http://login.example/signin', '_blank', 'noopener')", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The counter runs on through all rows, so each row is measured from where it starts.
    const int before = blockedCount.get();
    ASSERT_TRUE(evaluate(view, std::string(c.script) + "; 1").ok);
    // Waits for the first count; the comparison after settling then catches a second one. Both the
    // page and the coordinator can notice a refused popup, but it must be counted once.
    if (c.counted) ASSERT_TRUE(runUntil([&] { return blockedCount.get() == before + c.counted; }));
    // The permitted row has no count to wait for, so it waits for the popup instead.
    if (c.opens) ASSERT_TRUE(runUntil([&] { return activePopup.get() != nullptr; }));
    settle(view);
    EXPECT_EQ(blockedCount.get(), before + c.counted);
    EXPECT_EQ(activePopup.get() != nullptr, c.opens);
    activePopup.set(nullptr);  // the screen dismissed it
  }

  // An allowed window is the popup; its own refused windows count for its
  // opener; closing it clears it.
  ASSERT_TRUE(evaluate(view, "window.w = window.open('http://login.example/signin'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() != nullptr; }));
  WebKitWebView* popup = activePopup.get()->webView.get();
  // The popup needs its real page before it opens a window of its own; a script run earlier could
  // meet the initial empty document.
  ASSERT_TRUE(waitForScript(popup, "document.title == 'sign in'"));
  const int before = blockedCount.get();
  ASSERT_TRUE(evaluate(popup, "window.open('http://doubleclick.net/pop'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return blockedCount.get() == before + 1; }));
  // The handle kept in window.w lets the opener close the popup, the counterpart to a page that
  // closes itself.
  ASSERT_TRUE(evaluate(view, "window.w.close(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() == nullptr; }));
  settle(view);
  // Closing the popup adds nothing to the one refusal counted above.
  EXPECT_EQ(blockedCount.get(), before + 1);
  // Covers the rows and the popup's own attempt together: every refused window was stopped before
  // a request went out.
  EXPECT_EQ(server().requestCount("doubleclick.net/pop"), 0);
  EXPECT_EQ(server().requestCount("doubleclick.net/link"), 0);
}

// Without the rule list (before it is compiled, or when it could not be),
// the coordinator's own check refuses and counts the popup.
TEST_F(AdBlockWebViewTest, PopupsToBlockedHostsAreCountedAllowedOnesShownAndClosed) {
  // Set before the view is made, because making a view starts loading the list.
  failConversion = true;  // no rule list in this test
  server().addPage("/opener", "<!doctype html><title>opener</title>", "text/html; charset=utf-8", "news.example");
  server().addPage("/pop", "<!doctype html><title>ad</title>", "text/html; charset=utf-8", "doubleclick.net");
  server().addPage("/signin", "<!doctype html><title>sign in</title>", "text/html; charset=utf-8", "login.example");
  auto host = open("news", "http://news.example/opener");
  WebKitWebView* view = host->webView();

  // The script ends in 1 because window.open yields a window object or null, neither of which the
  // test needs back.
  ASSERT_TRUE(evaluate(view, "window.open('http://doubleclick.net/pop'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return blockedCount.get() == 1; }));
  // Leaves time for a second count or a late popup before the exact checks.
  settle(view);
  EXPECT_EQ(blockedCount.get(), 1);
  EXPECT_FALSE(activePopup.get());
  EXPECT_EQ(server().requestCount("doubleclick.net/pop"), 0);

  ASSERT_TRUE(evaluate(view, "window.w = window.open('http://login.example/signin'); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() != nullptr; }));
  // Keeps the item itself, so its view can be used below without reading activePopup each time.
  PopupWebViewItemPtr popup = activePopup.get();
  EXPECT_FALSE(popup->id.empty());
  ASSERT_TRUE(runUntil([&] { return server().requestCount("login.example/signin") == 1; }));
  ASSERT_TRUE(testing::waitForLoadFinished(popup->webView.get()));
  settle(popup->webView.get());
  // The popup's own loads leave the opener's address and progress alone.
  EXPECT_EQ(currentURL.get(), "http://news.example/opener");
  // Stays at the opener's finished value although the popup has just gone through a load.
  EXPECT_EQ(progress.progress.get(), 1.0);
  EXPECT_EQ(evaluate(popup->webView.get(), "document.title").string, "sign in");

  ASSERT_TRUE(evaluate(view, "window.w.close(); 1").ok);
  ASSERT_TRUE(runUntil([&] { return activePopup.get() == nullptr; }));
  EXPECT_EQ(blockedCount.get(), 1);
}

TEST_F(AdBlockWebViewTest, CrashedPagesReloadAtMostOnceInTwoSeconds) {
  server().addPage("/page", "<!doctype html><title>page</title>", "text/html; charset=utf-8", "news.example");
  // gap is the time between two crashes, and reloads is how many of the two are answered with a
  // reload.
  struct Case {
    std::chrono::milliseconds gap;
    int reloads;
  };
  // The first crash is reloaded in both cases. After 1000 ms the second falls inside the two
  // seconds, giving before + 1 + 1 requests; after 3000 ms it is outside, giving before + 1 + 2.
  for (const Case& c : {Case{1000ms, 1}, Case{3000ms, 2}}) {
    SCOPED_TRACE(c.gap.count());
    // A separate id gives each case its own view, so the crash time of one case cannot affect the
    // next.
    const std::string id = "news" + std::to_string(c.gap.count());
    int before = server().requestCount("news.example/page");
    auto host = open(id, "http://news.example/page");
    WebKitWebView* view = host->webView();
    // Fixes the starting point: opening the page cost exactly one request.
    ASSERT_EQ(server().requestCount("news.example/page"), before + 1);
    webkit_web_view_terminate_web_process(view);
    ASSERT_TRUE(runUntil([&] { return server().requestCount("news.example/page") == before + 2; }));
    ASSERT_TRUE(testing::waitForLoadFinished(view));
    // Moves the fixture's clock instead of sleeping, so the gap does not depend on how fast the
    // test runs.
    clock += c.gap;
    webkit_web_view_terminate_web_process(view);
    // A reload may take its time on a loaded machine; one too many must not
    // come within a while either.
    const int expected = before + 1 + c.reloads;
    EXPECT_TRUE(runUntil([&] { return server().requestCount("news.example/page") >= expected; }));
    // The result is ignored on purpose, since running out of time is the good outcome. In the 1000
    // ms case the wait above is satisfied at once, and this is the one that gives a surplus reload
    // time to show up.
    runUntil([&] { return server().requestCount("news.example/page") > expected; }, 1500ms);
    EXPECT_EQ(server().requestCount("news.example/page"), expected);
    pool().remove(id);
  }
}

TEST_F(AdBlockWebViewTest, PagePanelsAreDialogsNamingThePagesHost) {
  server().addPage("/ask", "<!doctype html><title>ask</title><p>A page that asks</p>", "text/html; charset=utf-8",
                   "shop.example");
  auto host = open("shop", "http://shop.example/ask");
  WebKitWebView* view = host->webView();
  // Gives the dialog a fixed space, so the snapshot has a steady layout.
  gtk_window_set_default_size(window().window(), 800, 600);

  std::optional<platform::ScriptResult> answer;
  // Started without waiting, because confirm() holds the script until the dialog is answered, and
  // the test has to answer it from this same thread.
  platform::runPageScript(view, "confirm('Leave the basket?')", [&](const platform::ScriptResult& r) { answer = r; });
  ASSERT_TRUE(runUntil([] { return shownDialog() != nullptr; }));
  AdwMessageDialog* dialog = shownDialog();
  EXPECT_STREQ(adw_message_dialog_get_heading(dialog), "shop.example");
  EXPECT_STREQ(adw_message_dialog_get_body(dialog), "Leave the basket?");
  // The condition never holds, so this simply runs the main loop for 300 ms and lets the dialog
  // finish appearing before the snapshot.
  runUntil([] { return false; }, 300ms);
  testing::snapshotWidget(GTK_WIDGET(dialog), testing::screenshotPath("page_panel_confirm.png"));
  adw_message_dialog_response(dialog, kPanelOk);
  ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->json, "true");
  // The next shownDialog() could otherwise return the dialog that is still closing.
  ASSERT_TRUE(runUntil([] { return shownDialog() == nullptr; }));

  // The callback writes into this same variable, so an old answer would end the next wait too
  // early.
  answer.reset();
  platform::runPageScript(view, "prompt('Your name?', 'Ann')", [&](const platform::ScriptResult& r) { answer = r; });
  ASSERT_TRUE(runUntil([] { return shownDialog() != nullptr; }));
  EXPECT_STREQ(adw_message_dialog_get_heading(shownDialog()), "shop.example");
  adw_message_dialog_response(shownDialog(), kPanelCancel);
  ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
  // Cancelling a prompt gives null, which a page can tell from an empty text that was confirmed.
  EXPECT_EQ(answer->json, "null");
  ASSERT_TRUE(runUntil([] { return shownDialog() == nullptr; }));
  answer.reset();
  platform::runPageScript(view, "prompt('Your name?', 'Ann')", [&](const platform::ScriptResult& r) { answer = r; });
  ASSERT_TRUE(runUntil([] { return shownDialog() != nullptr; }));
  adw_message_dialog_response(shownDialog(), kPanelOk);
  ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
  // Nothing was typed, so OK returns the default text the page passed in.
  EXPECT_EQ(answer->string, "Ann");
}

TEST_F(AdBlockWebViewTest, CameraAndMicrophoneAreAskedNamingThePagesHost) {
  server().addPage("/room", "<!doctype html><title>room</title>", "text/html; charset=utf-8", "meet.example");
  // Capture needs a secure page; the fixture host stands in for one.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(session().context()), "http");
  auto host = open("meet", "http://meet.example/room");
  WebKitWebView* view = host->webView();
  webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
  ASSERT_TRUE(loadAndWait(view, "http://meet.example/room"));
  // Checked first because, without this interface, the script below would throw and leave no
  // outcome to wait for.
  ASSERT_EQ(evaluate(view, "!!(navigator.mediaDevices && navigator.mediaDevices.getUserMedia)").json, "true");
  // The outcome is cleared first, so the second case cannot pass on the first one's result. Both
  // endings of the promise are recorded, and the tracks are stopped to end the capture. The final
  // 1 lets evaluate return while the question is still open.
  const std::string ask =
      "window.outcome = ''; navigator.mediaDevices.getUserMedia({audio: true, video: true})"
      ".then(function(s){ window.outcome = 'granted'; s.getTracks().forEach(function(t){ t.stop(); }); },"
      " function(e){ window.outcome = e.name; }); 1";
  struct Case {
    const char* response;
    const char* outcome;
  };
  // Denying comes first, and the dialog must appear again for the second request on the same page,
  // so a refusal is not remembered there.
  for (const Case& c : {Case{kPermissionDeny, "NotAllowedError"}, Case{kPermissionAllow, "granted"}}) {
    SCOPED_TRACE(c.response);
    ASSERT_TRUE(evaluate(view, ask).ok);
    ASSERT_TRUE(runUntil([] { return shownDialog() != nullptr; }));
    EXPECT_STREQ(adw_message_dialog_get_heading(shownDialog()),
                 "Allow meet.example to use your camera and microphone?");
    adw_message_dialog_response(shownDialog(), c.response);
    ASSERT_TRUE(waitForScript(view, std::string("window.outcome == '") + c.outcome + "'"));
    ASSERT_TRUE(runUntil([] { return shownDialog() == nullptr; }));
  }
}

TEST_F(AdBlockWebViewTest, APanelWithoutAWindowIsAnsweredAsDismissed) {
  server().addPage("/ask", "<!doctype html><title>ask</title>", "text/html; charset=utf-8", "shop.example");
  // Made but never placed in a window.
  auto coordinator = inputs("shop", "http://shop.example/ask").makeCoordinator(context());
  // Made directly instead of through place(), so the view has no window that a dialog could belong
  // to.
  WebKitWebView* view = inputs("shop", "http://shop.example/ask").makeUIView(*coordinator);
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  ASSERT_TRUE(runUntil([&] { return webkit_web_view_get_uri(view) != nullptr && !webkit_web_view_is_loading(view); }));
  // Unlike in the dialog test, evaluate can wait here: the panel is answered without a user, so
  // the script is not held up. The answers match those of a cancelled dialog, false for confirm
  // and null for prompt.
  EXPECT_EQ(evaluate(view, "confirm('Sure?')").json, "false");
  EXPECT_EQ(evaluate(view, "prompt('Name?', 'x')").json, "null");
  EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(AdBlockWebViewTest, PooledViewsAreReboundAndLoadOnlyWhatIsAsked) {
  server().addPage("/a", "<!doctype html><title>a</title>", "text/html; charset=utf-8", "news.example");
  server().addPage("/b", "<!doctype html><title>b</title>", "text/html; charset=utf-8", "news.example");
  auto first = open("news", "http://news.example/a");
  WebKitWebView* view = first->webView();
  first.reset();  // the screen went away; the view stays pooled
  EXPECT_EQ(pool().webView("news"), view);
  // A GTK widget has one parent at a time, so the view must be free of the old screen before
  // another can take it in.
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view)), nullptr);

  // Taken again with the address it shows: nothing loads.
  int requests = server().requestCount("news.example/a");
  AdBlockWebView again = inputs("news", "http://news.example/a");
  // Asks for exactly the address the pooled view already shows, which must not count as a new
  // request.
  again.requestedURL = platform::Url::parseLenient("http://news.example/a");
  auto second = place(again);
  EXPECT_EQ(second->webView(), view);
  settle(view);
  EXPECT_EQ(server().requestCount("news.example/a"), requests);

  // Edge-triggered inputs: a changed nonce acts once.
  AdBlockWebView next = again;
  next.requestedURL = platform::Url::parseLenient("http://news.example/b");
  next.urlRequestNonce = 1;
  second->update(next);
  ASSERT_TRUE(runUntil([&] { return currentURL.get() == "http://news.example/b"; }));
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  second->update(next);  // same nonce: nothing
  // The request nonce stays at 1 while this one changes. If the old request acted again, the view
  // would remain on /b instead of returning to /a.
  next.goBackNonce = 1;
  second->update(next);
  ASSERT_TRUE(runUntil([&] { return currentURL.get() == "http://news.example/a"; }));
  // Desktop mode: the user agent, then a reload.
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  next.isDesktopMode = true;
  // Counted after going back has finished, since that step may or may not have reached the server.
  // The one further request is then the reload.
  int reloads = server().requestCount("news.example/a");
  second->update(next);
  ASSERT_TRUE(runUntil([&] { return server().requestCount("news.example/a") == reloads + 1; }));
  ASSERT_TRUE(testing::waitForLoadFinished(view));
  // Read from the reloaded page, so the user agent was in place before the reload began.
  EXPECT_EQ(evaluate(view, "navigator.userAgent").string, std::string(kDesktopUserAgent));
}

}  // namespace
}  // namespace tirn::runtime
