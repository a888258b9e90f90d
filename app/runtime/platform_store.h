// PlatformStore: the catalog of platforms. `platforms` holds the eight
// built-ins followed by the user's sites in the order they were added; the
// user's sites are kept in the user defaults under
// "tirn.customPlatforms.v1" as a JSON array of TirnPlatform objects.
//
// Stored data is never lost to a fault in part of it: every element that
// decodes is shown, and every element that does not (or the whole stored
// value, when it is not an array) is kept as it was and written back after
// the readable entries on each save. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runtime/tirn_platform.h"
#include "platform/published.h"
#include "platform/url.h"
#include "platform/user_defaults.h"

namespace tirn::runtime {

inline constexpr const char kCustomPlatformsKey[] = "tirn.customPlatforms.v1";

class PlatformStore {
 public:
  // Loads at once. `defaults` must outlive the store.
  explicit PlatformStore(platform::UserDefaults& defaults);

  platform::Published<std::vector<TirnPlatform>> platforms;
  const std::string storageKey = kCustomPlatformsKey;

  // Replaces `platforms` with the built-ins and the stored user entries
  // (one publication).
  void load();
  // Adds a user site named `name` (trimmed) at the address `rawURL` reads
  // as, and saves. A blank name adds nothing. Subtitle, icon and accent are
  // taken as they are.
  void addCustomPlatform(const std::string& name, const std::string& rawURL, const std::string& subtitle,
                         const std::string& icon, const std::string& accent);
  // Removes the user entry `id` (built-ins are never removed) and saves.
  void removeCustomPlatform(const std::string& id);
  // Stores the entries that are not built in, followed by the stored
  // elements that could not be read.
  void saveCustom();

  // Typed text -> an address: a URL with an http(s) scheme as typed, a host
  // name with "https://" put in front, or else a search for the text.
  static platform::Url normalizeURL(std::string_view text);

 private:
  platform::UserDefaults& defaults_;
  std::vector<nlohmann::json> unreadable_;  // stored elements kept unread (see the class comment)
};

}  // namespace tirn::runtime
