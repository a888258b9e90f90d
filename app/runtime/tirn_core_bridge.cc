/*
 * Calls the core through a table of replaceable functions and turns its C results into C++ values.
 * Calls that need the engine hold engineLock_ and get the handle from engineLocked(), which builds
 * it on first use. The list conversion has a lock of its own, so a slow conversion does not hold
 * up engine queries. Returned texts pass through take(), and a failure reaches the caller as an
 * empty optional, false or the fixed verdict.
 */
#include "app/runtime/tirn_core_bridge.h"

#include <nlohmann/json.hpp>

namespace tirn::runtime {

CoreFunctions CoreFunctions::real() {
  CoreFunctions core;
  core.engineNew = [](const char* extraRules) { return tirn_engine_new(extraRules); };
  core.engineFree = [](TirnEngineHandle* engine) { tirn_engine_free(engine); };
  core.cosmeticResources = [](TirnEngineHandle* engine, const char* url) { return tirn_cosmetic_resources(engine, url); };
  core.convertToContentBlocking = [](const char* list) { return tirn_convert_to_ios_content_blocking(list); };
  core.shouldBlockDnsDomain = [](TirnEngineHandle* engine, const char* host) {
    return tirn_should_block_dns_domain(engine, host);
  };
  core.verifyConfigJson = [](const char* payload, const char* signature) {
    return tirn_verify_config_json(payload, signature);
  };
  core.stringFree = [](char* text) { tirn_string_free(text); };
  return core;
}

TirnCoreBridge::TirnCoreBridge() : TirnCoreBridge(CoreFunctions::real()) {}

// Only stores the table; no engine is built yet. A replacement table must fill every member that
// will be reached, since calling an empty std::function throws std::bad_function_call.
TirnCoreBridge::TirnCoreBridge(CoreFunctions core) : core_(std::move(core)) {}

// The lock waits for a call already running, but the mutex dies with the object, so no thread may
// start a call once destruction begins.
TirnCoreBridge::~TirnCoreBridge() {
  std::lock_guard<std::mutex> hold(engineLock_);
  if (engine_) core_.engineFree(engine_);
  engine_ = nullptr;
}

std::optional<std::string> TirnCoreBridge::take(char* text) const {
  if (!text) return std::nullopt;
  // The copy has to come first: the core's text is gone after stringFree.
  std::string copy(text);
  core_.stringFree(text);
  return copy;
}

TirnEngineHandle* TirnCoreBridge::engineLocked() {
  // One attempt: the core never gives a null handle, and if it did, asking
  // again on every page would only repeat the cost.
  if (!engineTried_) {
    // Set before the call, so a null result also uses up the attempt. The bridge then stays
    // without an engine for its whole life.
    engineTried_ = true;
    engine_ = core_.engineNew(nullptr);
  }
  return engine_;
}

// A query that arrives during the build waits on the lock and then uses the finished engine.
void TirnCoreBridge::prepareEngine() {
  std::lock_guard<std::mutex> hold(engineLock_);
  engineLocked();
}

std::optional<CosmeticResourcesPayload> TirnCoreBridge::cosmeticResources(const std::string& pageUrl) {
  char* answer = nullptr;
  {
    std::lock_guard<std::mutex> hold(engineLock_);
    TirnEngineHandle* engine = engineLocked();
    if (!engine) return std::nullopt;
    answer = core_.cosmeticResources(engine, pageUrl.c_str());
  }
  // Decoded outside the lock: the text is ours now.
  std::optional<std::string> text = take(answer);
  if (!text) return std::nullopt;
  return decodeCosmeticResources(*text);
}

bool TirnCoreBridge::shouldBlockDnsDomain(const std::string& host) {
  std::lock_guard<std::mutex> hold(engineLock_);
  TirnEngineHandle* engine = engineLocked();
  // Without an engine no host is blocked.
  if (!engine) return false;
  return core_.shouldBlockDnsDomain(engine, host.c_str());
}

std::optional<std::string> TirnCoreBridge::contentBlockingJSON() {
  // Held across the conversion, so callers that come meanwhile wait for its
  // result instead of converting again.
  std::lock_guard<std::mutex> hold(conversionLock_);
  if (contentBlockingJson_) return contentBlockingJson_;
  std::optional<std::string> json = take(core_.convertToContentBlocking(nullptr));
  if (!json || *json == "[]") return std::nullopt;
  // Moving empties json's string, so the kept member is what gets returned, as a copy the caller
  // owns.
  contentBlockingJson_ = std::move(json);
  return contentBlockingJson_;
}

std::string TirnCoreBridge::verifyConfigJSON(const std::string& payloadB64, const std::string& sigB64) const {
  std::optional<std::string> verdict = take(core_.verifyConfigJson(payloadB64.c_str(), sigB64.c_str()));
  return verdict ? *verdict : std::string(kNullVerdict);
}

std::optional<CosmeticResourcesPayload> TirnCoreBridge::decodeCosmeticResources(std::string_view json) {
  // With exceptions off, malformed text gives a discarded value, which is_object() refuses like
  // any other non-object.
  nlohmann::json value = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  auto selectors = value.find("hide_selectors");
  auto script = value.find("injected_script");
  auto generic = value.find("generichide");
  if (selectors == value.end() || !selectors->is_array()) return std::nullopt;
  if (script == value.end() || !script->is_string()) return std::nullopt;
  if (generic == value.end() || !generic->is_boolean()) return std::nullopt;
  CosmeticResourcesPayload payload;
  payload.hide_selectors.reserve(selectors->size());
  for (const nlohmann::json& selector : *selectors) {
    // One wrong element refuses the whole answer: ["#ad", 1] gives none, while an empty array is a
    // valid answer with nothing to hide.
    if (!selector.is_string()) return std::nullopt;
    payload.hide_selectors.push_back(selector.get<std::string>());
  }
  payload.injected_script = script->get<std::string>();
  payload.generichide = generic->get<bool>();
  return payload;
}

}  // namespace tirn::runtime
