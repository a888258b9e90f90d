// TirnPlatform: one entry of the launcher's catalog (a built-in platform, a
// user's site, or a shortcut of the administration configuration). A plain
// value; equality and hashing cover all ten fields. Its JSON form is one
// object whose members are the field names, written in field order, with
// absent optional fields left out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/url.h"

namespace tirn::runtime {

// The system colours an entry's accent may name.
enum class AccentColor { kRed, kBlue, kCyan, kOrange, kPurple, kGreen, kMint };

struct Rgb {
  double red, green, blue;  // 0..1, sRGB
};
Rgb rgbOf(AccentColor color);

struct TirnPlatform {
  std::string id;          // built-in id, "custom_" + 8 hex digits, or the server's id
  std::string name;        // display name
  std::string subtitle;    // one line under the name
  std::string urlString;   // start address
  std::string systemIcon;  // symbol name of the fallback icon
  std::string accentHex;   // a colour NAME such as "red", despite the field's name
  bool isBuiltIn = false;
  std::optional<std::string> iconUrl;
  std::optional<std::string> categoryOverride;
  std::optional<bool> isAdminDynamic;

  bool operator==(const TirnPlatform&) const = default;

  // urlString as a URL; the search engine's home page when it does not parse.
  platform::Url url() const;
  // Exact, case-sensitive colour names; anything else is mint.
  AccentColor accentColor() const;
  // "Social", "Entertainment", "Tools", or a non-empty override.
  std::string category() const;

  // The account provider's sign-up page, continuing to its account page.
  static const platform::Url& googleSignUpURL();
  // The eight built-in platforms, in launcher order.
  static const std::vector<TirnPlatform>& builtIns();

  nlohmann::ordered_json toJson() const;
  // None when a required member is missing or of the wrong type, or an
  // optional member is present with the wrong type (null counts as absent).
  static std::optional<TirnPlatform> fromJson(const nlohmann::json& json);
};

// Fixed addresses the catalog falls back to.
inline constexpr const char kSearchHomeURL[] = "https://www.mojeek.com/";
inline constexpr const char kSearchQueryPrefix[] = "https://www.mojeek.com/search?q=";

}  // namespace tirn::runtime

template <>
struct std::hash<tirn::runtime::TirnPlatform> {
  std::size_t operator()(const tirn::runtime::TirnPlatform& entry) const noexcept;
};
