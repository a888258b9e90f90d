// Converted content rules against the real web engine: WebKitGTK's content
// filter compiler (WebKitUserContentFilterStore) must accept the converted
// output of a fixture list and of EasyList and EasyPrivacy, and a web view
// with a converted list attached must neither request a blocked resource
// nor display a hidden element. Runs under Xvfb with a private session bus.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content_blocking.h"
#include "engine/lists.h"

namespace tirn {
namespace {

// Iterates the default main context until `done` holds or `seconds` pass.
bool run_until(const std::function<bool()>& done, double seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    if (!g_main_context_pending(nullptr)) g_usleep(1000);
  }
  return true;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/tirn-content-filter-XXXXXX";
    path_ = g_mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct CompileOutcome {
  bool ok = false;
  std::string error;
  double seconds = 0;
  WebKitUserContentFilter* filter = nullptr;  // owned by the caller when set
};

// Compiles `json` into a fresh store under `directory`.
CompileOutcome compile(const std::string& directory, const std::string& identifier,
                       const std::string& json) {
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(directory.c_str());
  GBytes* bytes = g_bytes_new(json.data(), json.size());
  struct State {
    bool finished = false;
    CompileOutcome outcome;
    WebKitUserContentFilterStore* store;
  } state{false, {}, store};
  const auto start = std::chrono::steady_clock::now();
  webkit_user_content_filter_store_save(
      store, identifier.c_str(), bytes, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<State*>(data);
        GError* error = nullptr;
        s->outcome.filter = webkit_user_content_filter_store_save_finish(s->store, result, &error);
        s->outcome.ok = s->outcome.filter != nullptr;
        if (error) {
          s->outcome.error = error->message;
          g_error_free(error);
        }
        s->finished = true;
      },
      &state);
  run_until([&] { return state.finished; }, 600);
  state.outcome.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  g_bytes_unref(bytes);
  g_object_unref(store);
  return state.outcome;
}

ContentBlockingConversion convert(const std::vector<std::string>& lists) {
  FilterSet set(true);
  for (const std::string& text : lists) set.add_filter_list(text);
  std::optional<ContentBlockingConversion> result = set.into_content_blocking();
  EXPECT_TRUE(result.has_value());
  return result ? std::move(*result) : ContentBlockingConversion{};
}

std::optional<std::string> read_installed_list(const char* name) {
  const std::string roots[] = {
      "/usr/share/webext/ublock-origin/assets/thirdparties/easylist/",
      "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/",
  };
  for (const std::string& root : roots) {
    std::ifstream in(root + name, std::ios::binary);
    if (!in) continue;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  return std::nullopt;
}

std::size_t count_lines(const std::string& text) { return lists::split_lines(text).size(); }

// Every kind of rule the converter emits, and the forms it refuses.
constexpr const char* kFixtureList =
    "[Adblock Plus 2.0]\n"
    "! Title: Fixture\n"
    "||ads.example.com^\n"
    "||cdn.example.com/ads^\n"
    "||cdn.example.com/banner.js|\n"
    "||cdn.example.com*/pixel/\n"
    "/banner/ad.\n"
    "/a^b*c^\n"
    "|https://track.example.net/x\n"
    "||t.example.org^$third-party\n"
    "||f.example.org^$~third-party\n"
    "||typed.example.org^$script,image,xmlhttprequest,font,stylesheet,media\n"
    "||split.example.org^$script,subdocument\n"
    "||pinged.example.org^$script,ping\n"
    "||d.example.org^$domain=X.com|y.org\n"
    "||d.example.org^$domain=~x.com\n"
    "||d.example.org^$domain=b\xc3\xbc" "cher.de|\n"
    "||only-document.example.org^$document\n"
    "@@||ads.example.com/allowed^\n"
    "||gone.example.org^\n"
    "||gone.example.org^$badfilter\n"
    "||r.example.org^$redirect=noop.js\n"
    "/ads[0-9]/\n"
    "##.ad-banner\n"
    "youtube.com##.masthead-ad\n"
    "~example.com##.sponsor\n"
    "a.*,~b.com##.promo\n"
    "example.com#@#.ad-banner\n"
    "example.com,news.example.net##.inline-ad\n"
    "news.example.net#@#.inline-ad\n"
    "example.com##+js(noop)\n"
    "example.com##.x:style(color: red)\n";

class ContentFilterCompile : public ::testing::Test {
 protected:
  TempDir store_dir_;
};

TEST_F(ContentFilterCompile, FixtureListCompiles) {
  const ContentBlockingConversion converted = convert({kFixtureList});
  const std::string json = content_blocking::to_json_text(converted.rules);
  CompileOutcome outcome = compile(store_dir_.path(), "fixture", json);
  EXPECT_TRUE(outcome.ok) << outcome.error << "\n" << json;
  if (outcome.filter) webkit_user_content_filter_unref(outcome.filter);
  EXPECT_GT(converted.rules.size(), 20u);
}

// What the compiler refuses, each failing the whole list, next to the
// nearby forms it takes. The converter never emits a refused form: it
// escapes '|' and inner '^', lower-cases domains, never writes an empty
// domain list or both lists, and refuses a rule whose url filter would be
// empty. An invalid selector only drops its own rule, but a list left with
// no rule at all is refused too.
TEST_F(ContentFilterCompile, CompilerRefusals) {
  struct Case {
    const char* trigger;
    bool accepted;
  };
  const Case cases[] = {
      {R"("url-filter":"")", false},
      {R"("url-filter":"^")", true},
      {R"("url-filter":"a|b")", false},
      {R"("url-filter":"a\\|b")", true},
      {R"("url-filter":"a^")", false},
      {R"("url-filter":"a\\^b")", true},
      {R"("url-filter":"x","if-domain":[])", false},
      {R"("url-filter":"x","if-domain":["*A.com"])", false},
      {R"("url-filter":"x","if-domain":["*a.com"],"unless-domain":["*b.com"])", false},
      // Accepted, yet never emitted: a bare "*" would widen a rule to every
      // site, and an empty type list says nothing the rule meant.
      {R"("url-filter":"x","if-domain":["*"])", true},
      {R"("url-filter":"x","resource-type":[])", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    const std::string json =
        std::string(R"([{"action":{"type":"block"},"trigger":{)") + c.trigger + "}}]";
    CompileOutcome outcome = compile(store_dir_.path(), "case" + std::to_string(index++), json);
    EXPECT_EQ(outcome.ok, c.accepted) << outcome.error;
    if (outcome.filter) webkit_user_content_filter_unref(outcome.filter);
  }
  for (const char* json : {
           R"json([{"action":{"type":"css-display-none","selector":"div:-abp-has(.x)"},"trigger":{"url-filter":".*"}}])json",
           "[]"}) {
    SCOPED_TRACE(json);
    CompileOutcome outcome = compile(store_dir_.path(), "case" + std::to_string(index++), json);
    EXPECT_FALSE(outcome.ok);
    if (outcome.filter) webkit_user_content_filter_unref(outcome.filter);
  }
}

// Each real list converts and compiles on its own and together; one rule the
// compiler refuses would fail the whole list.
TEST_F(ContentFilterCompile, InstalledEasyListAndEasyPrivacyCompile) {
  const std::optional<std::string> easylist = read_installed_list("easylist.txt");
  const std::optional<std::string> easyprivacy = read_installed_list("easyprivacy.txt");
  if (!easylist || !easyprivacy) GTEST_SKIP() << "webext-ublock-origin-chromium is not installed";

  struct Input {
    const char* name;
    std::vector<std::string> lists;
    std::size_t lines;
  };
  const Input inputs[] = {
      {"easylist", {*easylist}, count_lines(*easylist)},
      {"easyprivacy", {*easyprivacy}, count_lines(*easyprivacy)},
      {"easylist+easyprivacy", {*easylist, *easyprivacy},
       count_lines(*easylist) + count_lines(*easyprivacy)},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    const auto start = std::chrono::steady_clock::now();
    const ContentBlockingConversion converted = convert(input.lists);
    const std::string json = content_blocking::to_json_text(converted.rules);
    const double convert_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CompileOutcome outcome = compile(store_dir_.path(), input.name, json);
    std::printf(
        "%s: %zu lines in, %zu rule texts converted, %zu content rules out, %zu bytes, "
        "convert %.2f s, compile %.2f s\n",
        input.name, input.lines, converted.converted_rule_texts.size(), converted.rules.size(),
        json.size(), convert_seconds, outcome.seconds);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_GT(converted.rules.size(), 1000u);
    if (outcome.filter) webkit_user_content_filter_unref(outcome.filter);
  }
}

// A page in a real web view with a converted list attached. The page is
// "http://www.youtube.com/", reached through the session's proxy setting at
// the test server on 127.0.0.1 (no internet). The blocked image is never
// requested while the allowed one is, and the element hidden by a rule for
// "youtube.com" is not displayed on its "www." subdomain while its
// neighbour is.
class ContentFilterWebView : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, &ContentFilterWebView::handle, this, nullptr);
    GError* error = nullptr;
    ASSERT_TRUE(soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
        << (error ? error->message : "");
    GSList* uris = soup_server_get_uris(server_);
    ASSERT_NE(uris, nullptr);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    base_ = text;  // "http://127.0.0.1:<port>/"
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  void TearDown() override { g_object_unref(server_); }

  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<ContentFilterWebView*>(data);
    self->requested_.insert(path);
    const char* host = soup_message_headers_get_one(
        soup_server_message_get_request_headers(message), "Host");
    if (host) self->hosts_.insert(host);
    if (std::string(path) == "/") {
      static constexpr char kPage[] =
          "<!doctype html><html><body>"
          "<div id=hidden class=ad-box>advert</div>"
          "<div id=shown class=content>text</div>"
          "<img src=/ads/banner.png><img src=/img/ok.png>"
          "</body></html>";
      soup_server_message_set_status(message, 200, nullptr);
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kPage,
                                       sizeof kPage - 1);
      return;
    }
    // A 1x1 GIF for every other path.
    static constexpr unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00,
        0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "image/gif", SOUP_MEMORY_STATIC,
                                     reinterpret_cast<const char*>(kGif), sizeof kGif);
  }

  // Runs `script` in the view and returns its string result.
  std::string evaluate(WebKitWebView* view, const char* script) {
    struct State {
      bool done = false;
      std::string value;
    } state;
    webkit_web_view_evaluate_javascript(
        view, script, -1, nullptr, nullptr, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<State*>(data);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
          if (value) {
            char* text = jsc_value_to_string(value);
            s->value = text;
            g_free(text);
            g_object_unref(value);
          } else {
            s->value = std::string("error: ") + (error ? error->message : "?");
            if (error) g_error_free(error);
          }
          s->done = true;
        },
        &state);
    run_until([&] { return state.done; });
    return state.value;
  }

  SoupServer* server_ = nullptr;
  std::string base_;
  std::set<std::string> requested_;
  std::set<std::string> hosts_;
  TempDir store_dir_;
};

