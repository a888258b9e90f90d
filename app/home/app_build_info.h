// Tirn's version and build number. Linux has no application bundle to read
// them from, so they are build settings (TIRN_APP_VERSION,
// TIRN_APP_BUILD_NUMBER); the build number is at least the one the default
// configuration publishes, so no update is offered to a current build.
#pragma once

#include <cstdint>
#include <string>

namespace tirn::home {

std::int64_t currentBuildNumber();
// The version alone ("2.2").
std::string currentVersionString();
// "v<version> (<build>)".
std::string currentVersionLabel();

}  // namespace tirn::home
