#include "platform/user_defaults.h"

#include <string_view>

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/app_directories.h"
#include "platform/gobject_ptr.h"

namespace tirn::platform {

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path_.c_str(), &contents, &length, nullptr)) return;  // no file yet
  GCharPtr owned(contents);
  // An empty file holds nothing that could be lost.
  if (std::string_view(contents, length).find_first_not_of(" \t\r\n") == std::string_view::npos) return;
  nlohmann::json parsed = nlohmann::json::parse(contents, contents + length, nullptr, false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
  } else {
    unreadable_ = true;
  }
}

std::optional<nlohmann::json> UserDefaults::value(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return *found;
}

bool UserDefaults::set(const std::string& key, nlohmann::json value) {
  values_[key] = std::move(value);
  return write();
}

bool UserDefaults::remove(const std::string& key) {
  if (values_.erase(key) == 0) return true;
  return write();
}

bool UserDefaults::write() {
  GCharPtr folder(g_path_get_dirname(path_.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return false;
  if (unreadable_ && !unreadableKept_) {
    GDateTime* now = g_date_time_new_now_utc();
    GCharPtr stamp(g_date_time_format(now, "%Y%m%dT%H%M%S"));
    g_date_time_unref(now);
    std::string aside = path_ + ".unreadable-" + stamp.str();
    // Renaming keeps the bytes exactly; if it fails nothing is written, so
    // the unreadable file is never replaced.
    if (g_rename(path_.c_str(), aside.c_str()) != 0) return false;
    unreadableKept_ = true;
  }
  // Invalid UTF-8 that reached a value is written as U+FFFD rather than
  // failing the whole write.
  std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  // CONSISTENT writes a temporary file in the same folder and renames it.
  return g_file_set_contents_full(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_ONLY_EXISTING),
                                  0600, nullptr);
}

}  // namespace tirn::platform
