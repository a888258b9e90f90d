// The drawn icon of a web clip: a 180 x 180 square in the platform's brand
// style, drawn with cairo and pango and encoded as PNG. Its brand key has a
// rule of its own, not the home screen's icon key. Pure, main thread or any.
#pragma once

#include <string>

#include "app/runtime/tirn_platform.h"

namespace tirn::services {

inline constexpr int kWebClipIconSide = 180;
// Drawn on the custom design when the name is empty.
inline constexpr char kWebClipPlaceholderLetter[] = "T";

// One of "youtube", "ytmusic", "instagram", "facebook", "telegram",
// "twitter", "reddit", "twitch", "wikipedia", "browser", "custom".
std::string webClipIconKey(const std::string& id, const std::string& name);

// The PNG bytes of the drawn icon, `scale` pixels per point (180 * scale
// pixels wide); empty when encoding fails.
std::string renderPlatformIconPNG(const runtime::TirnPlatform& platform, int scale = 1);

}  // namespace tirn::services
