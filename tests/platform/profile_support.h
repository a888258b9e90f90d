// A private profile for one test: a fresh temporary folder with config,
// data, cache and runtime subfolders, pointed to by XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR while the object lives.
// The variables are restored when it goes away; the folder is removed at exit.
// One at a time: the environment is process-wide.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app_directories.h"

namespace tirn::testing {

class TemporaryProfile {
 public:
  TemporaryProfile();
  ~TemporaryProfile();
  TemporaryProfile(const TemporaryProfile&) = delete;
  TemporaryProfile& operator=(const TemporaryProfile&) = delete;

  // The temporary folder that holds everything.
  const std::string& root() const { return root_; }
  // Tirn's own folders inside the profile (config/tirn, data/tirn, cache/tirn).
  platform::AppDirectories directories() const {
    return {root_ + "/config/tirn", root_ + "/data/tirn", root_ + "/cache/tirn"};
  }
  // XDG_CONFIG_HOME/tirn/defaults.json
  std::string defaultsPath() const { return directories().config + "/defaults.json"; }

 private:
  struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
  };
  std::string root_;
  std::vector<SavedVariable> saved_;
};

// Reads a whole file; none when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Writes a whole file, creating its folder; false on failure.
bool writeFile(const std::string& path, const std::string& contents);
// Names of the entries of a folder, sorted.
std::vector<std::string> listFolder(const std::string& path);

}  // namespace tirn::testing
