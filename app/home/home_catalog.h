// The catalog as the home screen shows it: the stored catalog merged with
// the server's shortcuts and deletions, narrowed by the category chip and
// the search text. Pure functions over values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/signed_config.h"
#include "app/runtime/tirn_platform.h"

namespace tirn::home {

using runtime::TirnPlatform;

// The chips, in order; the values after "All" are the entries' categories.
const std::vector<std::string>& homeCategories();
inline constexpr const char kAllCategory[] = "All";

// A server shortcut as a catalog entry: "app.fill", purple, built in, a
// server entry, its icon address and category kept even when empty.
TirnPlatform shortcutEntry(const services::AdminShortcutPayload& shortcut);

// Stored entries minus the built-ins the configuration deletes (exact ids;
// a user's site is never dropped), each entry a shortcut names replaced by
// it in place, then the other shortcuts in their order. When two shortcuts
// share an id the first one counts and the later ones are dropped.
std::vector<TirnPlatform> mergePlatforms(const std::vector<TirnPlatform>& stored, const services::SignedConfigData& config);

// The entries of `merged` in the category (every one for "All") whose
// lowercased name or subtitle holds the trimmed, lowercased query.
std::vector<TirnPlatform> filterPlatforms(const std::vector<TirnPlatform>& merged, std::string_view category,
                                          std::string_view quickInput);

// The newest notice time; 0 without notices (negative times are kept).
std::int64_t latestNoticeAt(const std::vector<services::AdminNotice>& notices);

// The bell's dot: the privacy notice was never acknowledged, or a newer
// notice than the last one seen exists.
bool hasUnreadNotices(bool privacyNoticeSeen, std::int64_t lastSeenNoticeAt, std::int64_t latestNoticeAt);

// The first entry whose id is exactly `id`, or null.
const TirnPlatform* entryWithId(const std::vector<TirnPlatform>& platforms, std::string_view id);

}  // namespace tirn::home
