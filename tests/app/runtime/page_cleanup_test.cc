// The bootstrap script's advertising cleanup on fixture pages shaped like
// the sites it touches: banners and open-the-app prompts, sponsored posts,
// advertising fields in site data, advertising and beacon requests, and
// video advertisements on the player.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/app/runtime/page_bridge_support.h"

namespace tirn::runtime {
namespace {

using testing::evaluate;
using testing::sitePage;
using testing::waitForScript;

// Helpers that read page state back into the test. They differ in what is compared: json gives the
// result's exact text, value gives a parsed value whose member order does not matter, await does
// the same for a promise, and hidden reports computed visibility for a list of ids.
class PageCleanupTest : public testing::PageBridgeTest {
 protected:
  // Strings keep their JSON quotes in this text, which is why expectations are written like "none"
  // with the quotes inside a raw literal.
  std::string json(WebKitWebView* view, const std::string& expression) { return evaluate(view, expression).json; }
  nlohmann::json value(WebKitWebView* view, const std::string& expression) {
    // With exceptions off, text that does not parse becomes a discarded value, so the comparison
    // in the test fails instead of the parse throwing.
    return nlohmann::json::parse(evaluate(view, expression).json, nullptr, false);
  }
  // Runs `promiseExpression` in the page and waits for what it resolves to.
  nlohmann::json await(WebKitWebView* view, const std::string& promiseExpression) {
    // The outcome is parked in window globals because the script's own answer does not carry it. A
    // rejection is stored as an 'error: ...' string, so the wait still ends and the failed
    // comparison shows the reason. The globals are shared by the page, so one await must finish
    // before the next starts.
    evaluate(view, "window.__done = false; Promise.resolve(" + promiseExpression +
                       ").then(function (v) { window.__result = JSON.stringify(v); window.__done = true; },"
                       " function (e) { window.__result = JSON.stringify('error: ' + e); window.__done = true; });"
                       " true");
    EXPECT_TRUE(waitForScript(view, "window.__done"));
    // The stored result is JSON text. Parsing it in the page makes evaluate return the value
    // itself and not a quoted string.
    return nlohmann::json::parse(evaluate(view, "JSON.parse(window.__result)").json, nullptr, false);
  }
  // Which of the elements with these ids are hidden (inline or by style).
  nlohmann::json hidden(WebKitWebView* view, const std::vector<std::string>& ids) {
    std::string list;
    // Builds a script array: the ids a and b become ['a','b']. The ids are not escaped, so they
    // must not contain a quote.
    for (const auto& id : ids) list += (list.empty() ? "'" : ",'") + id + "'";
    // An absent element yields 'missing', which equals neither true nor false, so a wrong id fails
    // whichever way the test expects. The element's own display value is read: a child of a hidden
    // parent does not count as hidden by that alone.
    return value(view, "[" + list + "].map(function (id) { var e = document.getElementById(id);"
                       " return !e ? 'missing' : getComputedStyle(e).display === 'none'; })");
  }
};

// Two mechanisms are told apart here: the sweep, which writes inline styles on the elements it
// finds, and the hiding style, which shows up in computed values. Nothing is awaited after the
// load, so both must have done their work by the time openPage returns.
TEST_F(PageCleanupTest, VideoPlatformBannersAndPromptsGo) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/watch?v=fixture01");
  EXPECT_EQ(json(view.get(), "!!document.querySelector('meta[name=\"apple-itunes-app\"]')"), "false");
  // The prompt and its banner, store links, promoted cards and display ads.
  EXPECT_EQ(hidden(view.get(), {"mealbar-open", "mealbar", "store-link", "itms-link", "promoted", "div-gpt-ad-1234"}),
            nlohmann::json::parse("[true,true,true,true,true,true]"));
  // An inline priority can only come from a write to the element itself, so this shows the sweep
  // reached it. Being important, it also outranks ordinary display rules of the page.
  EXPECT_EQ(json(view.get(), "document.getElementById('mealbar-open').style.getPropertyPriority('display')"),
            R"("important")");
  // An ordinary link stays; the prompt inside a dialog is left alone by the
  // sweep (the hiding style takes its banner all the same).
  EXPECT_EQ(hidden(view.get(), {"plain-link"}), nlohmann::json::parse("[false]"));
  // This reads the inline value on purpose. Empty means the sweep did not touch the element, which
  // a computed value could not tell.
  EXPECT_EQ(json(view.get(), "document.getElementById('dialog-open').style.display"), R"("")");
  EXPECT_EQ(json(view.get(), "getComputedStyle(document.querySelector('.mobile-topbar-header-open-app-button'))"
                             ".display"),
            R"("none")");
}

// Advertising fields have to go whichever way the page obtains its data: initial globals, a later
// assignment, fetch, JSON.parse or XMLHttpRequest. Each route is compared with the data that
// should survive, so removing too much fails as well as removing too little.
TEST_F(PageCleanupTest, VideoPlatformDataLosesAdvertising) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  server().addPage("/youtubei/v1/player", sitePage("youtube/player_response.json"), "application/json",
                   "m.youtube.com");
  server().addPage("/youtubei/v1/next", sitePage("youtube/next_response.json"), "application/json",
                   "m.youtube.com");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/watch?v=fixture01");

