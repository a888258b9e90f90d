// Any bytes through the C interface: the input, cut at its first two NUL
// bytes, is a payload (also tried as a filter list), a signature and a host
// name or page address. Every call must answer in band, in its fixed form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tirn_core.h"

namespace {

TirnEngineHandle* shared_engine() {
  static TirnEngineHandle* engine = tirn_engine_new(nullptr);
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  input.push_back('\0');
  input.push_back('\0');
  input.push_back('\0');
  const char* payload = input.c_str();
  const char* signature = payload + std::strlen(payload) + 1;
  const char* host = signature + std::strlen(signature) + 1;
  if (host > input.data() + input.size() - 1) host = input.data() + input.size() - 1;

  if (char* verdict = tirn_verify_config_json(payload, signature)) {
    std::string_view text(verdict);
    if (!text.starts_with(R"({"ok":true,"config":)") &&
        !text.starts_with(R"({"ok":false,"error":")")) {
      __builtin_trap();
    }
    tirn_string_free(verdict);
  }

  TirnEngineHandle* engine = shared_engine();
  (void)tirn_should_block_dns_domain(engine, host);
  if (char* json = tirn_cosmetic_resources(engine, host)) {
    if (std::string_view(json).substr(0, 19) != R"({"hide_selectors":[)") __builtin_trap();
    tirn_string_free(json);
  }
  // The payload as a filter list, when it is short and ASCII: any other
  // text would convert the whole built-in list, far too slow per input.
  const std::string_view list(payload);
  if (list.size() < 512 &&
      std::all_of(list.begin(), list.end(), [](char c) { return (c & 0x80) == 0; })) {
    if (char* rules = tirn_convert_to_ios_content_blocking(payload)) {
      if (rules[0] != '[') __builtin_trap();
      tirn_string_free(rules);
    }
  }
  return 0;
}
