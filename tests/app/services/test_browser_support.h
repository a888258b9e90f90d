// A browser of the test's own: a desktop entry, made the default handler
// of http: under private XDG directories, that runs a small script which
// fetches the address it is given and stores the bytes in a folder. So a
// hand-over that opens "http://127.0.0.1:<port>/<file>" in the default
// browser runs for real: GIO finds the handler, launches it, and the
// script fetches the profile from the listener.
//
// GLib reads XDG_DATA_HOME and XDG_CONFIG_HOME once per process, so the
// directories are made and pinned before main() runs; every test of the
// program shares them. Fetches land in one folder per TestBrowser object.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tirn::testing {

class TestBrowser {
 public:
  struct Fetch {
    std::string url;
    std::string body;
  };

  TestBrowser();
  ~TestBrowser();
  TestBrowser(const TestBrowser&) = delete;
  TestBrowser& operator=(const TestBrowser&) = delete;

  // Whether GIO now names our entry as the default for http: (false when
  // some earlier code pinned GLib's directories elsewhere).
  static bool isDefaultHandler();
  // Turns the main loop until `count` fetches have landed; the fetches so
  // far, oldest first.
  std::vector<Fetch> waitForFetches(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  std::string folder_;
};

}  // namespace tirn::testing
