// Web-clip profiles: a configuration profile that puts one catalog entry on
// a phone's home screen as a stand-alone, full-screen icon. Built by plain
// concatenation, laid out like the DNS profile (LF line ends, four spaces
// per level, no line end after the closing tag). Pure functions.
#pragma once

#include <functional>
#include <string>

#include "app/runtime/tirn_platform.h"

namespace tirn::services {

// `id` with every character but ASCII letters, digits, "_" and "-" removed.
std::string webClipSafeId(const std::string& id);
// "tirn-" + safe id + ".mobileconfig"
std::string webClipFileName(const std::string& id);
// "&" to "&amp;" first, then "<" to "&lt;" and ">" to "&gt;"; nothing else
// (quotes stand in element text and need no escaping); the control
// characters XML forbids are left out.
std::string xmlEscape(const std::string& text);
// A fresh random UUID as upper-case hyphenated text.
std::string newUuidText();

// The profile for `platform` with the icon's base64 text (inserted as it
// is). `makeUuid` is called twice: the profile's UUID, then the payload's.
std::string buildWebClipMobileConfig(const runtime::TirnPlatform& platform, const std::string& iconBase64,
                                     const std::function<std::string()>& makeUuid = newUuidText);

}  // namespace tirn::services
