#include "core/src/tirn_engine.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/src/builtin_filter_list.h"
#include "engine/utils/unicode_text.h"

namespace tirn {

std::optional<std::string_view> dns_lookup_host(std::string_view host) {
  std::string_view name = trim_unicode_whitespace(host);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  if (name.empty() || name.find('.') == std::string_view::npos) return std::nullopt;
  return name;
}

std::optional<std::string> write_cosmetic_json(const CosmeticResult& result) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["hide_selectors"] = result.hide_selectors;
  object["injected_script"] = result.injected_script;
  object["generichide"] = result.generichide;
  try {
    // Compact, "/" and non-ASCII left as they are; a text that is not UTF-8
    // makes the strict writer fail, which the caller answers in band.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
  } catch (const nlohmann::ordered_json::type_error&) {
    return std::nullopt;
  }
}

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
  Expected<Request, RequestError> request = Request::create(url, source_url, request_type, "get");
  if (!request) return {};
  RequestDecision decision = engine_.check_network_request(*request);
  NetworkCheckResult result;
  result.redirect = std::move(decision.redirect);
  result.rewritten_url = std::move(decision.rewritten_url);
  result.important = decision.important;
  result.has_exception = decision.has_exception;
  result.blocked = decision.important || (decision.matched && !decision.has_exception);
  return result;
}

bool TirnEngine::should_block_dns_domain(std::string_view host) {
  std::optional<std::string_view> name = dns_lookup_host(host);
  if (!name) return false;
  std::string url = "https://";
  url.append(*name).append("/");
  return check_network_request(url, kDnsCheckSourceUrl, "other").blocked;
}

CosmeticResult TirnEngine::cosmetic_resources(std::string_view url) {
  PageResources resources = engine_.url_cosmetic_resources(url);
  CosmeticResult result;
  result.hide_selectors = std::move(resources.hide_selectors);
  // std::string compares as unsigned bytes, which is the order promised.
  std::sort(result.hide_selectors.begin(), result.hide_selectors.end());
  result.hide_selectors.erase(
      std::unique(result.hide_selectors.begin(), result.hide_selectors.end()),
      result.hide_selectors.end());
  result.injected_script = std::move(resources.injected_script);
  result.generichide = resources.generichide;
  return result;
}

Expected<std::string, ConversionError> TirnEngine::to_ios_content_blocking_json(
    std::optional<std::string_view> filter_list) {
  std::string list(filter_list ? *filter_list : builtin_filter_list());
  return EngineAdapter::convert_to_content_blocking(std::move(list));
}

}  // namespace tirn
