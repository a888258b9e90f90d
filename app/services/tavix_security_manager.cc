#include "app/services/tavix_security_manager.h"

#include <set>

#include "app/services/config_json.h"
#include "platform/main_queue.h"
#include "platform/private_files.h"
#include "platform/url.h"

namespace tirn::services {
namespace {

using Json = nlohmann::json;

std::string storedString(const platform::UserDefaults& defaults, const std::string& key) {
  auto value = defaults.value(key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A server base address as the requests use it: trimmed, less one
// trailing "/" (an address ending in "//" keeps one).
std::string normalisedServer(std::string_view address) {
  std::string server = trimWhitespaceAndNewlines(address);
  if (server.ends_with('/')) server.pop_back();
  return server;
}

}  // namespace

std::string signedConfigCachePath(const platform::AppDirectories& dirs) {
  const std::string name = std::string("/") + kSignedConfigFileName;
  if (!dirs.data.empty() && (platform::ensurePrivateDirectory(dirs.data) || platform::isOwnDirectory(dirs.data)))
    return dirs.data + name;
  std::string runtime = platform::privateRuntimeDirectory();
  if (!runtime.empty()) return runtime + name;
  std::string temporary = platform::makePrivateTemporaryDirectory();
  return temporary.empty() ? std::string() : temporary + name;
}

TavixSecurityManager::TavixSecurityManager(platform::UserDefaults& defaults, platform::HttpSession& http,
                                           ConfigSignatureCheck check, SecurityManagerOptions options)
    : signedConfig(services::defaultLocalConfig()),
      defaults_(defaults),
      http_(http),
      check_(std::move(check)),
      options_(std::move(options)) {
  if (auto stored = defaults_.value(lastNoticeKey)) lastSeenNoticeAt.set(jsonInt64(*stored).value_or(0));

  // Addresses of a developer's own network do not work anywhere else.
  if (options_.servers.isStale(trimWhitespaceAndNewlines(storedString(defaults_, serverKey))))
    defaults_.set(serverKey, options_.servers.defaultServerURL);

  if (!options_.cacheFilePath.empty()) {
    // The cache holds one configuration, far below the request's cap.
    auto cached = platform::readFileUpTo(options_.cacheFilePath, options_.maxBodyBytes);
    if (cached && !cached->empty()) signedConfig.set(services::parseSignedConfig(*cached, currentServerURL()));
  }
}

TavixSecurityManager::~TavixSecurityManager() = default;

std::string TavixSecurityManager::currentServerURL() const {
  auto stored = defaults_.value(serverKey);
  std::string server = normalisedServer(stored && stored->is_string() ? stored->get<std::string>()
                                                                      : options_.servers.defaultServerURL);
  return server.empty() ? options_.servers.defaultServerURL : server;
}

void TavixSecurityManager::markNoticesSeen(std::int64_t createdAt) {
  if (createdAt <= lastSeenNoticeAt.get()) return;
  lastSeenNoticeAt.set(createdAt);
  defaults_.set(lastNoticeKey, createdAt);
}

std::vector<std::string> TavixSecurityManager::candidateServers() const {
  // The current server comes first, already in shape.
  std::vector<std::string> candidates{currentServerURL()};
  std::set<std::string> seen{candidates[0]};
  auto stored = defaults_.value(fallbackServersKey);
  if (!stored || !stored->is_array()) return candidates;
  // Each server once, fallbacks shaped like the current server, so
  // "https://b/" asks "https://b/api/v1/config" and equals "https://b".
  for (const Json& entry : *stored) {
    if (!entry.is_string()) continue;
    const std::string& text = entry.get_ref<const std::string&>();
    if (!trimWhitespaceAndNewlines(text).starts_with("http")) continue;
    std::string server = normalisedServer(text);
    if (seen.insert(server).second) candidates.push_back(server);
  }
  return candidates;
}

void TavixSecurityManager::fetchSignedAdminConfig(std::function<void()> done) {
  auto pass = std::make_unique<Pass>();
  pass->id = nextPassId_++;
  pass->candidates = candidateServers();
  pass->done = std::move(done);
  std::uint64_t id = pass->id;
  passes_[id] = std::move(pass);
  tryNext(id);
}

void TavixSecurityManager::tryNext(std::uint64_t passId) {
  Pass& pass = *passes_.at(passId);
  while (pass.next < pass.candidates.size()) {
    std::string server = pass.candidates[pass.next++];
    std::string address = server + "/api/v1/config";
    if (!platform::Url::parse(address)) continue;
    pass.request = http_.get(address, {.maxBodyBytes = options_.maxBodyBytes, .deadline = options_.requestDeadline},
                             [this, passId, server](platform::HttpResult result) {
                               onReply(passId, server, std::move(result));
                             });
    return;
  }
  endPass(passId);
}

std::optional<std::string> TavixSecurityManager::acceptedConfigText(const platform::HttpResult& result) const {
  // The status code is not looked at: the signed body alone decides.
  const auto* response = std::get_if<platform::HttpResponse>(&result);
  if (!response) return std::nullopt;
  auto envelope = parseJsonDocument(response->body);
  if (!envelope || !envelope->is_object()) return std::nullopt;
  auto ok = envelope->find("ok");
  auto payload = envelope->find("payload_b64");
  auto signature = envelope->find("sig_b64");
  if (ok == envelope->end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
  if (payload == envelope->end() || !payload->is_string()) return std::nullopt;
  if (signature == envelope->end() || !signature->is_string()) return std::nullopt;

  auto verdict = parseJsonDocument(check_(payload->get<std::string>(), signature->get<std::string>()));
  if (!verdict || !verdict->is_object()) return std::nullopt;
  auto accepted = verdict->find("ok");
  auto config = verdict->find("config");
  if (accepted == verdict->end() || !accepted->is_boolean() || !accepted->get<bool>()) return std::nullopt;
  // A bare string, number, boolean or null is no document of its own.
  if (config == verdict->end() || !(config->is_object() || config->is_array())) return std::nullopt;
  return config->dump(-1, ' ', false, Json::error_handler_t::replace);
}

void TavixSecurityManager::onReply(std::uint64_t passId, const std::string& server, platform::HttpResult result) {
  std::optional<std::string> text = acceptedConfigText(result);
  if (!text) {
    tryNext(passId);
    return;
  }
  adopt(passId, server, *text);
  endPass(passId);
}

void TavixSecurityManager::adopt(std::uint64_t passId, const std::string& server, const std::string& configText) {
  // A newer pass has already decided: an older reply arriving late must
  // not roll the configuration, the cache or the addresses back.
  if (passId < newestAdoptedPass_) return;
  newestAdoptedPass_ = passId;

  // A failed write leaves the old cache; the fresh configuration is still
  // shown.
  if (!options_.cacheFilePath.empty()) platform::writeFileAtomically(options_.cacheFilePath, configText);
  signedConfig.set(services::parseSignedConfig(configText, server));

  const SignedConfigData& config = signedConfig.get();
  if (config.activeServerUrl.starts_with("http") && config.activeServerUrl != currentServerURL())
    defaults_.set(serverKey, config.activeServerUrl);
  if (!config.fallbackUrls.empty()) defaults_.set(fallbackServersKey, config.fallbackUrls);
}

void TavixSecurityManager::endPass(std::uint64_t passId) {
  auto found = passes_.find(passId);
  if (found == passes_.end()) return;
  auto done = std::move(found->second->done);
  // The request that called us is finished; dropping it is safe.
  found->second->request.forget();
  passes_.erase(found);
  // Not inside the request's own callback: `done` may start the next pass.
  if (done) platform::postToMain(std::move(done));
}

}  // namespace tirn::services
