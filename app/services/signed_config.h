// The administration configuration as the application holds it, its
// built-in default, and the lenient reader that turns the verified JSON
// text into it.
//
// The reader never fails and reports nothing: a text that is not a JSON
// object gives defaultLocalConfig(); every missing or ill-typed value takes
// its own default; list entries that lack what they must have are skipped;
// relative media paths are made absolute against the server that delivered
// the text; the three lists come out sorted (stably). Plain C++, no GTK or
// GLib (the fuzz build compiles it), pure, any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tirn::services {

struct AdminPoster {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string imageUrl;  // absolute, or "" for none
  bool showButton = true;
  std::string buttonText;
  std::string buttonSize;   // "small", "medium" or "large"
  std::string buttonPlace;  // "bottom_left", "bottom_center", "bottom_right" or "top_right"
  std::string buttonLink;   // deep link or web address, unchanged from the document
  std::int64_t sortOrder = 0;

  bool operator==(const AdminPoster&) const = default;
};

struct AdminShortcutPayload {
  std::string id;  // never empty
  std::string name;  // never empty
  std::string subtitle;
  std::string url;  // never empty
  std::string iconUrl;  // absolute, or "" for none
  std::string category;
  std::string accentHex;  // a colour name ("purple")
  std::int64_t sortOrder = 0;

  bool operator==(const AdminShortcutPayload&) const = default;
};

struct AdminNotice {
  std::string id;
  std::string title;
  std::string message;
  std::string linkUrl;  // unchanged from the document; "" for none
  std::string linkLabel;
  std::int64_t createdAt = 0;  // only compared: larger is newer

  bool operator==(const AdminNotice&) const = default;
};

struct AdminMaintenance {
  bool enabled = false;
  std::string title;
  std::string message;

  bool operator==(const AdminMaintenance&) const = default;
};

struct AdminAppUpdate {
  std::int64_t androidVersionCode = 0;
  std::string androidVersionName;
  std::int64_t iosBuild = 0;  // newest published build; offered when above the running build
  std::string iosVersion;
  std::string iosIpaUrl;  // absolute address of the application package
  std::string iosOtaUrl;  // unchanged from the document
  bool forceUpdate = false;
  std::string releaseNotes;

  bool operator==(const AdminAppUpdate&) const = default;
};

struct SignedConfigData {
  std::vector<AdminPoster> posters;  // display order
  std::vector<AdminShortcutPayload> adminShortcuts;
  std::set<std::string> deletedBuiltins;
  std::vector<AdminNotice> notices;  // newest first
  AdminMaintenance maintenance;
  AdminAppUpdate appUpdate;
  std::string activeServerUrl;            // "" for none
  std::vector<std::string> fallbackUrls;  // each beginning with "http"

  bool operator==(const SignedConfigData&) const = default;
};

// The built-in configuration: one default poster, nothing else to show,
// maintenance off, update information 7 / "2.2.0" / 7 / "2.2".
SignedConfigData defaultLocalConfig();
// Its posters: shown while a configuration has none.
const std::vector<AdminPoster>& defaultPosters();

// Reads the configuration text `raw` delivered by the server at
// `serverURL` (a base address; media paths are resolved against it).
SignedConfigData parseSignedConfig(std::string_view raw, std::string_view serverURL);

// A media path or address made absolute against `serverURL`: trimmed;
// "" stays ""; "http://..." and "https://..." (lower case) are kept as
// trimmed; anything else is joined to the server address less one trailing
// "/", with a "/" between unless the path begins with one.
std::string resolveMediaURL(std::string_view value, std::string_view serverURL);

}  // namespace tirn::services