  // Initial data, as the page's own script saw it and as assigned later.
  EXPECT_EQ(json(view.get(), "__pageSawPlayerAds"), "false");
  // The surviving keep entry shows that cleaning works inside messageRenderers and does not drop
  // the whole object.
  EXPECT_EQ(value(view.get(), "ytInitialPlayerResponse"),
            nlohmann::json::parse(R"({"videoDetails":{"videoId":"fixture01","title":"Fixture video"},)"
                                  R"("auxiliaryUi":{"messageRenderers":{"keep":{"text":"stays"}}}})"));
  EXPECT_EQ(value(view.get(), "ytInitialData"), nlohmann::json::parse(R"({"contents":{"items":[{"title":"kept"}]}})"));
  // Assigning after the load must pass through the same cleaning. Of adSlots, playerAds and x only
  // x is left; playerAds goes although its list is empty, so the key decides and not its content.
  EXPECT_EQ(value(view.get(), "ytInitialPlayerResponse = {adSlots: [1], playerAds: [], x: 1}; ytInitialPlayerResponse"),
            nlohmann::json::parse(R"({"x":1})"));

  // What both fetch reads must give. Neutral parts stay even when they hold nothing, such as the
  // empty serviceTrackingParams list.
  const nlohmann::json strippedPlayer = nlohmann::json::parse(
      R"({"responseContext":{"serviceTrackingParams":[]},"playabilityStatus":{"status":"OK"},)"
      R"("streamingData":{"formats":[{"itag":18}]},"videoDetails":{"videoId":"fixture01","title":"Fixture video"}})");
  // fetch, read as JSON and as text.
  EXPECT_EQ(await(view.get(), "fetch('/youtubei/v1/player?key=k', {method: 'POST'}).then(function (r) { return r.json(); })"),
            strippedPlayer);
  EXPECT_EQ(await(view.get(), "fetch('/youtubei/v1/player').then(function (r) { return r.text(); })"
                              ".then(function (t) { return JSON.parse(t); })"),
            strippedPlayer);
  // The page's own parser.
  EXPECT_EQ(value(view.get(), "JSON.parse('{\"adPlacements\":[1],\"a\":{\"playerAds\":2,\"b\":3}}')"),
            nlohmann::json::parse(R"({"a":{"b":3}})"));

