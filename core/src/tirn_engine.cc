#include "core/src/tirn_engine.h"

#include <algorithm>
#include <cstddef>
#include <span>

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

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kSelectorsOpen = R"({"hide_selectors":[)";
constexpr std::string_view kScriptMember = R"(],"injected_script":)";
constexpr std::string_view kGenerichideTrue = R"(,"generichide":true})";
constexpr std::string_view kGenerichideFalse = R"(,"generichide":false})";

// Appends texts to `out` as JSON strings with the library's own serializer
// and escape rules: compact, "/" and non-ASCII left as they are, and a text
// that is not UTF-8 refused (Json::type_error). One serializer and one
// string value serve every text, so nothing is copied into a document; a
// text with nothing to escape (printable ASCII without '"' and '\', which
// the library writes as it stands) is copied between quotes directly.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

  void write(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) {
          return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        })) {
      out_.push_back('"');
      out_.append(text);
      out_.push_back('"');
      return;
    }
    if (!serializer_) {
      serializer_.emplace(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                          Json::error_handler_t::strict);
    }
    value_.get_ref<std::string&>().assign(text);
    // The serializer flushes its buffer before it returns, so `out` may be
    // appended to directly between two texts.
    serializer_->dump(value_, /*pretty_print=*/false, /*ensure_ascii=*/false, /*indent_step=*/0);
  }

 private:
  std::string& out_;
  std::optional<nlohmann::detail::serializer<Json>> serializer_;  // made for the first text to escape
  Json value_ = std::string();
};

void close_answer(std::string& out, bool generichide) {
  out.append(generichide ? kGenerichideTrue : kGenerichideFalse);
}

}  // namespace

std::optional<std::string> write_cosmetic_json(const CosmeticResult& result) {
  std::string out(kSelectorsOpen);
  try {
    JsonTextWriter writer(out);
    for (std::size_t i = 0; i < result.hide_selectors.size(); ++i) {
      if (i != 0) out.push_back(',');
      writer.write(result.hide_selectors[i]);
    }
    out.append(kScriptMember);
    writer.write(result.injected_script);
  } catch (const Json::type_error&) {
    // A text that is not UTF-8: the caller answers in band.
    return std::nullopt;
  }
  close_answer(out, result.generichide);
  return out;
}

TirnEngine::TirnEngine(EngineAdapter engine) : engine_(std::move(engine)) {
  const std::span<const std::string_view> generic = engine_.generic_selectors();
  generic_starts_.reserve(generic.size() + 1);
  try {
    JsonTextWriter writer(generic_json_);
    for (const std::string_view selector : generic) {
      generic_starts_.push_back(generic_json_.size());
      writer.write(selector);
      generic_json_.push_back(',');
    }
    generic_starts_.push_back(generic_json_.size());
    generic_json_ok_ = true;
  } catch (const Json::type_error&) {
    generic_json_.clear();
    generic_starts_.clear();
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

namespace {

// The positions in `generic` of the selectors `exceptions` names, ascending.
// Both sorted ascending, each text once.
std::vector<std::size_t> excepted_positions(std::span<const std::string_view> generic,
                                            std::span<const std::string_view> exceptions) {
  std::vector<std::size_t> positions;
  auto from = generic.begin();
  for (const std::string_view exception : exceptions) {
    from = std::lower_bound(from, generic.end(), exception);
    if (from == generic.end()) break;
    if (*from == exception) positions.push_back(static_cast<std::size_t>(from - generic.begin()));
  }
  return positions;
}

// Walks the merge of a page's answer in byte order: the generic selectors
// less the excepted ones, and the page's specific ones where they fall
// between them (one already among the generic ones is not given twice).
// `generic_run(begin, end)` is handed each run of generic positions to give
// in full; `specific(text)` each specific selector given on its own.
template <typename GenericRun, typename Specific>
void merge_answer(std::span<const std::string_view> generic, const PageSelectorViews& page,
                  GenericRun&& generic_run, Specific&& specific) {
  const std::vector<std::size_t> excepted = excepted_positions(generic, page.exceptions);
  auto next_excepted = excepted.begin();
  std::size_t done = 0;  // generic positions before this one are given or skipped
  // Gives the generic positions [done, end) less the excepted ones.
  const auto give_generic_until = [&](std::size_t end) {
    while (next_excepted != excepted.end() && *next_excepted < end) {
      if (done < *next_excepted) generic_run(done, *next_excepted);
      done = *next_excepted + 1;
      ++next_excepted;
    }
    if (done < end) generic_run(done, end);
    done = std::max(done, end);
  };
  for (const std::string_view text : page.specific) {
    const std::size_t position = static_cast<std::size_t>(
        std::lower_bound(generic.begin() + static_cast<std::ptrdiff_t>(done), generic.end(), text) -
        generic.begin());
    give_generic_until(position);
    // Not excepted (specific selectors never are), so the generic copy is given.
    if (position < generic.size() && generic[position] == text) continue;
    specific(text);
  }
  give_generic_until(generic.size());
}

}  // namespace

CosmeticResult TirnEngine::cosmetic_resources(std::string_view url) {
  const PageSelectorViews page = engine_.url_cosmetic_selectors(url);
  CosmeticResult result;
  if (page.with_generic) {
    const std::span<const std::string_view> generic = engine_.generic_selectors();
    result.hide_selectors.reserve(generic.size() + page.specific.size());
    merge_answer(
        generic, page,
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

std::optional<std::string> TirnEngine::cosmetic_resources_json(std::string_view url) {
  if (!generic_json_ok_) return write_cosmetic_json(cosmetic_resources(url));
  const PageSelectorViews page = engine_.url_cosmetic_selectors(url);
  std::string out;
  out.reserve((page.with_generic ? generic_json_.size() : 0) + 256);
  out.append(kSelectorsOpen);
  JsonTextWriter writer(out);
  try {
    const auto write_selector = [&](std::string_view text) {
      writer.write(text);
      out.push_back(',');
    };
    if (page.with_generic) {
      merge_answer(
          engine_.generic_selectors(), page,
          [&](std::size_t begin, std::size_t end) {
            out.append(generic_json_, generic_starts_[begin],
                       generic_starts_[end] - generic_starts_[begin]);
          },
          write_selector);
    } else {
      for (const std::string_view text : page.specific) write_selector(text);
    }
    if (out.back() == ',') out.pop_back();
    out.append(kScriptMember);
    writer.write(page.injected_script);
  } catch (const Json::type_error&) {
    return std::nullopt;
  }
  close_answer(out, page.generichide);
  return out;
}

Expected<std::string, ConversionError> TirnEngine::to_ios_content_blocking_json(
    std::optional<std::string_view> filter_list) {
  std::string list(filter_list ? *filter_list : builtin_filter_list());
  return EngineAdapter::convert_to_content_blocking(std::move(list));
}

}  // namespace tirn
