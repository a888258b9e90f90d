/*
 * Sets up a private XDG home holding a fetch script, a desktop entry and a mimeapps.list, and
 * reads back what the script stored. home() builds it once, called first by kPinned during static
 * initialization. A TestBrowser then names its own folder in TIRN_TEST_FETCH_DIR, which the
 * launched script inherits, and waitForFetches() polls that folder.
 */
#include "tests/app/services/test_browser_support.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <stdexcept>

#include "platform/gobject_ptr.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"

namespace tirn::testing {

namespace {

// Serves as the entry's file name, as the handler named in mimeapps.list and as the id GIO
// reports; the three must agree.
constexpr char kEntryId[] = "tirn-test-browser.desktop";

struct BrowserHome {
  std::string root;
  std::string script;
  std::string entry;
};

// The .url file is written before the rename, so it is complete once .body appears. A failed
// download also leaves a .body, starting with "FETCH FAILED:", so the waiting test sees the error
// and does not time out.
std::string fetchScript() {
  return R"(#!/bin/sh
# Fetches "$1" into $TIRN_TEST_FETCH_DIR as <n>.url and <n>.body; the body
# file appears whole, by a rename.
exec python3 - "$1" <<'PY'
import os, sys, time, urllib.request
url = sys.argv[1]
folder = os.environ["TIRN_TEST_FETCH_DIR"]
stem = os.path.join(folder, "%d-%d" % (time.time_ns(), os.getpid()))
try:
    body = urllib.request.urlopen(url, timeout=10).read()
except Exception as error:
    body = ("FETCH FAILED: %s" % error).encode()
with open(stem + ".url", "w") as f:
    f.write(url)
with open(stem + ".part", "wb") as f:
    f.write(body)
os.rename(stem + ".part", stem + ".body")
PY
)";
}

BrowserHome& home() {
  // Never deleted, so ~PinnedHome can still read the root path while the program ends.
  static BrowserHome* home = [] {
    auto* made = new BrowserHome;
    platform::GErrorPtr error;
    platform::GCharPtr root(g_dir_make_tmp("tirn-browser-XXXXXX", error.out()));
    if (!root) throw std::runtime_error("cannot make the test browser's folder");
    made->root = root.str();
    std::string data = made->root + "/data", config = made->root + "/config";
    g_mkdir_with_parents((data + "/applications").c_str(), 0700);
    g_mkdir_with_parents(config.c_str(), 0700);
    made->script = made->root + "/fetch.sh";
    writeFile(made->script, fetchScript());
    g_chmod(made->script.c_str(), 0700);
    made->entry = data + "/applications/" + kEntryId;
    writeFile(made->entry, "[Desktop Entry]\nType=Application\nName=Tirn Test Browser\nExec=" + made->script +
                               " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
    writeFile(config + "/mimeapps.list", std::string("[Default Applications]\nx-scheme-handler/http=") + kEntryId +
                                             "\nx-scheme-handler/https=" + kEntryId + "\n");
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    // Pin GLib's once-per-process directories to ours now.
    g_get_user_data_dir();
    g_get_user_config_dir();
    return made;
  }();
  return *home;
}

// Before main(): nothing has asked GLib for its directories yet. The folder
// goes when the program ends.
struct PinnedHome {
  PinnedHome() { home(); }
  ~PinnedHome() {
    const char* argv[] = {"rm", "-rf", home().root.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr);
  }
} kPinned;

}  // namespace

TestBrowser::TestBrowser() {
  // The microsecond clock gives successive objects separate folders.
  folder_ = home().root + "/fetches-" + std::to_string(g_get_monotonic_time());
  g_mkdir_with_parents(folder_.c_str(), 0700);
  // The variable belongs to the whole process, so only one TestBrowser should live at a time: a
  // second would redirect the first one's fetches.
  g_setenv("TIRN_TEST_FETCH_DIR", folder_.c_str(), TRUE);
}

TestBrowser::~TestBrowser() { g_unsetenv("TIRN_TEST_FETCH_DIR"); }

bool TestBrowser::isDefaultHandler() {
  platform::GObjectPtr<GAppInfo> info =
      platform::GObjectPtr<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme("http"));
  // An application may have no id, so null is ruled out before the string is built.
  return info && g_app_info_get_id(info.get()) && std::string(g_app_info_get_id(info.get())) == kEntryId;
}

std::vector<TestBrowser::Fetch> TestBrowser::waitForFetches(std::size_t count, std::chrono::milliseconds timeout) {
  // Counts finished bodies only; a .part file is still being written.
  auto bodies = [&] {
    std::vector<std::string> names;
    for (const std::string& name : listFolder(folder_))
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".body") == 0) names.push_back(name);
    return names;
  };
  // A timeout is not reported: the result is then shorter than `count`, so callers check its size.
  runUntil([&] { return bodies().size() >= count; }, timeout);
  std::vector<Fetch> fetches;
  for (const std::string& name : bodies()) {  // sorted: oldest first
    std::string stem = folder_ + "/" + name.substr(0, name.size() - 5);
    fetches.push_back({readFile(stem + ".url").value_or(""), readFile(stem + ".body").value_or("")});
  }
  return fetches;
}

}  // namespace tirn::testing