  // XMLHttpRequest, with the player response nested as text.
  nlohmann::json next = await(view.get(),
      "new Promise(function (resolve) {"
      "  var x = new XMLHttpRequest(); x.open('POST', '/youtubei/v1/next?prettyPrint=false');"
      "  x.onreadystatechange = function () {"
      "    if (x.readyState === 4) resolve({text: x.responseText, same: x.response === x.responseText});"
      "  };"
      "  x.send('{}');"
      "})");
  // Both properties have to show the cleaned text. If only one were replaced, a page reading the
  // other would still get the advertising fields.
  EXPECT_EQ(next["same"], true);
  nlohmann::json body = nlohmann::json::parse(next["text"].get<std::string>(), nullptr, false);
  EXPECT_FALSE(body["playerResponse"].contains("adPlacements"));
  EXPECT_EQ(body["onResponseReceivedEndpoints"], nlohmann::json::parse(R"([{"keep":true}])"));
  // The real content of the response has to come through the cleaning.
  EXPECT_TRUE(body["contents"].contains("singleColumnWatchNextResults"));
  // This member holds JSON as text inside JSON. It must be cleaned within and written back as a
  // string; get would throw if it came back as an object.
  EXPECT_EQ(nlohmann::json::parse(body["player_response"].get<std::string>()),
            nlohmann::json::parse(R"({"videoDetails":{"videoId":"fixture01"}})"));
}

// Requests for advertising and statistics must look successful to the page while the server sees
// none of them. The first half checks the answers the page gets, and the request counts at the end
// check that they did not come from the network.
TEST_F(PageCleanupTest, VideoPlatformAdRequestsAreAnsweredLocally) {
  serveSite("m.youtube.com", "/watch", "youtube/watch.html");
  server().addPage("/youtubei/v1/player", sitePage("youtube/player_response.json"), "application/json",
                   "m.youtube.com");
  const char* adPaths[] = {"/api/stats/ads", "/pagead/conversion", "/ptracking", "/youtubei/v1/log_event",
                           "/youtubei/v1/player/ad_break"};
  // The server can answer these paths, with a body that differs from the local one. A request that
  // slipped through would therefore show up as {"reached":"network"} and not as a plain load
  // error.
  for (const char* path : adPaths) server().addPage(path, R"({"reached":"network"})", "application/json");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/watch?v=fixture01");

  EXPECT_EQ(await(view.get(), "fetch('/api/stats/ads?ver=2').then(function (r) {"
                              " return r.text().then(function (t) {"
                              " return [r.status, r.headers.get('content-type'), t]; }); })"),
            nlohmann::json::parse(R"([200,"application/json","{}"])"));
  // This path starts with the ordinary player path, so the two must be told apart by more than
  // that prefix. It also passes a Request object, where the address has to be read from the object
  // and not from a string.
  EXPECT_EQ(await(view.get(), "fetch(new Request('/youtubei/v1/player/ad_break?x=1')).then(function (r) {"
                              " return r.json(); })"),
            nlohmann::json::object());
  // An address on another host has to be matched too, and its status must be readable by the page.
  EXPECT_EQ(await(view.get(), "fetch('http://googleads.g.doubleclick.net/pagead/id').then(function (r) {"
                              " return r.status; })"),
            200);
  // The recorded order is the point. The readiness handler is attached after open, so state 1 is
  // not seen. The entry 'sent' precedes 'ready4', which means the local answer arrives after send
  // has returned, as a page expects of an asynchronous request. States 2 and 3 are not announced,
  // and load fires last with the state still 4.
  EXPECT_EQ(await(view.get(),
                  "new Promise(function (resolve) {"
                  "  var x = new XMLHttpRequest(); var seen = [];"
                  "  x.open('GET', '/pagead/conversion?label=1');"
                  "  x.onreadystatechange = function () { seen.push('ready' + x.readyState); };"
                  "  x.addEventListener('load', function () {"
                  "    resolve([seen, x.status, x.responseText, x.readyState]); });"
                  "  x.send();"
                  "  seen.push('sent');"
                  "})"),
            nlohmann::json::parse(R"([["sent","ready4"],200,"{}",4])"));
  // The same request object opened again for ordinary data reports the
  // real answer, not the local one.
  EXPECT_EQ(await(view.get(),
                  "new Promise(function (resolve) {"
                  "  var x = new XMLHttpRequest();"
                  "  x.open('GET', '/pagead/conversion?label=2');"
                  "  x.onload = function () {"
                  "    x.onload = function () { resolve([x.status, JSON.parse(x.responseText).playabilityStatus]); };"
                  "    x.open('GET', '/youtubei/v1/player'); x.send();"
                  "  };"
                  "  x.send();"
                  "})"),
            nlohmann::json::parse(R"([200,{"status":"OK"}])"));
  // True is what sendBeacon gives for a queued beacon, so the page has no cause to try another
  // way. Both relative and absolute addresses are covered.
  EXPECT_EQ(json(view.get(), "[navigator.sendBeacon('/ptracking?cpn=1', 'x'),"
                             " navigator.sendBeacon('/youtubei/v1/log_event', 'x'),"
                             " navigator.sendBeacon('http://www.googleadservices.com/pagead/conversion/1', 'x')]"),
            "[true,true,true]");
  // An ordinary data request still reaches the network.
  EXPECT_EQ(await(view.get(), "fetch('/youtubei/v1/player').then(function (r) { return r.status; })"), 200);
  for (const char* path : adPaths) {
    SCOPED_TRACE(path);
    // The counter's key is the host followed by the path, without the query the page added.
    EXPECT_EQ(server().requestCount(std::string("m.youtube.com") + path), 0);
  }
  EXPECT_EQ(server().requestCount("googleads.g.doubleclick.net/pagead/id"), 0);
  EXPECT_EQ(server().requestCount("www.googleadservices.com/pagead/conversion/1"), 0);
  // The two are the reopened XMLHttpRequest and the plain fetch just above. The ad_break request
  // has a path of its own and was answered locally.
  EXPECT_EQ(server().requestCount("m.youtube.com/youtubei/v1/player"), 2);
}

