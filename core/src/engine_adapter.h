// The one place where the core calls the filter engine. The facade
// (tirn_engine.h) speaks only these types, so the engine's own types stay out
// of the facade and can change without touching it.
//
// An EngineAdapter owns one engine. It is movable, not copyable, and used by
// one thread at a time (queries update the engine's caches). The conversion
// builds and discards a rule set of its own and may run on any thread.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/utils/expected.h"

namespace tirn {

// What the blocker answered for one request.
struct NetworkCheckResult {
  std::optional<std::string> redirect;       // redirect resource address
  std::optional<std::string> rewritten_url;  // address with parameters removed
  // A blocking rule applied and no exception did, or it is important.
  bool blocked = false;
  bool important = false;      // the blocking rule that applied is important
  bool has_exception = false;  // an exception rule applied
};

// What the cosmetic tables answered for one page, as views into the engine,
// valid until its next cosmetic query: the page's hiding selectors are
// `specific` merged with the engine's generic selectors (when
// `with_generic`) less `exceptions`. Both lists are sorted ascending by
// bytes, each text once, and no text of `specific` is among `exceptions`.
struct PageSelectorViews {
  std::span<const std::string_view> specific;
  std::span<const std::string_view> exceptions;
  std::string_view injected_script;
  bool with_generic = false;  // false with generichide and for the empty answer
  bool generichide = false;
};

// The error text when the rule set cannot be converted at all.
inline constexpr std::string_view kConversionFailedText =
    "failed to convert rules to iOS content blocking format";

// Why a conversion gave no rules: the error text, which never leaves the
// core.
struct ConversionError {
  std::string message;
};

class EngineAdapter {
 public:
  // Builds an optimised engine from `lists`, in order, each added with the
  // all-zero parse options (standard syntax, every rule kind, no
  // permissions) to a set with debug off.
  static EngineAdapter build(std::vector<std::string> lists);

  EngineAdapter(EngineAdapter&&) noexcept;
  EngineAdapter& operator=(EngineAdapter&&) noexcept;
  ~EngineAdapter();

  // The answer for the request of `url` from the page `source_url`, of the
  // type `request_type` (a type text of the C interface), method GET; an
  // address that gives no request gets the empty answer.
  NetworkCheckResult check_network_request(std::string_view url, std::string_view source_url,
                                           std::string_view request_type);

  // The cosmetic answer for the page at `url`, asked as a document request
  // of the page from itself (method GET); an address that gives no request
  // gets the empty answer (no selectors, no script, generichide false).
  PageSelectorViews url_cosmetic_selectors(std::string_view url);

  // The generic selectors every page gets unless generichide applies or an
  // exception names them: sorted ascending by bytes, each once. The same
  // span for the engine's whole life.
  std::span<const std::string_view> generic_selectors() const;

  // Converts one list (added with the all-zero options to a set with debug
  // on, as the conversion needs the rules' raw text) into the compact JSON
  // array of content rules, or an error text.
  static Expected<std::string, ConversionError> convert_to_content_blocking(std::string list);

 private:
  struct Impl;
  explicit EngineAdapter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tirn
