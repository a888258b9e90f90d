// What tests read of a TavixSecurityManager beyond its calls.
#pragma once

#include <string>

#include "app/services/tavix_security_manager.h"

namespace tirn::services {

struct TavixSecurityManagerProbe {
  // Where the last verified configuration is cached.
  static const std::string& cfgFilePath(const TavixSecurityManager& manager) { return manager.options_.cacheFilePath; }
};

}  // namespace tirn::services