// Walks the player through an advertisement and back. The ad-showing class on the player marks the
// advertisement and a 15-second tone stands in for its video; removing the class stands for the
// return of the main video. The steps depend on each other, so those the later ones need are
// asserted fatally.
TEST_F(PageCleanupTest, VideoAdvertisementIsSkipped) {
  serveSite("m.youtube.com", "/watch", "youtube/player_api.html");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/watch?v=ad");
  // The page's own navigation event runs the first check, which starts
  // watching the player and its video.
  evaluate(view.get(), "video = document.getElementById('main-video'); player = document.getElementById('movie_player');"
                       "dispatchEvent(new Event('yt-navigate-finish'));"
                       "video.src = '/media/ad15.wav'; video.load();");
  // State 1 means the metadata is loaded, so the duration is known before the advertisement
  // begins.
  ASSERT_TRUE(waitForScript(view.get(), "video.readyState >= 1"));
  // Fixes the starting state that must be restored at the end; without it, the later false and 1
  // would prove little.
  EXPECT_EQ(json(view.get(), "[video.muted, video.playbackRate]"), "[false,1]") << "no advertisement yet";

  evaluate(view.get(), "player.classList.add('ad-showing'); video.play()");
  // The media backend reports its own mute state around a seek, and the
  // checks that follow set it again, so the state is awaited.
  ASSERT_TRUE(waitForScript(view.get(), "(video.currentTime > 14.8 || video.ended) && video.muted"));
  // The duration is rounded because the engine need not report exactly 15 for the generated file.
  EXPECT_EQ(json(view.get(), "[video.muted, video.playbackRate, Math.round(video.duration)]"), "[true,16,15]");
  // The mark joins the resolved source address and the rounded duration with a bar. The page set a
  // relative source, but the mark holds the full address. Building the expectation through dump
  // adds the quotes that json returns.
  EXPECT_EQ(json(view.get(), "video.__tirnLastSkippedAd"),
            nlohmann::json(std::string("http://m.youtube.com/media/ad15.wav|15")).dump());

  // The main video comes back: sound and rate as before.
  evaluate(view.get(), "player.classList.remove('ad-showing')");
  // The class change is noticed asynchronously, so the return of the sound is awaited before the
  // rest is read.
  ASSERT_TRUE(waitForScript(view.get(), "!video.muted"));
  // Besides sound and rate, the mark is emptied, so nothing of the finished advertisement stays on
  // the video element.
  EXPECT_EQ(json(view.get(), "[video.muted, video.playbackRate, video.__tirnLastSkippedAd]"), R"([false,1,""])");

  // A skip button is pressed as soon as the check sees it.
  evaluate(view.get(), "window.__skips = 0; var b = document.createElement('button');"
                       "b.className = 'ytp-ad-skip-button-modern'; b.onclick = function () { __skips++; };"
                       "player.appendChild(b)");
  // At least one press, not exactly one: the button stays in place after a click, so a later check
  // may press it again. The ad-showing class is already gone by now, so the press does not depend
  // on it.
  EXPECT_TRUE(waitForScript(view.get(), "__skips >= 1"));
}

