// The administration configuration service: keeps the configuration the
// screens show and the addresses of the maker's server.
//
// At start it shows the configuration cached on disk (or the built-in
// default). fetchSignedAdminConfig() asks the current server and then the
// stored fallback servers, in order, for a signed configuration; the first
// one whose signature the check accepts is cached, parsed, published and
// its server addresses adopted; the rest are not asked. When every server
// fails nothing changes. Failures are silent: nothing is logged or shown.
//
// Overlapping passes each run to their end, but a pass that finishes after
// a newer pass has succeeded changes nothing: the newest successful pass
// decides the configuration, the cache file and the stored addresses.
//
// Main thread only. The collaborators passed in must outlive the manager;
// destroying it cancels its requests (their passes end without effect).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/services/server_settings.h"
#include "app/services/signed_config.h"
#include "platform/app_directories.h"
#include "platform/http_session.h"
#include "platform/published.h"
#include "platform/user_defaults.h"

namespace tirn::services {

// The signature check over an envelope's two texts, returning the verdict
// JSON ({"ok":true,"config":...} or {"ok":false,"error":"..."}); the
// composition root fills it from TirnCoreBridge::verifyConfigJSON.
using ConfigSignatureCheck =
    std::function<std::string(const std::string& payloadB64, const std::string& sigB64)>;

inline constexpr char kSignedConfigFileName[] = "tavix_signed_cfg.json";

// Where the cache file lives: Tirn's data directory (made 0700 when
// missing); when that cannot be made or is not the user's, a private
// runtime directory, else a fresh private temporary directory; never a
// folder others can write to. "" when none can be had (no cache then).
std::string signedConfigCachePath(const platform::AppDirectories& dirs);

struct SecurityManagerOptions {
  ServerSettings servers = ServerSettings::fromBuild();
  std::string cacheFilePath;  // see signedConfigCachePath(); "" keeps no cache
  std::chrono::milliseconds requestDeadline{60000};
  std::size_t maxBodyBytes = 1 << 20;
};

class TavixSecurityManager {
 public:
  TavixSecurityManager(platform::UserDefaults& defaults, platform::HttpSession& http, ConfigSignatureCheck check,
                       SecurityManagerOptions options);
  ~TavixSecurityManager();
  TavixSecurityManager(const TavixSecurityManager&) = delete;
  TavixSecurityManager& operator=(const TavixSecurityManager&) = delete;

  const std::string serverKey = kServerKey;
  const std::string fallbackServersKey = kFallbackServersKey;
  const std::string lastNoticeKey = kLastNoticeKey;

  // What the screens show; written only by this class.
  platform::Published<SignedConfigData> signedConfig;
  // The newest notice time the user has seen; only rises.
  platform::Published<std::int64_t> lastSeenNoticeAt;

  // The stored server address (the default when none), trimmed, less one
  // trailing "/"; the default when that leaves nothing.
  std::string currentServerURL() const;

  // Raises lastSeenNoticeAt to `createdAt` and stores it; a value not above
  // the current one changes and writes nothing.
  void markNoticesSeen(std::int64_t createdAt);

  // One pass over the servers (see the file comment). `done`, when given,
  // runs on the main loop once the pass has ended, whatever its outcome.
  void fetchSignedAdminConfig(std::function<void()> done = nullptr);

  // The reader and the default value.
  static SignedConfigData parseSignedConfig(std::string_view raw, std::string_view serverURL) {
    return services::parseSignedConfig(raw, serverURL);
  }
  static std::string resolveMediaURL(std::string_view value, std::string_view serverURL) {
    return services::resolveMediaURL(value, serverURL);
  }
  static SignedConfigData defaultLocalConfig() { return services::defaultLocalConfig(); }

 private:
  // Reads its state for tests (tests/app/services/tavix_security_manager_support.h).
  friend struct TavixSecurityManagerProbe;

  struct Pass {
    std::uint64_t id = 0;
    std::vector<std::string> candidates;
    std::size_t next = 0;
    std::function<void()> done;
    platform::HttpRequest request;
  };

  std::vector<std::string> candidateServers() const;
  void tryNext(std::uint64_t passId);
  void onReply(std::uint64_t passId, const std::string& server, platform::HttpResult result);
  // The configuration text of an accepted reply, or none.
  std::optional<std::string> acceptedConfigText(const platform::HttpResult& result) const;
  void adopt(std::uint64_t passId, const std::string& server, const std::string& configText);
  void endPass(std::uint64_t passId);

  platform::UserDefaults& defaults_;
  platform::HttpSession& http_;
  ConfigSignatureCheck check_;
  SecurityManagerOptions options_;
  std::map<std::uint64_t, std::unique_ptr<Pass>> passes_;
  std::uint64_t nextPassId_ = 1;
  std::uint64_t newestAdoptedPass_ = 0;
};

}  // namespace tirn::services
