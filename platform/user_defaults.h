// The user-defaults store: one JSON object in XDG_CONFIG_HOME/tirn/
// defaults.json, one member per settings key. Every change is written at
// once to a temporary file that is then renamed over the old one, so a
// crash leaves either the old or the new file, never half of one.
//
// A file that cannot be read as a JSON object is never overwritten: before
// the first write it is kept beside the store as defaults.json.unreadable-
// <time>, and the store starts empty. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app_directories.h"

namespace tirn::platform {

class UserDefaults {
 public:
  // The store of the file at `path` (read now, once). REQUIRES: the folder
  // of `path` exists or can be made.
  explicit UserDefaults(std::string path);

  // Where the application's store lives under `dirs`.
  static std::string pathIn(const AppDirectories& dirs) { return dirs.config + "/defaults.json"; }

  // The value stored under `key`, or none.
  std::optional<nlohmann::json> value(const std::string& key) const;
  // Stores `value` under `key` and writes the file. Returns false when the
  // file could not be written; the value is kept in memory all the same.
  bool set(const std::string& key, nlohmann::json value);
  bool remove(const std::string& key);

 private:
  // Reads its state for tests (tests/platform/platform_probes_support.h).
  friend struct UserDefaultsProbe;

  bool write();

  std::string path_;
  nlohmann::json values_ = nlohmann::json::object();
  bool unreadable_ = false;       // the file on disk holds data we could not read
  bool unreadableKept_ = false;   // that data has been moved aside
};

}  // namespace tirn::platform