// Follows the bar through its life on one page: built on load, wired to the page's own controls,
// hidden behind the comments panel, and removed when the address is no longer a short.
TEST_F(PageCleanupTest, ShortsGetTheQuickBar) {
  // The id contains an underscore and a hyphen, so whatever recognizes a short's address must
  // accept both characters.
  serveSite("m.youtube.com", "/shorts/abc_-9", "youtube/shorts.html");
  platform::WebViewPtr view = openPage("youtube", "http://m.youtube.com/shorts/abc_-9");
  EXPECT_EQ(json(view.get(), "document.body.getAttribute('data-tavix-shorts')"), R"("1")");
  // A node list has no map of its own, hence the borrowed one. The pairs come in document order,
  // so this also fixes the order of the buttons.
  EXPECT_EQ(value(view.get(), "Array.prototype.map.call("
                              "document.querySelectorAll('#__tirn_shorts_bar__ button'), function (b) {"
                              " return [b.id, b.textContent]; })"),
            nlohmann::json::parse(R"([["__tirn_sh_back__","← Back"],["__tirn_sh_subs__","Subs"],)"
                                  R"(["__tirn_sh_save__","🔖 Save"],["__tirn_sh_remix__","🎵 Remix"],)"
                                  R"(["__tirn_sh_mute__","🔊"],["__tirn_sh_search__","🔍"]])"));
  // No minimize on a short, and the save button uses the page's own.
  EXPECT_EQ(json(view.get(), "!!document.getElementById('__tirn_mini_btn__')"), "false");
  // The counter sits on the page's button while the click goes to the bar's. A count of 1 shows
  // the click was passed on, and once only.
  evaluate(view.get(), "window.__saved = 0; document.getElementById('page-save').onclick = function () { __saved++; };"
                       "document.getElementById('__tirn_sh_save__').click()");
  EXPECT_EQ(json(view.get(), "__saved"), "1");

  evaluate(view.get(), "document.getElementById('__tirn_sh_mute__').click()");
  // One press turns the muted video's sound on, and the label shows the speaker that goes with
  // sound.
  EXPECT_EQ(json(view.get(), "[document.querySelector('video').muted,"
                             " document.getElementById('__tirn_sh_mute__').textContent]"),
            R"([false,"🔊"])") << "the fixture's video starts muted";
  // The second press shows that the button toggles and that the label follows the video's state.
  evaluate(view.get(), "document.getElementById('__tirn_sh_mute__').click()");
  EXPECT_EQ(json(view.get(), "[document.querySelector('video').muted,"
                             " document.getElementById('__tirn_sh_mute__').textContent]"),
            R"([true,"🔇"])");

  // The comments panel hides the bar; closing it shows the bar again.
  const std::string check = "; dispatchEvent(new Event('yt-navigate-finish'))";
  const std::string bar = "document.getElementById('__tirn_shorts_bar__')";
  // The appended navigation event makes the bootstrap look at the panel again. dispatchEvent calls
  // its listeners before it returns, so the style can be read right after the script without
  // waiting.
  evaluate(view.get(), "document.getElementById('comments').setAttribute('visibility',"
                       " 'ENGAGEMENT_PANEL_VISIBILITY_EXPANDED')" + check);
  EXPECT_EQ(json(view.get(), bar + ".style.display"), R"("none")");
  evaluate(view.get(), "document.getElementById('comments').setAttribute('visibility',"
                       " 'ENGAGEMENT_PANEL_VISIBILITY_HIDDEN')" + check);
  // Shown again means flex and not an empty value: the bar's layout is set inline and has to be
  // put back.
  EXPECT_EQ(json(view.get(), bar + ".style.display"), R"("flex")");

  // Leaving the short removes it.
  evaluate(view.get(), "history.pushState({}, '', '/watch?v=abc_-9')" + check);
  // pushState changes the address without loading a page, so the bar has to be taken down by the
  // check itself. The video id is unchanged, so the path alone makes the difference. The body
  // attribute must go with the bar.
  EXPECT_EQ(json(view.get(), "[!!" + bar + ", document.body.hasAttribute('data-tavix-shorts')]"), "[false,false]");
}

