/*
 * Turns the stored entries and the server configuration into the list the screen shows.
 * mergePlatforms() converts shortcuts with shortcutEntry() and combines them with the stored
 * entries, and filterPlatforms() then narrows a merged list. The remaining functions answer small
 * questions about notices and ids. Nothing here changes its arguments.
 */
#include "app/home/home_catalog.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/text.h"

namespace tirn::home {

const std::vector<std::string>& homeCategories() {
  static const std::vector<std::string> categories = {kAllCategory, "Social", "Entertainment", "Tools"};
  return categories;
}

TirnPlatform shortcutEntry(const services::AdminShortcutPayload& shortcut) {
  TirnPlatform entry;
  entry.id = shortcut.id;
  entry.name = shortcut.name;
  entry.subtitle = shortcut.subtitle;
  entry.urlString = shortcut.url;
  entry.systemIcon = "app.fill";
  entry.accentHex = "purple";  // the shortcut's own accent is not used
  // Being built in and a server entry at once keeps makeGridTile() from offering Remove on it.
  entry.isBuiltIn = true;
  entry.iconUrl = shortcut.iconUrl;
  entry.categoryOverride = shortcut.category;
  entry.isAdminDynamic = true;
  return entry;
}

std::vector<TirnPlatform> mergePlatforms(const std::vector<TirnPlatform>& stored, const services::SignedConfigData& config) {
  // The first shortcut of an id wins; later duplicates are dropped.
  std::map<std::string, TirnPlatform> byId;
  // Points at keys inside byId, which is sound because std::map never moves its nodes when others
  // are inserted. The map sorts by id, so this list is what preserves the server's order.
  std::vector<const std::string*> shortcutOrder;
  for (const services::AdminShortcutPayload& shortcut : config.adminShortcuts) {
    auto [it, inserted] = byId.emplace(shortcut.id, shortcutEntry(shortcut));
    if (inserted) shortcutOrder.push_back(&it->first);
  }

  std::vector<TirnPlatform> merged;
  merged.reserve(stored.size() + shortcutOrder.size());
  std::set<std::string> present;
  for (const TirnPlatform& entry : stored) {
    // A skipped entry is not recorded in present, so a shortcut with the same id is still
    // appended. With stored a, b, c, built-in b deleted and shortcuts c and b, the result is a,
    // the shortcut c, the shortcut b.
    if (entry.isBuiltIn && config.deletedBuiltins.count(entry.id)) continue;
    auto it = byId.find(entry.id);
    merged.push_back(it == byId.end() ? entry : it->second);
    present.insert(entry.id);
  }
  for (const std::string* id : shortcutOrder) {
    if (!present.count(*id)) merged.push_back(byId.at(*id));
  }
  return merged;
}

std::vector<TirnPlatform> filterPlatforms(const std::vector<TirnPlatform>& merged, std::string_view category,
                                          std::string_view quickInput) {
  const std::string query = platform::lowercased(platform::trimWhitespaceAndNewlines(quickInput));
  const bool everyCategory = category == kAllCategory;
  std::vector<TirnPlatform> result;
  for (const TirnPlatform& entry : merged) {
    if (!everyCategory && entry.category() != category) continue;
    // Name and subtitle are searched separately, so a query spanning both finds nothing. An empty
    // query skips the test.
    if (!query.empty() && platform::lowercased(entry.name).find(query) == std::string::npos &&
        platform::lowercased(entry.subtitle).find(query) == std::string::npos) {
      continue;
    }
    result.push_back(entry);
  }
  return result;
}

std::int64_t latestNoticeAt(const std::vector<services::AdminNotice>& notices) {
  if (notices.empty()) return 0;
  // Starting from a real time rather than 0 lets -5 and -3 give -3.
  std::int64_t latest = notices.front().createdAt;
  for (const services::AdminNotice& notice : notices) latest = std::max(latest, notice.createdAt);
  return latest;
}

bool hasUnreadNotices(bool privacyNoticeSeen, std::int64_t lastSeenNoticeAt, std::int64_t latest) {
  // Equal times count as seen: 100 against 100 is read, 100 against 101 is unread.
  return !privacyNoticeSeen || lastSeenNoticeAt < latest;
}

const TirnPlatform* entryWithId(const std::vector<TirnPlatform>& platforms, std::string_view id) {
  for (const TirnPlatform& entry : platforms) {
    // The pointer refers into the caller's vector and is valid only until that vector changes or
    // goes away.
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace tirn::home
