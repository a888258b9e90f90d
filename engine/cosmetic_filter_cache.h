// CosmeticFilterCache: the cosmetic half of a built engine, answering for
// the host of one page which selectors to hide, which scripts to inject,
// which procedural or action rules apply and which selectors are excepted.
//
// It reads the cosmetic tables of the engine's flat buffer in place through
// the shared FilterDataContext (one counted reference) and never changes;
// a query keeps nothing between calls. Like the rest of the engine it is
// used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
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

// The keys a host is looked up under, in lookup order: the entity keys (the
// labels before the registrable domain's public suffix, each with the
// labels left of it, then the suffix itself), followed by the host keys
// (the registrable domain, or the public suffix when there is none, and
// each longer suffix of the host up to the whole host). An empty host has
// no key; a host the public-suffix list cannot place (an IP address, a
// name with an empty label) counts from its first byte.
std::vector<std::uint64_t> cosmetic_host_keys(std::string_view host);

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

  const std::shared_ptr<const FilterDataContext>& filter_data_context() const { return context_; }

 private:
  std::shared_ptr<const FilterDataContext> context_;
};

}  // namespace tirn
