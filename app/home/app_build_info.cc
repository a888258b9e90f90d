/*
 * Supplies the version and build number from build-time macros, falling back to the values here
 * when the build defines none.
 */
#include "app/home/app_build_info.h"

#ifndef TIRN_APP_VERSION
#define TIRN_APP_VERSION "2.2"
#endif
#ifndef TIRN_APP_BUILD_NUMBER
#define TIRN_APP_BUILD_NUMBER 7
#endif

namespace tirn::home {

std::int64_t currentBuildNumber() { return TIRN_APP_BUILD_NUMBER; }

std::string currentVersionString() { return TIRN_APP_VERSION; }

std::string currentVersionLabel() {
  // With the fallback values this gives "v2.2 (7)".
  return "v" + currentVersionString() + " (" + std::to_string(currentBuildNumber()) + ")";
}

}  // namespace tirn::home
