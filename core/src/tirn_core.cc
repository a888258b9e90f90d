// The exported functions. Each is noexcept: that is the guard around its
// body, so an exception from an internal fault (a broken assumption, memory
// exhausted) ends the process instead of unwinding into a C caller. Bad
// arguments never throw; they are answered in band below.
#include "tirn_core.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/src/config_signer.h"
#include "core/src/security.h"
#include "core/src/tirn_engine.h"
#include "core/src/utf8.h"

// The heap block behind an engine handle.
struct TirnEngineHandle {
  tirn::TirnEngine engine;
};

namespace {

// A text argument: absent when null or not UTF-8.
std::optional<std::string_view> read_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view view(text);
  if (!tirn::is_valid_utf8(view)) return std::nullopt;
  return view;
}

// A newly allocated C string with the bytes of `text`, or null when `text`
// holds a NUL byte (a C string could not carry all of it).
char* owned_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return nullptr;
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out == nullptr) std::abort();
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace

extern "C" {

TirnEngineHandle* tirn_engine_new(const char* extra_rules) noexcept {
  return new TirnEngineHandle{tirn::TirnEngine::create(read_text(extra_rules))};
}

void tirn_engine_free(TirnEngineHandle* engine) noexcept { delete engine; }

char* tirn_cosmetic_resources(TirnEngineHandle* engine, const char* url) noexcept {
  if (engine == nullptr) return owned_text(tirn::kEmptyCosmeticJson);
  // The answer is written straight into the block handed out; it holds no
  // NUL byte, as JSON escapes one.
  tirn::MallocText json = engine->engine.cosmetic_resources_text(read_text(url).value_or(""));
  return json ? json.release() : owned_text(tirn::kEmptyCosmeticJson);
}

char* tirn_convert_to_ios_content_blocking(const char* filter_list) noexcept {
  tirn::Expected<std::string, tirn::ConversionError> json =
      tirn::TirnEngine::to_ios_content_blocking_json(read_text(filter_list));
  // The error text stays inside the core; the caller sees an empty list.
  return owned_text(json ? std::string_view(*json) : std::string_view("[]"));
}

bool tirn_should_block_dns_domain(TirnEngineHandle* engine, const char* host) noexcept {
  if (engine == nullptr) return false;
  std::optional<std::string_view> name = read_text(host);
  if (!name) return false;
  return engine->engine.should_block_dns_domain(*name);
}

char* tirn_verify_config_json(const char* payload, const char* signature) noexcept {
  std::string verdict = tirn::security::verify_signed_config(
      read_text(payload).value_or(""), read_text(signature).value_or(""), tirn::config_signer());
  return owned_text(verdict);
}

void tirn_string_free(char* text) noexcept { std::free(text); }

}  // extern "C"