TEST_F(PageCleanupTest, InstagramSponsoredPostsDisappear) {
  serveSite("www.instagram.com", "/", "instagram/feed.html");
  platform::WebViewPtr view = openPage("instagram", "http://www.instagram.com/");
  EXPECT_EQ(hidden(view.get(), {"post-sponsored", "post-about", "post-suggested", "reel-ad", "ig-store"}),
            nlohmann::json::parse("[true,true,true,true,true]"));
  // The counterpart to the list above: ordinary posts must survive the same sweep.
  EXPECT_EQ(hidden(view.get(), {"post-friend", "post-caption-mentions"}), nlohmann::json::parse("[false,false]"));
  // Kept posts carry the mark as well as hidden ones. The mark is what spares a post a second
  // look, which the end of this test relies on.
  EXPECT_EQ(json(view.get(), "document.querySelectorAll('article:not([data-tirn-chk=\"1\"])').length"), "0");
  EXPECT_EQ(json(view.get(), "!!document.querySelector('meta[name=\"apple-itunes-app\"]')"), "false");

  // A post already examined is not examined again; a new one is.
  evaluate(view.get(), "var d = document.createElement('div'); d.textContent = 'Suggested for you';"
                       "document.getElementById('post-friend').appendChild(d);"
                       "var a = document.createElement('article'); a.id = 'post-new';"
                       "a.innerHTML = '<header><div>Suggested for you</div></header>';"
                       "document.querySelector('.feed').appendChild(a)");
  // No navigation event is sent here, so the new article has to be noticed from the change to the
  // document alone.
  ASSERT_TRUE(waitForScript(view.get(), "getComputedStyle(document.getElementById('post-new')).display == 'none'"));
  // This post now contains the same label that hid the new one, and stays visible because it is
  // already marked. Checking it after the new post has gone matters: by then a sweep is known to
  // have run since the text was added.
  EXPECT_EQ(hidden(view.get(), {"post-friend"}), nlohmann::json::parse("[false]"));
}

TEST_F(PageCleanupTest, FacebookAndXSponsoredPostsDisappear) {
  serveSite("m.facebook.com", "/", "facebook/feed.html");
  platform::WebViewPtr facebook = openPage("facebook", "http://m.facebook.com/");
  // The two false entries guard against matching too widely: fb-label-with-time must stay visible
  // beside the ordinary post.
  EXPECT_EQ(hidden(facebook.get(), {"fb-sponsored", "fb-preview", "fb-friend", "fb-label-with-time"}),
            nlohmann::json::parse("[true,true,false,false]"));

  serveSite("x.com", "/home", "x/home.html");
  // The view is given the platform id twitter although the host is x.com; both views live in the
  // same test, each with its own id.
  platform::WebViewPtr x = openPage("twitter", "http://x.com/home");
  EXPECT_EQ(hidden(x.get(), {"tweet-promoted", "tweet-friend"}), nlohmann::json::parse("[true,false]"));
}

