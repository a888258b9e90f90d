// TirnCoreBridge: the application's only caller of the core's C interface
// (core/include/tirn_core.h) and the only owner of the engine handle.
//
// The engine may be used by one thread at a time, while the application asks
// it from several (page cosmetic queries on workers, popup host checks on the
// main thread), so every call that passes the handle, its creation and its
// release included, runs under one lock. The conversion of the built-in list
// and the signature check take no handle and no lock.
//
// Every text the core returns is copied and handed back to tirn_string_free
// before the call returns; the bridge keeps no core memory between calls.
//
// Made once by the composition root and handed down by reference. GTK-free
// (it is also built without the application, for the sanitizer runs).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/include/tirn_core.h"

namespace tirn::runtime {

// The cosmetic answer for one page address.
struct CosmeticResourcesPayload {
  std::vector<std::string> hide_selectors;  // CSS selectors to hide, sorted by the core
  std::string injected_script;              // a script for the page; empty when none
  bool generichide = false;                 // a generic-hiding exception matched the page

  bool operator==(const CosmeticResourcesPayload&) const = default;
};

// The core's functions as the bridge calls them. real() is the linked core;
// tests replace members to count calls or to make the core fail.
struct CoreFunctions {
  std::function<TirnEngineHandle*(const char* extraRules)> engineNew;
  std::function<void(TirnEngineHandle*)> engineFree;
  std::function<char*(TirnEngineHandle*, const char* url)> cosmeticResources;
  std::function<char*(const char* filterList)> convertToContentBlocking;
  std::function<bool(TirnEngineHandle*, const char* host)> shouldBlockDnsDomain;
  std::function<char*(const char* payload, const char* signature)> verifyConfigJson;
  std::function<void(char*)> stringFree;

  static CoreFunctions real();
};

class TirnCoreBridge {
 public:
  // The verdict given when the core answers a signature check with nothing.
  static constexpr const char kNullVerdict[] = R"({"ok":false,"error":"null_ptr"})";

  // Over the linked core.
  TirnCoreBridge();
  explicit TirnCoreBridge(CoreFunctions core);
  // Frees the engine, if one was made.
  ~TirnCoreBridge();
  TirnCoreBridge(const TirnCoreBridge&) = delete;
  TirnCoreBridge& operator=(const TirnCoreBridge&) = delete;

  // Builds the engine (from the built-in list) unless it exists. Building
  // takes a while: the start-up calls this on a worker thread. Every other
  // call that needs the engine builds it on first use too.
  void prepareEngine();

  // The cosmetic answer for `pageUrl`; none when the core gave no answer or
  // one that does not decode, so that callers can tell a failure from a
  // page with nothing to hide. Any thread.
  std::optional<CosmeticResourcesPayload> cosmeticResources(const std::string& pageUrl);
  // True when the engine blocks `host`; false without an engine. Any thread.
  bool shouldBlockDnsDomain(const std::string& host);

  // The built-in list as content-rule JSON, converted on the first call that
  // succeeds and then kept. None when the conversion failed (no text, or the
  // empty list "[]", which the web engine refuses): nothing is kept then, so
  // the next call converts again. Any thread; slow on its first success.
  std::optional<std::string> contentBlockingJSON();

  // The core's verdict JSON on a signed configuration (payload and
  // signature in base64). Needs no engine; any thread.
  std::string verifyConfigJSON(const std::string& payloadB64, const std::string& sigB64) const;

  // Decodes the core's cosmetic JSON: the three members are required (extra
  // ones are ignored) and must have their types. None otherwise.
  static std::optional<CosmeticResourcesPayload> decodeCosmeticResources(std::string_view json);

 private:
  // Reads its state for tests (tests/app/runtime/runtime_probes_support.h).
  friend struct TirnCoreBridgeProbe;

  // Copies the core's text and frees it; none for a null text.
  std::optional<std::string> take(char* text) const;
  // The handle, made on first use. Call with engineLock_ held.
  TirnEngineHandle* engineLocked();

  CoreFunctions core_;
  mutable std::mutex engineLock_;
  TirnEngineHandle* engine_ = nullptr;  // guarded by engineLock_
  bool engineTried_ = false;            // guarded by engineLock_
  std::mutex conversionLock_;
  std::optional<std::string> contentBlockingJson_;  // guarded by conversionLock_
};

}  // namespace tirn::runtime
