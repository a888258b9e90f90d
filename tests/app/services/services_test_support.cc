/*
 * Gives the services tests a launcher that records addresses, small helpers for talking HTTP to a
 * local port, and checks that run python3 and xmllint as child processes. A launch is recorded
 * first, then fetched if asked for, and only then is its answer posted to the main queue. The
 * tools are found through PATH and read their input from a temporary file that is removed after
 * the run.
 */
#include "tests/app/services/services_test_support.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>

#include "platform/gobject_ptr.h"
#include "platform/main_queue.h"
#include "tests/platform/main_loop_support.h"
#include "tests/platform/profile_support.h"
#include "tests/platform/tcp_client_support.h"

namespace tirn::testing {

platform::UriLauncher RecordingLauncher::launcher() {
  // The returned function holds this, so the RecordingLauncher must outlive every copy of it.
  return [this](const std::string& uri, platform::UriLaunched done) {
    opened_.push_back(uri);
    if (fetch && launches) {
      // An address without a loopback port, or a failed connection, adds nothing here, so the
      // entries of fetched_ need not line up with those of opened_.
      if (auto reply = fetchReply(portOf(uri))) fetched_.push_back(*reply);
    }
    // Copied now, so that changing launches before the queued answer runs does not alter this
    // answer.
    bool launched = launches;
    // Answered later, as GIO does.
    platform::postToMain([done, launched] { done(launched, launched ? "" : "no handler"); });
  };
}

int portOf(const std::string& url) {
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return 0;
  // atoi stops at the first character that is no digit: "8080/p" gives 8080. Without digits it
  // gives 0, which fetchReply turns down.
  return std::atoi(url.c_str() + prefix.size());
}

std::optional<std::string> fetchReply(int port) {
  if (port <= 0) return std::nullopt;
  std::vector<std::future<TcpResult>> futures;
  futures.push_back(startExchange(static_cast<std::uint16_t>(port), {.send = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}));
  TcpResult result = waitAll(futures)[0];
  if (!result.connected) return std::nullopt;
  return result.received;
}

std::string bodyOf(const std::string& reply) {
  auto at = reply.find("\r\n\r\n");
  // A reply without a blank line and one with an empty body both give an empty string.
  return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

namespace {

std::string tempFileWith(const std::string& contents) {
  platform::GErrorPtr error;
  gchar* path = nullptr;
  int fd = g_file_open_tmp("tirn-profile-XXXXXX.xml", &path, error.out());
  // Only the unique name is needed; writeFile gets the path and not this descriptor.
  if (fd >= 0) close(fd);
  std::string name = path ? path : "";
  g_free(path);
  writeFile(name, contents);
  return name;
}

}  // namespace

std::optional<std::string> runPython(const std::string& script, const std::string& input) {
  std::string file = tempFileWith(input);
  const char* argv[] = {"python3", "-c", script.c_str(), file.c_str(), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                          nullptr, &status, nullptr);
  // Removed before the result is looked at, so a failed run leaves no file behind either.
  g_unlink(file.c_str());
  std::string output = out ? out : "";
  g_free(out);
  // A program that cannot start and one that exits with an error both give none; what it printed
  // before failing is dropped.
  if (!ran || !g_spawn_check_wait_status(status, nullptr)) return std::nullopt;
  return output;
}

bool xmllintAccepts(const std::string& xml) {
  std::string file = tempFileWith(xml);
  const char* argv[] = {"xmllint", "--noout", "--nonet", file.c_str(), nullptr};
  gint status = 0;
  bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                          nullptr, &status, nullptr);
  g_unlink(file.c_str());
  return ran && g_spawn_check_wait_status(status, nullptr);
}

std::optional<std::string> plistKeys(const std::string& xml) {
  // The script stays at the left margin because Python reads indentation. The root's path is
  // empty, so a root key A prints ": A", and a key B in the first item of a list under A prints
  // "/A[0]: B".
  return runPython(R"(
import plistlib, sys
def walk(value, path):
    if isinstance(value, dict):
        for key, item in value.items():
            print("%s: %s" % (path, key))
            walk(item, path + "/" + key)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            walk(item, "%s[%d]" % (path, index))
walk(plistlib.load(open(sys.argv[1], "rb")), "")
)",
                   xml);
}

}  // namespace tirn::testing
