// The add-platform sheet's quick-add list and its custom add.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/runtime/localized.h"

namespace tirn::screens {

// The five texts one add hands to the catalog store.
struct PlatformDraft {
  std::string name;
  std::string url;
  std::string subtitle;
  std::string icon;    // symbol name
  std::string accent;  // colour name
  bool operator==(const PlatformDraft&) const = default;
};

const std::vector<PlatformDraft>& quickAddPlatforms();

// "Add" is enabled when both fields hold something after the catalog
// store's own trimming (white space and line breaks), so it is never
// enabled for a name the store would drop.
bool customAddEnabled(std::string_view name, std::string_view url);

// The custom add: name and address exactly as typed (the store trims).
PlatformDraft customDraft(std::string_view name, std::string_view url);

// The example service the field placeholders name.
inline constexpr const char* kNamePlaceholder = localizable("App Name (e.g. Hotstar)");
inline constexpr const char* kUrlPlaceholder = localizable("Website URL (e.g. hotstar.com)");

}  // namespace tirn::screens
