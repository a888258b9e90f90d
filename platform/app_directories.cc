/*
 * Works out three per-user folders from the environment and creates them on request.
 * fromEnvironment only joins strings, so the result can be inspected or replaced before
 * ensureExist touches the disk.
 */
#include "platform/app_directories.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace tirn::platform {
namespace {

constexpr const char* kAppFolder = "tirn";

// With XDG_DATA_HOME="data" and HOME="/home/u", the relative value is skipped and the result is
// "/home/u/.local/share". An empty HOME counts as unset.
std::string baseDirectory(const char* variable, const char* fallback_under_home) {
  const char* value = g_getenv(variable);
  // XDG base directories must be absolute; a relative one is ignored.
  if (value && g_path_is_absolute(value)) return value;
  const char* home = g_getenv("HOME");
  std::string base = home && *home ? home : g_get_home_dir();
  return base + "/" + fallback_under_home;
}

}  // namespace

AppDirectories AppDirectories::fromEnvironment() {
  AppDirectories dirs;
  dirs.config = baseDirectory("XDG_CONFIG_HOME", ".config") + "/" + kAppFolder;
  dirs.data = baseDirectory("XDG_DATA_HOME", ".local/share") + "/" + kAppFolder;
  dirs.cache = baseDirectory("XDG_CACHE_HOME", ".cache") + "/" + kAppFolder;
  return dirs;
}

bool AppDirectories::ensureExist() const {
  bool ok = true;
  // A failure does not stop the loop, so the remaining folders are still made; one that already
  // exists counts as success.
  for (const std::string* dir : {&config, &data, &cache}) {
    if (g_mkdir_with_parents(dir->c_str(), 0700) != 0) ok = false;
  }
  return ok;
}

}  // namespace tirn::platform
