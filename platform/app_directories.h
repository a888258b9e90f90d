// Where Tirn keeps its files: the XDG base directories with a "tirn" folder
// in each. Read from the environment at each call rather than through
// GLib's once-per-process cache, so a test can point a fresh profile at its
// own temporary directories.
#pragma once

#include <string>

namespace tirn::platform {

struct AppDirectories {
  std::string config;  // XDG_CONFIG_HOME/tirn: defaults.json
  std::string data;    // XDG_DATA_HOME/tirn: website data, content filters
  std::string cache;   // XDG_CACHE_HOME/tirn: web cache

  // The directories named by the environment now (XDG_* or the defaults
  // under HOME). Nothing is created.
  static AppDirectories fromEnvironment();

  // Creates each directory that is missing, private to the user (0700).
  // Returns false when one could not be made.
  bool ensureExist() const;
};

}  // namespace tirn::platform
