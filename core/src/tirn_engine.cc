/*
 * Turns each question into a form the filter engine behind EngineAdapter accepts and shapes the
 * answer. A host check becomes an address check through check_network_request. A page query either
 * fills a CosmeticResult or goes to the JSON writer, which shares the engine's generic selectors.
 * Conversion works on a single list and needs no engine.
 */
#include "core/src/tirn_engine.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "core/src/builtin_filter_list.h"
#include "engine/utils/unicode_text.h"

namespace tirn {

// The result is a view into `host` and lives no longer than that text. " ads.example.com.. " gives
// "ads.example.com"; "localhost." shrinks to "localhost", which has no dot left, and gives
// nullopt.
std::optional<std::string_view> dns_lookup_host(std::string_view host) {
  std::string_view name = trim_unicode_whitespace(host);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.empty() || name.find('.') == std::string_view::npos) return std::nullopt;
  return name;
}

// json_writer_ reads the selectors from the engine_ member, not from the moved-from parameter, so
// engine_ must stay declared before it in the class.
TirnEngine::TirnEngine(EngineAdapter engine)
    : engine_(std::move(engine)), json_writer_(engine_.generic_selectors()) {}

TirnEngine TirnEngine::create(std::optional<std::string_view> extra_rules) {
  std::vector<std::string> lists;
  lists.emplace_back(builtin_filter_list());
  if (extra_rules && !trim_unicode_whitespace(*extra_rules).empty()) {
    lists.emplace_back(*extra_rules);
  }
  return TirnEngine(EngineAdapter::build(std::move(lists)));
}

NetworkCheckResult TirnEngine::check_network_request(std::string_view url,
                                                     std::string_view source_url,
                                                     std::string_view request_type) {
  return engine_.check_network_request(url, source_url, request_type);
}

bool TirnEngine::should_block_dns_domain(std::string_view host) {
  std::optional<std::string_view> name = dns_lookup_host(host);
  if (!name) return false;
  std::string url = "https://";
  url.append(*name).append("/");
  return check_network_request(url, kDnsCheckSourceUrl, "other").blocked;
}

CosmeticResult TirnEngine::cosmetic_resources(std::string_view url) {
  const PageSelectorViews page = engine_.url_cosmetic_selectors(url);
  CosmeticResult result;
  if (page.with_generic) {
    const std::span<const std::string_view> generic = engine_.generic_selectors();
    result.hide_selectors.reserve(generic.size() + page.specific.size());
    std::vector<std::size_t> excepted;
    merge_page_selectors(
        generic, json_writer_.generic_keys(), page, excepted,
        [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) result.hide_selectors.emplace_back(generic[i]);
        },
        [&](std::string_view text) { result.hide_selectors.emplace_back(text); });
  } else {
    result.hide_selectors.assign(page.specific.begin(), page.specific.end());
  }
  result.injected_script = page.injected_script;
  result.generichide = page.generichide;
  return result;
}

MallocText TirnEngine::cosmetic_resources_text(std::string_view url) {
  if (!json_writer_.has_generic()) {
    // A generic selector that is not UTF-8: the answers that hold it are
    // refused, and the others written from the result.
    const std::optional<std::string> json = write_cosmetic_json(cosmetic_resources(url));
    if (!json) return nullptr;
    // The C interface hands this block out and takes it back through std::free, hence malloc. The
    // extra byte carries the terminating NUL from c_str.
    MallocText block(static_cast<char*>(std::malloc(json->size() + 1)));
    if (block == nullptr) std::abort();
    std::memcpy(block.get(), json->c_str(), json->size() + 1);
    return block;
  }
  return json_writer_.write(engine_.generic_selectors(), engine_.url_cosmetic_selectors(url));
}

Expected<std::string, ConversionError> TirnEngine::to_ios_content_blocking_json(
    std::optional<std::string_view> filter_list) {
  // The conversion consumes its list, so it gets its own copy. A present but empty list counts as
  // given and does not fall back to the built-in one.
  std::string list(filter_list ? *filter_list : builtin_filter_list());
  return EngineAdapter::convert_to_content_blocking(std::move(list));
}

}  // namespace tirn
