// CosmeticFilterCache: the cosmetic half of a built engine, answering for
// the host of one page which selectors to hide, which scripts to inject,
// which procedural or action rules apply and which selectors are excepted.
//
// It reads the cosmetic tables of the engine's flat buffer in place through
// the shared FilterDataContext (one counted reference) and never changes
// after construction, which lists the generic selectors once in byte order
// (every page gets them); a query keeps nothing between calls. Like the
// rest of the engine it is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/filters/filter_data_context.h"
#include "engine/resources/resource_storage.h"

namespace tirn {

// The cosmetic answer for one page.
struct UrlSpecificResources {
  std::unordered_set<std::string> hide_selectors;      // CSS selectors to hide, no order
  std::unordered_set<std::string> procedural_actions;  // JSON texts of procedural or action rules
  std::unordered_set<std::string> exceptions;          // selectors excepted on this page
  std::string injected_script;                         // the assembled script, may be empty
  bool generichide = false;                            // generic rules were left out

  // No selector, no action, no exception, no script, generichide false.
  static UrlSpecificResources empty() { return {}; }
};

// The hiding answer for one page as views into the engine's buffer (valid
// while the cache's context lives): what a page is given is `specific`
// merged with the cache's sorted generic selectors (unless `generichide`)
// less `exceptions`. Both lists are sorted ascending by bytes, each text
// once, and no text of `specific` is among `exceptions`.
struct PageHideSelectors {
  std::vector<std::string_view> specific;    // host-specific hides
  std::vector<std::string_view> exceptions;  // selectors excepted on this page
  std::string injected_script;               // the assembled script, may be empty
  bool generichide = false;                  // generic rules are left out
  // Working room of the query, no answer.
  std::vector<std::uint64_t> host_keys;
  std::vector<std::pair<std::uint64_t, std::string_view>> keyed;

  void clear() {
    specific.clear();
    exceptions.clear();
    injected_script.clear();
    generichide = false;
  }
};

// The keys a host is looked up under, in lookup order: the entity keys (the
// labels before the registrable domain's public suffix, each with the
// labels left of it, then the suffix itself), followed by the host keys
// (the registrable domain, or the public suffix when there is none, and
// each longer suffix of the host up to the whole host). An empty host has
// no key; a host the public-suffix list cannot place (an IP address, a
// name with an empty label) counts from its first byte. Written into `keys`
// (cleared first, its room kept).
void cosmetic_host_keys(std::string_view host, std::vector<std::uint64_t>& keys);

class CosmeticFilterCache {
 public:
  // REQUIRES: `context` is non-null; its buffer holds cosmetic tables.
  explicit CosmeticFilterCache(std::shared_ptr<const FilterDataContext> context);

  // The answer for `host` (the page's host, as the request model gives it).
  // With `generichide` the generic selectors are left out. Host-specific
  // hides, scripts and procedural rules of every key are gathered first,
  // then every key's exceptions are applied; a script exception with empty
  // text removes every script. Scripts reach `resources` with the OR of the
  // permissions of every list that filed them.
  UrlSpecificResources hostname_cosmetic_resources(const ResourceStorage& resources,
                                                   std::string_view host, bool generichide) const;

  // The same hiding selectors and script as hostname_cosmetic_resources,
  // in the sorted form above, written into `out` (cleared first, its room
  // kept); procedural and action rules are not gathered.
  void hostname_hide_selectors(const ResourceStorage& resources, std::string_view host,
                               bool generichide, PageHideSelectors& out) const;

  // The generic selectors every page gets unless generichide applies or an
  // exception names them: sorted ascending by bytes, each once, as views
  // into the buffer. The same span for the cache's whole life.
  std::span<const std::string_view> generic_selectors() const { return generic_selectors_; }

 private:
  // Host-specific hides and exceptions of every key of `host` (in no
  // order, repeats possible), scripts after their exceptions, and, when
  // `procedural` is given, procedural texts after theirs. `keys` is
  // working room.
  void gather_host_rules(std::string_view host, std::vector<std::uint64_t>& keys,
                         std::vector<std::string_view>& hides,
                         std::vector<std::string_view>& exceptions, ScriptletPermissions& scripts,
                         std::unordered_set<std::string>* procedural) const;

  std::shared_ptr<const FilterDataContext> context_;
  std::vector<std::string_view> generic_selectors_;
};

}  // namespace tirn
