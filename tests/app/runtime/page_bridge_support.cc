/*
 * Sets up display tests in which real web views load fixture sites from a local server and report
 * through the page bridge. SetUp points the session's proxy at that server, registers media and
 * creates the pool; it must run before a view is made, because the view's handler is built on the
 * pool. A page's report enters a log shared by the fixture's views, then goes on to the real
 * handler. The waiting and counting helpers read that log.
 */
#include "tests/app/runtime/page_bridge_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "app/runtime/page_bridge.h"
#include "app/runtime/tavix_script_handler.h"
#include "platform/user_scripts.h"

namespace tirn::testing {
namespace {

// Lowest byte first: 8000 is 0x1F40, so four bytes come out as 40 1F 00 00. More than 4 bytes
// would shift past the value's width.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string sitePage(const std::string& name) {
  std::optional<std::string> text = readFile(std::string(TIRN_TEST_DATA_DIR) + "/sites/" + name);
  EXPECT_TRUE(text.has_value()) << "missing fixture " << name;
  return text.value_or("");
}

std::string toneWav(int seconds) {
  const std::uint32_t rate = 8000;
  const std::uint32_t samples = rate * static_cast<std::uint32_t>(seconds);
  std::string wav = "RIFF";
  // The size covers what follows the first eight bytes: 4 for the WAVE tag, 24 for the format
  // chunk, 8 for the data header, then one byte per sample. Fifteen seconds give 120000 samples
  // and a size of 120036.
  putLittleEndian(wav, 36 + samples, 4);
  wav += "WAVEfmt ";
  putLittleEndian(wav, 16, 4);     // format chunk size
  putLittleEndian(wav, 1, 2);      // PCM
  putLittleEndian(wav, 1, 2);      // mono
  putLittleEndian(wav, rate, 4);   // sample rate
  putLittleEndian(wav, rate, 4);   // byte rate
  putLittleEndian(wav, 1, 2);      // block align
  putLittleEndian(wav, 8, 2);      // bits per sample
  wav += "data";
  putLittleEndian(wav, samples, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // Eight-bit WAV samples are unsigned with silence at 128, so the tone stays between 108 and
    // 148.
    wav.push_back(static_cast<char>(128 + static_cast<int>(20 * std::sin(i * 2 * M_PI * 440 / rate))));
  }
  return wav;
}

void PageBridgeTest::SetUp() {
  WebViewTest::SetUp();
  // A fatal assertion in the base SetUp returns from that function alone, so the failure has to be
  // checked for here.
  if (HasFatalFailure()) return;
  testing::routeThroughProxy(session(), server().origin());
  ASSERT_TRUE(server().addFile("/media/clip.webm", mediaFixturePath("clip.webm"), "video/webm"));
  ASSERT_TRUE(server().addFile("/media/tone.ogg", mediaFixturePath("tone.ogg"), "audio/ogg"));
  server().addPage("/media/ad15.wav", toneWav(15), "audio/wav");
  runtime::WebViewPool::Options options;
  options.warmupHtml = "<!doctype html><title>warm-up</title>";
  options.warmupBaseUri = server().url("/");
  pool_ = std::make_unique<runtime::WebViewPool>(session(), audioSession_, nowPlaying_, options);
}

void PageBridgeTest::TearDown() {
  // The pool was built on the base class's session, so it goes before the base teardown. It is
  // still null if SetUp returned early.
  pool_.reset();
  WebViewTest::TearDown();
}

void PageBridgeTest::serveSite(const std::string& host, const std::string& path, const std::string& file) {
  server().addPage(path, sitePage(file), "text/html; charset=utf-8", host);
}

platform::WebViewPtr PageBridgeTest::makeBridgedView(const std::string& platformId, bool show) {
  platform::GObjectPtr<WebKitUserContentManager> manager =
      platform::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The same scripts, world and handler name as installPageBridge, with a
  // recorder in front of the real handler.
  runtime::WeakTavixScriptHandler handler(platformId, *pool_, notifications_);
  // The callback shares ownership of the log. It holds the manager as a plain pointer, because an
  // owning one inside the manager's own receiver would form a cycle.
  EXPECT_TRUE(platform::registerScriptMessageReceiver(
      manager.get(), runtime::kTavixBridgeHandlerName, runtime::kPageBridgeWorldName,
      [log = log_, manager = manager.get(), handler](const nlohmann::json& body) {
        // Text bodies are stored unchanged; dump would quote and escape them, and countOf would
        // then see a JSON string instead of an object.
        log->push_back(body.is_string() ? body.get<std::string>() : body.dump());
        runtime::deliverPageReport(manager, handler, body);
      }));
  platform::addDocumentStartScript(manager.get(), runtime::pageBootstrapScript(), platform::ScriptFrames::kAll);
  // The reporter has to run in the world the receiver was registered for, where the handler is
  // visible.
  platform::addDocumentStartScript(manager.get(), runtime::pageBridgeReporterScript(),
                                   platform::ScriptFrames::kAll, runtime::kPageBridgeWorldName);
  platform::WebViewOptions options;
  options.userContentManager = manager.get();
  platform::WebViewPtr view = platform::createWebView(session(), options);
  if (show) window().add(GTK_WIDGET(view.get()));
  return view;
}

platform::WebViewPtr PageBridgeTest::openPage(const std::string& platformId, const std::string& url) {
  platform::WebViewPtr view = makeBridgedView(platformId);
  EXPECT_TRUE(loadAndWait(view.get(), url)) << url;
  return view;
}

bool PageBridgeTest::waitForMessage(const std::string& json, std::chrono::milliseconds timeout) {
  return runUntil([&] { return countOf(json) > 0; }, timeout);
}

int PageBridgeTest::countOf(const std::string& json) const {
  // Member order is the engine's, so bodies are compared as JSON values.
  const nlohmann::json wanted = nlohmann::json::parse(json);
  // A recorded body that is not JSON becomes a discarded value and matches nothing.
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [&](const std::string& body) {
    return nlohmann::json::parse(body, nullptr, false) == wanted;
  }));
}

platform::ScriptResult PageBridgeTest::settle(WebKitWebView* view) {
  // A report travels over the same connection as a script's answer and
  // ahead of it, so one round trip after the page posted is enough.
  platform::ScriptResult result = evaluate(view, "1");
  drainMainContext();
  return result;
}

}  // namespace tirn::testing
