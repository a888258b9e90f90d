// Helpers shared by the services tests: a launcher that records what it is
// asked to open (and can fetch it over TCP like a browser), reading a
// profile server's reply, and checking property lists with the system's
// own tools (Python's plistlib, xmllint).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/uri_launcher.h"

namespace tirn::testing {

class RecordingLauncher {
 public:
  // What the next launches report.
  bool launches = true;
  // Whether each launched address is fetched over TCP before the launch is
  // reported (the body lands in fetched()).
  bool fetch = false;

  platform::UriLauncher launcher();
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& fetched() const { return fetched_; }

 private:
  std::vector<std::string> opened_;
  std::vector<std::string> fetched_;
};

// The port of "http://127.0.0.1:<port>/..." (0 when there is none).
int portOf(const std::string& url);
// Fetches http://127.0.0.1:<port>/ over TCP while the main loop turns;
// the whole reply (head and body), none when the connection failed.
std::optional<std::string> fetchReply(int port);
// The body of an HTTP reply (after the first CR LF CR LF).
std::string bodyOf(const std::string& reply);

// Runs python3 with `script` and the file's path as argv[1]; its standard
// output, none when it failed.
std::optional<std::string> runPython(const std::string& script, const std::string& input);
// xmllint --noout --nonet over `xml`: true when it parses.
bool xmllintAccepts(const std::string& xml);
// The keys of every dictionary in document order, via plistlib, one
// "path: key" line each; none when plistlib rejects the text.
std::optional<std::string> plistKeys(const std::string& xml);

}  // namespace tirn::testing
