#include "tests/platform/profile_support.h"

#include <gio/gio.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "platform/gobject_ptr.h"

namespace tirn::testing {
namespace {

void removeTree(const std::string& path) {
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (dir) {
    while (const char* name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        removeTree(child);
      } else {
        g_unlink(child.c_str());
      }
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// Ended profiles are removed when the program exits, not at once: WebKit
// may still launch a web process (a prewarmed one) with the folders of a
// session whose test has ended, and its sandbox aborts the whole program
// when a folder it bind-mounts has vanished.
class RemovalAtExit {
 public:
  void add(const std::string& root) { roots_.push_back(root); }
  ~RemovalAtExit() {
    if (getpid() != owner_) return;  // a forked child leaves the parent's folders alone
    for (const std::string& root : roots_) removeTree(root);
  }

 private:
  pid_t owner_ = getpid();
  std::vector<std::string> roots_;
};

RemovalAtExit& removalAtExit() {
  static RemovalAtExit removal;
  return removal;
}

}  // namespace

TemporaryProfile::TemporaryProfile() {
  removalAtExit();  // made before any profile, so it outlives them all
  platform::GErrorPtr error;
  platform::GCharPtr root(g_dir_make_tmp("tirn-test-XXXXXX", error.out()));
  if (!root) throw std::runtime_error("cannot make a temporary profile: " + error.message());
  root_ = root.str();
  const std::pair<const char*, const char*> variables[] = {
      {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
      {"XDG_RUNTIME_DIR", "runtime"}};
  for (const auto& [name, folder] : variables) {
    const char* old = g_getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    std::string path = root_ + "/" + folder;
    g_mkdir_with_parents(path.c_str(), 0700);
    g_setenv(name, path.c_str(), TRUE);
  }
}

TemporaryProfile::~TemporaryProfile() {
  for (const SavedVariable& variable : saved_) {
    if (variable.value) {
      g_setenv(variable.name.c_str(), variable.value->c_str(), TRUE);
    } else {
      g_unsetenv(variable.name.c_str());
    }
  }
  removalAtExit().add(root_);
}

std::optional<std::string> readFile(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  return text;
}

bool writeFile(const std::string& path, const std::string& contents) {
  platform::GCharPtr folder(g_path_get_dirname(path.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  return g_file_set_contents(path.c_str(), contents.data(), static_cast<gssize>(contents.size()), nullptr);
}

std::vector<std::string> listFolder(const std::string& path) {
  std::vector<std::string> names;
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (!dir) return names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  g_dir_close(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tirn::testing
