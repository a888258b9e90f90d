/*
 * Holds the built-in launcher entries and derives what the launcher needs from an entry: its start
 * address, accent colour and category. These lookups do not fail: an unknown colour becomes mint,
 * an address that does not parse becomes the search home page, and an unmatched name becomes
 * "Tools". Reading JSON is strict instead, and one bad member refuses the whole entry. The hash at
 * the end mixes the same fields that equality compares.
 */
#include "app/runtime/tirn_platform.h"

#include <functional>

#include "platform/text.h"

namespace tirn::runtime {
namespace {

// Shorthand for a built-in entry: all have isBuiltIn and no optional field.
TirnPlatform builtIn(const char* id, const char* name, const char* subtitle, const char* url, const char* icon,
                     const char* accent) {
  // Designated initializers must follow the order in which the struct declares its fields, so
  // moving a field there means moving it here.
  return TirnPlatform{.id = id,
                      .name = name,
                      .subtitle = subtitle,
                      .urlString = url,
                      .systemIcon = icon,
                      .accentHex = accent,
                      .isBuiltIn = true,
                      .iconUrl = std::nullopt,
                      .categoryOverride = std::nullopt,
                      .isAdminDynamic = std::nullopt};
}

// Matches anywhere in the text and is case-sensitive, so category() lowercases the name first.
bool containsAny(const std::string& text, std::initializer_list<const char*> needles) {
  for (const char* needle : needles) {
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Compares whole ids, unlike containsAny: "youtube2" does not match "youtube".
bool isOneOf(const std::string& id, std::initializer_list<const char*> ids) {
  for (const char* candidate : ids) {
    if (id == candidate) return true;
  }
  return false;
}

// Missing, null and wrongly typed members all give false, and `out` is then left as it was.
bool readString(const nlohmann::json& json, const char* key, std::string& out) {
  auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

// Absent and null give none; another type than `T` makes decoding fail.
template <typename T>
bool readOptional(const nlohmann::json& json, const char* key, std::optional<T>& out, bool (nlohmann::json::*is)() const noexcept) {
  auto found = json.find(key);
  if (found == json.end() || found->is_null()) return true;
  // `is` must be the check that fits T. It runs before get<T>(), which would throw on a mismatched
  // type.
  if (!((*found).*is)()) return false;
  out = found->get<T>();
  return true;
}

}  // namespace

Rgb rgbOf(AccentColor color) {
  switch (color) {
    case AccentColor::kRed: return {1.0, 0.231, 0.188};
    case AccentColor::kBlue: return {0.0, 0.478, 1.0};
    case AccentColor::kCyan: return {0.196, 0.678, 0.902};
    case AccentColor::kOrange: return {1.0, 0.584, 0.0};
    case AccentColor::kPurple: return {0.686, 0.322, 0.871};
    case AccentColor::kGreen: return {0.204, 0.78, 0.349};
    // Mint leaves the switch for the final return, which also covers a value outside the
    // enumerators. Having no default lets compilers warn when a new colour lacks a case.
    case AccentColor::kMint: break;
  }
  return {0.0, 0.78, 0.745};
}

platform::Url TirnPlatform::url() const {
  if (auto parsed = platform::Url::parse(urlString)) return *parsed;
  // The result is dereferenced unchecked, so kSearchHomeURL must remain an address that parses.
  return *platform::Url::parse(kSearchHomeURL);
}

// A new colour name needs a line here, an enumerator and a case in rgbOf(); without them the entry
// shows as mint.
AccentColor TirnPlatform::accentColor() const {
  if (accentHex == "red") return AccentColor::kRed;
  if (accentHex == "blue") return AccentColor::kBlue;
  if (accentHex == "cyan") return AccentColor::kCyan;
  if (accentHex == "orange") return AccentColor::kOrange;
  if (accentHex == "purple") return AccentColor::kPurple;
  if (accentHex == "green") return AccentColor::kGreen;
  return AccentColor::kMint;
}

std::string TirnPlatform::category() const {
  // An empty override counts as none and falls through to the rules below.
  if (categoryOverride && !categoryOverride->empty()) return *categoryOverride;
  // Ids are tested before names because names can mislead: the built-in browser's display name
  // contains an "x", so the name rules alone would call it "Social".
  if (isOneOf(id, {"instagram", "telegram", "twitter", "reddit", "facebook"})) return "Social";
  if (isOneOf(id, {"youtube", "ytmusic", "twitch"})) return "Entertainment";
  if (isOneOf(id, {"browser", "wikipedia"})) return "Tools";
  std::string lower = platform::lowercased(name);
  // The single "x" is meant for X; any name with an x in it counts as social.
  if (containsAny(lower, {"insta", "gram", "face", "reddit", "x"})) return "Social";
  // Reached only when no social fragment matched. "My Tube" gives "Entertainment", but "Mixtape
  // Music" has already become "Social" through its "x".
  if (containsAny(lower, {"tube", "music", "twitch"})) return "Entertainment";
  return "Tools";
}

const platform::Url& TirnPlatform::googleSignUpURL() {
  // Parsed once, on the first call, and kept for the rest of the program, so the returned
  // reference stays valid. The nested address is percent-encoded to remain a single query value.
  static const platform::Url url =
      *platform::Url::parse("https://accounts.google.com/SignUp?continue=https%3A%2F%2Fmyaccount.google.com%2F");
  return url;
}

const std::vector<TirnPlatform>& TirnPlatform::builtIns() {
  // category() matches these ids exactly; an entry whose id is changed falls back to the rules on
  // its name.
  static const std::vector<TirnPlatform> platforms = {
      builtIn("youtube", "YouTube", "App Mode \u2022 Ad-free + BG", "https://m.youtube.com/", "play.rectangle.fill",
              "red"),
      builtIn("ytmusic", "YT Music", "App Mode \u2022 Full songs + BG", "https://music.youtube.com/", "headphones",
              "red"),
      builtIn("instagram", "Instagram", "App Mode \u2022 Ad-free web", "https://www.instagram.com/", "camera.fill",
              "purple"),
      builtIn("facebook", "Facebook", "App Mode \u2022 Ad-free feed", "https://m.facebook.com/", "person.2.fill",
              "blue"),
      builtIn("telegram", "Telegram", "App Mode \u2022 Media, videos & fast chats", "https://web.telegram.org/k/",
              "paperplane.fill", "cyan"),
      builtIn("twitter", "X / Twitter", "App Mode \u2022 Ad-free feed", "https://x.com/",
              "bubble.left.and.bubble.right.fill", "blue"),
      builtIn("reddit", "Reddit", "App Mode \u2022 Clean discussions", "https://www.reddit.com/", "text.bubble.fill",
              "orange"),
      builtIn("browser", "TAVIX Browser", "Personal Search \u2022 Zero History \u2022 Ad-Free", kSearchHomeURL,
              "safari.fill", "purple"),
  };
  return platforms;
}

nlohmann::ordered_json TirnPlatform::toJson() const {
  // ordered_json keeps insertion order, where plain json would sort the members by name.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id;
  json["name"] = name;
  json["subtitle"] = subtitle;
  json["urlString"] = urlString;
  json["systemIcon"] = systemIcon;
  json["accentHex"] = accentHex;
  json["isBuiltIn"] = isBuiltIn;
  // Presence decides, not the value: an isAdminDynamic of false or an empty iconUrl is still
  // written.
  if (iconUrl) json["iconUrl"] = *iconUrl;
  if (categoryOverride) json["categoryOverride"] = *categoryOverride;
  if (isAdminDynamic) json["isAdminDynamic"] = *isAdminDynamic;
  return json;
}

std::optional<TirnPlatform> TirnPlatform::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  // Filled step by step but returned only after every check has passed, so callers never see a
  // partial entry.
  TirnPlatform entry;
  if (!readString(json, "id", entry.id) || !readString(json, "name", entry.name) ||
      !readString(json, "subtitle", entry.subtitle) || !readString(json, "urlString", entry.urlString) ||
      !readString(json, "systemIcon", entry.systemIcon) || !readString(json, "accentHex", entry.accentHex)) {
    return std::nullopt;
  }
  auto builtInMember = json.find("isBuiltIn");
  // Only a JSON boolean will do; 0 or 1 is refused.
  if (builtInMember == json.end() || !builtInMember->is_boolean()) return std::nullopt;
  entry.isBuiltIn = builtInMember->get<bool>();
  if (!readOptional(json, "iconUrl", entry.iconUrl, &nlohmann::json::is_string) ||
      !readOptional(json, "categoryOverride", entry.categoryOverride, &nlohmann::json::is_string) ||
      !readOptional(json, "isAdminDynamic", entry.isAdminDynamic, &nlohmann::json::is_boolean)) {
    return std::nullopt;
  }
  return entry;
}

}  // namespace tirn::runtime

namespace {

// Mixes one value into the running seed. The shifts bring in the earlier fields, so the order of
// calls affects the result.
template <typename T>
void combine(std::size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// The marker separates an absent value from a present but empty one: absent mixes in only false,
// while a present false mixes in true and then false.
template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value.has_value());  // presence marker
  if (value) combine(seed, *value);
}

}  // namespace

// Equal entries must hash equally, so hash nothing that operator== ignores. An entry used as a key
// in an unordered container must not change while it is there.
std::size_t std::hash<tirn::runtime::TirnPlatform>::operator()(const tirn::runtime::TirnPlatform& p) const noexcept {
  std::size_t seed = 0;
  combine(seed, p.id);
  combine(seed, p.name);
  combine(seed, p.subtitle);
  combine(seed, p.urlString);
  combine(seed, p.systemIcon);
  combine(seed, p.accentHex);
  combine(seed, p.isBuiltIn);
  combineOptional(seed, p.iconUrl);
  combineOptional(seed, p.categoryOverride);
  combineOptional(seed, p.isAdminDynamic);
  return seed;
}