// Checks that sponsored entries are cut out of feed responses however the page reads the body, and
// that the cutting depends on the address the response came from.
TEST_F(PageCleanupTest, SocialFeedDataLosesSponsoredItems) {
  serveSite("www.instagram.com", "/", "instagram/feed.html");
  server().addPage("/api/v1/feed/timeline/", sitePage("instagram/feed_response.json"), "application/json",
                   "www.instagram.com");
  // The same body as the feed, under an address that is not a feed. Any difference between the two
  // results must therefore come from the address, and here all seven items and all three nested
  // ones have to remain.
  server().addPage("/api/v1/users/", sitePage("instagram/feed_response.json"), "application/json",
                   "www.instagram.com");
  platform::WebViewPtr view = openPage("instagram", "http://www.instagram.com/");
  const std::string ids =
      "function ids(v) { return [v.feed_items.map(function (i) { var m = i.media_or_ad || i.media || i.node || i;"
      " return m.id; }), v.nested.items.map(function (i) { return i.id; })]; }";
  // Defines ids in the page for the calls below. It returns two lists: the top-level items,
  // unwrapped from media_or_ad, media or node where present, and the nested ones. From seven items
  // 1, 3 and 7 are expected, so 2, 4, 5 and 6 were cut; of the nested three, n2 goes.
  evaluate(view.get(), ids + "; true");
  // Sponsored items go; their neighbours stay, in order.
  const nlohmann::json kept = nlohmann::json::parse(R"([["1","3","7"],["n1","n3"]])");
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/feed/timeline/').then(function (r) { return r.json(); }).then(ids)"),
            kept);
  // Reading as text must give the same items as reading as JSON, since a page may do its own
  // parsing.
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/feed/timeline/').then(function (r) { return r.text(); })"
                              ".then(function (t) { return ids(JSON.parse(t)); })"),
            kept);
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/feed/timeline/').then(function (r) { return r.arrayBuffer(); })"
                              ".then(function (b) { return ids(JSON.parse(new TextDecoder().decode(b))); })"),
            kept) << "the page's parser strips what it parses";
  // Responses from other addresses are the page's own business.
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/users/').then(function (r) { return r.json(); }).then(ids)"),
            nlohmann::json::parse(R"([["1","2","3","4","5","6","7"],["n1","n2","n3"]])"));
}

// The social counterpart of the local answers for video advertising: the page is told its logging
// succeeded, the server hears nothing, and the ordinary feed request still goes out.
TEST_F(PageCleanupTest, SocialBeaconsAreAnsweredLocally) {
  serveSite("www.instagram.com", "/", "instagram/feed.html");
  const char* beaconPaths[] = {"/api/v1/ads/graphql/", "/logging_client_events", "/api/v1/attribution/log/"};
  for (const char* path : beaconPaths) server().addPage(path, R"({"reached":"network"})", "application/json");
  server().addPage("/api/v1/feed/timeline/", sitePage("instagram/feed_response.json"), "application/json");
  platform::WebViewPtr view = openPage("instagram", "http://www.instagram.com/");

  // The local answer on this site is a status object and not the empty object used for the video
  // site, so the two expectations cannot be swapped.
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/ads/graphql/', {method: 'POST'}).then(function (r) {"
                              " return r.json().then(function (j) { return [r.status, j]; }); })"),
            nlohmann::json::parse(R"([200,{"status":"ok"}])"));
  EXPECT_EQ(await(view.get(), "fetch(new Request('/logging_client_events')).then(function (r) { return r.json(); })"),
            nlohmann::json::parse(R"({"status":"ok"})"));
  EXPECT_EQ(json(view.get(), "[navigator.sendBeacon('/api/v1/attribution/log/', 'x'),"
                             " navigator.sendBeacon('http://www.facebook.com/tr/?id=1&ev=PageView'),"
                             " navigator.sendBeacon('http://connect.facebook.net/signals/config/1')]"),
            "[true,true,true]");
  // The control case: without a request that does get through, the zero counts below could also
  // mean that nothing reaches the server.
  EXPECT_EQ(await(view.get(), "fetch('/api/v1/feed/timeline/').then(function (r) { return r.status; })"), 200);
  for (const char* path : beaconPaths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(server().requestCount(std::string("www.instagram.com") + path), 0);
  }
  // The beacon was sent with a query, which is left out of the key here.
  EXPECT_EQ(server().requestCount("www.facebook.com/tr/"), 0);
  EXPECT_EQ(server().requestCount("connect.facebook.net/signals/config/1"), 0);
  // One is the single fetch above, so the feed address was neither blocked nor asked for twice.
  EXPECT_EQ(server().requestCount("www.instagram.com/api/v1/feed/timeline/"), 1);
}