TEST_F(ContentFilterWebView, BlockedResourceNeverRequestedAndHiddenElementNotDisplayed) {
  const ContentBlockingConversion converted = convert({
      "/ads/banner.\n"
      "youtube.com##.ad-box\n"
      "##.never-on-this-page\n"});
  CompileOutcome outcome =
      compile(store_dir_.path(), "page", content_blocking::to_json_text(converted.rules));
  ASSERT_TRUE(outcome.ok) << outcome.error;

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  webkit_user_content_manager_add_filter(manager, outcome.filter);
  webkit_user_content_filter_unref(outcome.filter);
  WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(base_.c_str(), nullptr);
  webkit_network_session_set_proxy_settings(session, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  webkit_network_proxy_settings_free(proxy);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager,
                                            "network-session", session, nullptr));
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  gtk_window_present(GTK_WINDOW(window));

  bool finished = false;
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(data) = true;
                   }),
                   &finished);
  webkit_web_view_load_uri(view, "http://www.youtube.com/");
  ASSERT_TRUE(run_until([&] { return finished; }));
  // The allowed image proves the page's subresources were fetched.
  ASSERT_TRUE(run_until([&] { return requested_.count("/img/ok.png") > 0; }));
  EXPECT_EQ(evaluate(view, "document.images[1].complete ? 'loaded' : 'pending'"), "loaded");

  EXPECT_EQ(hosts_, std::set<std::string>{"www.youtube.com"});
  EXPECT_EQ(requested_.count("/ads/banner.png"), 0u);
  EXPECT_EQ(evaluate(view, "getComputedStyle(document.getElementById('hidden')).display"), "none");
  EXPECT_NE(evaluate(view, "getComputedStyle(document.getElementById('shown')).display"), "none");

  gtk_window_destroy(GTK_WINDOW(window));
  g_object_unref(session);
  g_object_unref(manager);
}

}  // namespace
}  // namespace tirn

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gtk_init();
  return RUN_ALL_TESTS();
}