// The sweep must hold back in two situations: while an input has the focus, and on a social page
// with a login form. The first is temporary and has to end when the focus leaves; the second
// covers the page as it was loaded.
TEST_F(PageCleanupTest, SweepWaitsWhileTheUserTypesOrSignsIn) {
  serveSite("www.example-news.test", "/", "other/news.html");
  platform::WebViewPtr news = openPage("custom_NEWS0001", "http://www.example-news.test/");
  // The page's own listener runs after the bootstrap's, which came first.
  evaluate(news.get(), "window.__hashes = 0; addEventListener('hashchange', function () { __hashes++; });"
                       "var i = document.createElement('input'); document.body.appendChild(i); i.focus();"
                       "var a = document.createElement('a'); a.id = 'late-store';"
                       "a.href = 'https://apps.apple.com/app/news/id1'; a.textContent = 'Get';"
                       "document.body.appendChild(a); location.hash = 'typing'");
  // The address change sets off the sweep. Seeing the counter move shows that the event was
  // delivered, so the next check really tests a sweep that held back and not one still to come.
  ASSERT_TRUE(waitForScript(news.get(), "__hashes == 1"));
  EXPECT_EQ(json(news.get(), "document.getElementById('late-store').style.display"), R"("")");
  // The fragment must differ from the earlier one, since setting the same one again fires no
  // hashchange event.
  evaluate(news.get(), "document.activeElement.blur(); location.hash = 'read'");
  EXPECT_TRUE(waitForScript(news.get(), "document.getElementById('late-store').style.display == 'none'"));

  // A social page that shows a login form is left as it is.
  std::string page = sitePage("facebook/feed.html");
  // Replacing zero characters inserts the form just before the marker. If the fixture lost that
  // marker, find would return npos and replace would throw, so the test could not go on with an
  // unchanged page.
  page.replace(page.find("<div id=\"viewport\">"), 0, "<form><input name=\"email\"><input type=\"password\"></form>");
  server().addPage("/", page, "text/html; charset=utf-8", "m.facebook.com");
  platform::WebViewPtr facebook = openPage("facebook", "http://m.facebook.com/");
  // The same two posts are hidden in the test without the form, so the form alone accounts for the
  // difference.
  EXPECT_EQ(hidden(facebook.get(), {"fb-sponsored", "fb-preview"}), nlohmann::json::parse("[false,false]"));
  // No marks at all means the posts were not even examined, which is stronger than finding them
  // visible.
  EXPECT_EQ(json(facebook.get(), "document.querySelectorAll('[data-tirn-chk]').length"), "0");
}

TEST_F(PageCleanupTest, OtherSitesGetTheirHidingStyle) {
  serveSite("www.example-news.test", "/", "other/news.html");
  platform::WebViewPtr news = openPage("custom_NEWS0001", "http://www.example-news.test/");
  // The last two entries are the counterexamples: the story and form-store have to stay on a page
  // where the other five go.
  EXPECT_EQ(hidden(news.get(), {"smartbanner", "ad-container", "ins-ad", "ad-wrapper", "store", "story", "form-store"}),
            nlohmann::json::parse("[true,true,true,true,true,false,false]"));
  EXPECT_EQ(json(news.get(), "!!document.querySelector('meta[name=\"apple-itunes-app\"]')"), "false");

  // A social site takes only its own list: the generic ad container stays.
  serveSite("www.reddit.com", "/", "reddit/home.html");
  platform::WebViewPtr reddit = openPage("reddit", "http://www.reddit.com/");
  // Here generic-ad must stay although the news site hides its ad containers, so the general list
  // must not be applied to this platform.
  EXPECT_EQ(hidden(reddit.get(), {"ad-post", "post-1", "generic-ad"}), nlohmann::json::parse("[true,false,false]"));
}

}  // namespace
}  // namespace tirn::runtime
