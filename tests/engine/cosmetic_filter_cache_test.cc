/*
 * Builds small engine buffers from filter-rule text and checks what the cosmetic tables hold and
 * what the cache answers for a host. The common path is build_context, which parses each line,
 * feeds CosmeticFilterCacheBuilder, serializes and wraps the finished buffer; a
 * CosmeticFilterCache on top of it is then queried with a host, a resource storage and the
 * generichide flag. Builder tests skip the cache for the most part and read the flatbuffer tables
 * directly. The last tests call the selector and script-permission helpers with plain strings and
 * need no buffer. Answers held in unordered sets are turned into ordered ones before they are
 * compared, so hash order has no effect.
 */
#include "engine/cosmetic_filter_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/cosmetic_filter_cache_builder.h"
#include "engine/cosmetic_filter_utils.h"
#include "engine/filters/fb_network_builder.h"
#include "engine/filters/flat.h"
#include "engine/lists.h"
#include "engine/utils/seahash.h"

namespace tirn {
namespace {

using Set = std::set<std::string>;

// Copies the texts, so the result does not depend on the answer it came from and two sets compare
// by content alone.
Set sorted(const std::unordered_set<std::string>& texts) { return Set(texts.begin(), texts.end()); }

// One list of cosmetic lines and the permission byte it carries.
struct CosmeticList {
  // One rule per line; build_context splits it, so a list may end in a newline.
  std::string text;
  // Applied to every rule of the list through ParseOptions. It matters for script rules, whose
  // resources may demand certain bits.
  PermissionMask permission;
};

// A whole engine buffer whose cosmetic tables hold the given lists (no
// network rules). Every line must parse as a cosmetic rule.
std::shared_ptr<const FilterDataContext> build_context(const std::vector<CosmeticList>& lists) {
  // One builder serves every step below. Flatbuffer offsets mean something only within the buffer
  // they were made in, so the network, cosmetic and source tables must all be written here before
  // finish joins them.
  EngineFlatBuilder builder;
  CosmeticFilterCacheBuilder cosmetic;
  for (const CosmeticList& list : lists) {
    const ParseOptions options{FilterFormat::kStandard, RuleTypes::kAll, list.permission};
    for (std::string_view line : lists::split_lines(list.text)) {
      // The result is an optional around a variant: a refused line gives an empty optional, and a
      // line parsed as another kind of rule makes get_if return null. Both end up as a null rule.
      auto parsed = lists::parse_filter(line, false, options);
      auto* rule = parsed ? std::get_if<CosmeticFilter>(&*parsed) : nullptr;
      EXPECT_NE(rule, nullptr) << "not a cosmetic rule: " << line;
      // EXPECT_NE records the failure but lets the loop go on, so this test is what keeps a null
      // rule from being dereferenced.
      if (rule != nullptr) cosmetic.add_filter(std::move(*rule), builder);
    }
  }
  // finish takes an offset for the network table as well, so an empty one is serialized although
  // no network rule was added.
  const auto network = NetworkRulesBuilder(false).serialize(builder);
  // serialize is called on an rvalue, so the cosmetic builder is used up here; every add_filter
  // call has to come before it.
  const auto tables = std::move(cosmetic).serialize(builder);
  const std::vector<flatbuffers::Offset<fb::SourceInfo>> no_sources;
  const auto sources = flat_serialize(builder, no_sources);
  auto finished = std::move(builder).finish(network, tables, sources, false);
  EXPECT_TRUE(std::holds_alternative<VerifiedFlatbufferMemory>(finished));
  // If finish returned its other alternative, std::get throws std::bad_variant_access, which also
  // ends the calling test as failed.
  return FilterDataContext::create(std::move(std::get<VerifiedFlatbufferMemory>(finished)));
}

// Shortcut for the usual case of a single list. Tests that need different permissions side by side
// call build_context themselves.
CosmeticFilterCache build_cache(std::string text, PermissionMask permission = {}) {
  return CosmeticFilterCache(build_context({{std::move(text), permission}}));
}

// A function-local static, so the reference stays valid for every later call. With no resources
// stored, no script can be served, and tests of hide selectors can expect an empty
// injected_script.
const ResourceStorage& no_resources() {
  static const ResourceStorage storage;
  return storage;
}

// The hosts table: every form of domain a rule can name, against hosts of
// every shape the request model can hand over.
constexpr char kRules[] =
    "##div.generic-ad\n"
    "##[id^=\"banner\"]\n"
    "##.class-only\n"
    "###id-only\n"
    "##.lead > span\n"
    "example.com##.ex-hide\n"
    "sub.example.com##.sub-hide\n"
    "example.com,~sub.example.com##.mixed\n"
    "~example.com##aside.not-on-example\n"
    "~example.*##section.no-example-entity\n"
    "example.*##.entity-hide\n"
    "co.uk##.suffix-rule\n"
    "example.com#@#div.generic-ad\n"
    "example.com#@#.never-hidden\n"
    "192.168.0.1##.ip-hide\n"
    "localhost##.local-hide\n"
    "intranet##.one-label\n"
    "b\xC3\xBC" "cher.de##.idn-hide\n"
    "UPPER.net##.upper-hide\n"
    "example.com.##.trailing-dot\n";

// The selectors' sort order decides most pairs on their first eight bytes
// as a number: it must be the views' own order for every pair, around the
// eighth byte, with prefixes, NUL and bytes above 0x7f.
TEST(SelectorLess, IsTheOrderOfTheViews) {
  // Texts with a NUL are built with an explicit length, since a plain literal would end at the
  // NUL. "a" and "a\0" would look equal if short texts were just padded with zeros to eight bytes.
  // "abcdefg\x7f" and "abcdefg\xff" differ in the eighth byte and need an unsigned comparison. The
  // two full [class^= selectors share their first nine bytes, so only later bytes can decide.
  const std::string texts[] = {"",          std::string("\0", 1), "a",         std::string("a\0", 2),
                               "ab",        "abcdefg",            "abcdefgh",  std::string("abcdefgh\0", 9),
                               "abcdefghi", "abcdefgi",           "abcdefh",   "abcdefg\xff",
                               "abcdefg\x7f", "\xc3\xa9",          "[class^=\"a\"]", "[class^=\"b\"]",
                               "[class^=\"",  "b"};
  const cosmetic_filter_utils::SelectorLess less;
  // Every ordered pair is tried, a text with itself included. less(a, a) must be false, or the
  // comparator would not be a strict weak order and sorting with it would be undefined.
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      SCOPED_TRACE(::testing::PrintToString(a) + " < " + ::testing::PrintToString(b));
      EXPECT_EQ(less(a, b), std::string_view(a) < std::string_view(b));
    }
  }
}

TEST(CosmeticFilterCache, HostsAgainstRules) {
  const CosmeticFilterCache cache = build_cache(kRules);
  // What a host without rules of its own gets. ".class-only", "#id-only" and ".lead > span" are
  // absent because selectors starting with a class or id go to separate tables. The two rules with
  // only excluded domains count as generic everywhere else.
  const Set generic = {"div.generic-ad", "[id^=\"banner\"]", "aside.not-on-example",
                       "section.no-example-entity"};
  // Takes its argument by value and returns it enlarged, so each table row names only what the
  // host adds to the generic selectors.
  auto with_generic = [&](Set extra) {
    extra.insert(generic.begin(), generic.end());
    return extra;
  };
  // hide is the expected answer with generic hiding on. exceptions lists every exception reaching
  // the host, even one that cancels nothing, such as ".never-hidden" on example.com.
  struct Case {
    const char* host;
    Set hide;
    Set exceptions;
  };
  // For example.com the four generic selectors shrink to the banner one: "div.generic-ad" has an
  // explicit exception, and the two excluded-domain rules each leave an exception for that host.
  // ".ex-hide", ".mixed" and ".entity-hide" come from rules naming the host or its entity.
  const Case cases[] = {
      {"unrelated.org", generic, {}},
      {"", generic, {}},
      {"example.com",
       {".ex-hide", ".mixed", ".entity-hide", "[id^=\"banner\"]"},
       {"div.generic-ad", ".never-hidden", "aside.not-on-example", "section.no-example-entity"}},
      // The registrable domain's rules and exceptions reach its subdomains;
      // the excluded subdomain's exception cancels ".mixed" there.
      {"sub.example.com",
       {".ex-hide", ".sub-hide", ".entity-hide", "[id^=\"banner\"]"},
       {"div.generic-ad", ".never-hidden", "aside.not-on-example", "section.no-example-entity",
        ".mixed"}},
      {"deep.sub.example.com",
       {".ex-hide", ".sub-hide", ".entity-hide", "[id^=\"banner\"]"},
       {"div.generic-ad", ".never-hidden", "aside.not-on-example", "section.no-example-entity",
        ".mixed"}},
      // An entity applies under any public suffix, and a rule for a public
      // suffix applies to every host under it.
      {"example.co.uk",
       {".entity-hide", ".suffix-rule", "div.generic-ad", "[id^=\"banner\"]",
        "aside.not-on-example"},
       {"section.no-example-entity"}},
      {"www.example.org",
       {".entity-hide", "div.generic-ad", "[id^=\"banner\"]", "aside.not-on-example"},
       {"section.no-example-entity"}},
      {"news.bbc.co.uk", with_generic({".suffix-rule"}), {}},
      {"co.uk", with_generic({".suffix-rule"}), {}},
      // Hosts the public-suffix list cannot place are their own domain.
      {"192.168.0.1", with_generic({".ip-hide"}), {}},
      // A rule cannot name an IPv6 host (a line starting with '[' is
      // refused), but such a page still gets the generic selectors.
      {"[::1]", generic, {}},
      {"localhost", with_generic({".local-hide"}), {}},
      {"intranet", with_generic({".one-label"}), {}},
      {"a", generic, {}},
      // A rule's non-ASCII domain is stored in its ASCII form, which is the
      // form page hosts arrive in.
      {"xn--bcher-kva.de", with_generic({".idn-hide"}), {}},
      {"b\xC3\xBC" "cher.de", generic, {}},
      // ASCII rule domains keep their letter case; page hosts are lower case.
      {"upper.net", generic, {}},
      // A trailing dot makes another host text: only the rule written with
      // the dot applies, and entities still do.
      {"example.com.",
       {".trailing-dot", ".entity-hide", "div.generic-ad", "[id^=\"banner\"]",
        "aside.not-on-example"},
       {"section.no-example-entity"}},
      // Bytes that are no host at all still get an answer.
      {"..", generic, {}},
      // A name the list refuses counts from its first byte: after a leading
      // dot, the rest is looked up as the suffix part of an entity.
      {".example.com",
       {".ex-hide", ".mixed", "[id^=\"banner\"]", "section.no-example-entity"},
       {"div.generic-ad", ".never-hidden", "aside.not-on-example"}},
      {"\xFF\xFE.com", generic, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The third argument is the generichide flag; false asks for generic selectors as well, and
    // the answer repeats the flag in its own generichide field.
    const UrlSpecificResources answer = cache.hostname_cosmetic_resources(no_resources(), c.host, false);
    EXPECT_EQ(sorted(answer.hide_selectors), c.hide);
    EXPECT_EQ(sorted(answer.exceptions), c.exceptions);
    EXPECT_FALSE(answer.generichide);
    EXPECT_TRUE(answer.procedural_actions.empty());
    EXPECT_EQ(answer.injected_script, "");

    // Generic hiding off: only the host's own selectors remain.
    const UrlSpecificResources specific = cache.hostname_cosmetic_resources(no_resources(), c.host, true);
    // Derived from the full answer by leaving out the generic selectors. This holds only while no
    // host rule in kRules hides a selector that is also generic; such a selector would be dropped
    // here though the host still gets it.
    Set expected_specific;
    for (const std::string& selector : c.hide) {
      if (!generic.contains(selector)) expected_specific.insert(selector);
    }
    // For sub.example.com this leaves ".ex-hide", ".sub-hide" and ".entity-hide"; for
    // unrelated.org it leaves nothing.
    EXPECT_EQ(sorted(specific.hide_selectors), expected_specific);
    EXPECT_TRUE(specific.generichide);
  }
}

TEST(CosmeticFilterCache, HostKeysFollowTheRegistrableDomain) {
  // Keeps the order of its arguments. The results are compared as vectors, so the tests below fix
  // the order of the keys as well as their values.
  auto hashes = [](std::initializer_list<std::string_view> texts) {
    std::vector<std::uint64_t> out;
    for (std::string_view text : texts) out.push_back(seahash(text));
    return out;
  };
  auto keys_of = [](std::string_view host) {
    // The two stale values must be gone after the call. Were they kept, a vector reused for
    // another host would still carry the keys of the one before.
    std::vector<std::uint64_t> keys{1, 2};  // cleared first
    cosmetic_host_keys(host, keys);
    return keys;
  };
  // Entity keys (name label, labels left of it, the suffix), then host keys.
  EXPECT_EQ(keys_of("a.example.co.uk"),
            hashes({"example", "a.example", "co.uk", "example.co.uk", "a.example.co.uk"}));
  // No label stands left of the name, so there is one entity key, "example", then the suffix "com"
  // and the host itself.
  EXPECT_EQ(keys_of("example.com"), hashes({"example", "com", "example.com"}));
  // A single label has no suffix to split off, so the host is its only key.
  EXPECT_EQ(keys_of("localhost"), hashes({"localhost"}));
  // An address is cut at its first dot, into "10" and "0.0.1", followed by the whole text. Rules
  // for the full address match through that last key.
  EXPECT_EQ(keys_of("10.0.0.1"), hashes({"10", "0.0.1", "10.0.0.1"}));
  // Without keys no host rule can match, which is why an empty host gets just the generic
  // selectors.
  EXPECT_TRUE(keys_of("").empty());
}

TEST(CosmeticFilterCache, ExceptionsRemoveHostAndGenericSelectors) {
  // Mixes a generic selector under an exception ("ins.ad"), a host selector under an exception
  // (".own") and an exception without a matching rule. ".generic-never" starts with a class, so it
  // appears in no answer below.
  const CosmeticFilterCache cache = build_cache(
      "##.generic-never\n"
      "##aside\n"
      "##ins.ad\n"
      "a.com##.own\n"
      "a.com,b.com#@#ins.ad\n"
      "a.com#@#.own\n"
      "a.com#@#.nothing-hides-this\n");
  const UrlSpecificResources a = cache.hostname_cosmetic_resources(no_resources(), "www.a.com", false);
  EXPECT_EQ(sorted(a.hide_selectors), (Set{"aside"}));
  EXPECT_EQ(sorted(a.exceptions), (Set{"ins.ad", ".own", ".nothing-hides-this"}));
  const UrlSpecificResources b = cache.hostname_cosmetic_resources(no_resources(), "b.com", false);
  EXPECT_EQ(sorted(b.hide_selectors), (Set{"aside"}));
  EXPECT_EQ(sorted(b.exceptions), (Set{"ins.ad"}));
  const UrlSpecificResources c = cache.hostname_cosmetic_resources(no_resources(), "c.com", false);
  // No exception names c.com, so both generic selectors stay.
  EXPECT_EQ(sorted(c.hide_selectors), (Set{"aside", "ins.ad"}));
}

TEST(CosmeticFilterCache, ProceduralActionsAndTheirExceptions) {
  // Each exception on a.com or b.com is paired with a rule on the same selector. Only the a.com
  // ".p:remove()" pair agrees in the action too.
  const CosmeticFilterCache cache = build_cache(
      "a.com##.box:style(color: red)\n"
      "a.com,b.com##.p:remove()\n"
      "a.com##.q:remove-attr(onclick)\n"
      "a.com#@#.p:remove()\n"
      "b.com#@#.p:style(x)\n"
      "a.com#@#.q:remove-class(onclick)\n"
      "~c.com##.x:remove-class(ad)\n");
  const UrlSpecificResources a = cache.hostname_cosmetic_resources(no_resources(), "a.com", false);
  // Three action rules name a.com. ".p:remove()" is cancelled by its equal exception, while ".q"
  // stays because remove-class is a different action from remove-attr, even with the same
  // argument.
  EXPECT_EQ(sorted(a.procedural_actions),
            (Set{R"({"selector":[{"type":"css-selector","arg":".box"}],"action":{"type":"style","arg":"color: red"}})",
                 R"({"selector":[{"type":"css-selector","arg":".q"}],"action":{"type":"remove-attr","arg":"onclick"}})"}));
  // The bare selector of an action rule must not be hidden as well: ".box" is to be styled, not
  // removed from view.
  EXPECT_TRUE(a.hide_selectors.empty());
  // Only an equal JSON text (same selector, same action) is an exception.
  const UrlSpecificResources b = cache.hostname_cosmetic_resources(no_resources(), "b.com", false);
  // The exception on b.com has the selector ".p" but the action style, so the JSON texts differ
  // and the removal stays.
  EXPECT_EQ(sorted(b.procedural_actions),
            (Set{R"({"selector":[{"type":"css-selector","arg":".p"}],"action":{"type":"remove"}})"}));
  // An action rule with excluded domains only applies nowhere: it has no
  // generic twin, only its exception.
  const UrlSpecificResources d = cache.hostname_cosmetic_resources(no_resources(), "d.com", false);
  EXPECT_TRUE(d.procedural_actions.empty());
}

// Three script resources: "open.js" and "trusted.js" take one argument, put in place of {{1}}, and
// "other.js" takes none. Only "trusted.js" asks for permission bits, and it needs both 0x01 and
// 0x02.
ResourceStorage script_storage() {
  InMemoryResourceStorage::ResourceMap map;
  // The name is used twice, as the map key and inside the resource, so it is copied; the content
  // is used once and moved.
  auto add = [&](std::string name, std::string content, PermissionMask permission) {
    map.emplace(name, ResourceImpl{name, MimeType::kApplicationJavascript, std::move(content), {},
                                   permission});
  };
  add("open.js", "open('{{1}}');", {});
  add("other.js", "other();", {});
  add("trusted.js", "trusted('{{1}}');", PermissionMask{0x03});
  return ResourceStorage(std::make_unique<InMemoryResourceStorage>(std::move(map),
                                                                    InMemoryResourceStorage::AliasMap{}));
}

// The expected text around a served script, matched byte for byte, newlines included. When no
// script is served the answer is an empty string, not an empty try block.
std::string wrapped(std::string_view script) {
  return "try {\n" + std::string(script) + "\n} catch ( e ) { }\n";
}

TEST(CosmeticFilterCache, ScriptsMergePermissionsAcrossLists) {
  const ResourceStorage storage = script_storage();
  // The same script from two lists: the permissions are OR-ed, so a
  // resource needing both bits is served.
  const CosmeticFilterCache both(build_context({{"a.com##+js(trusted, x)\n", PermissionMask{0x01}},
                                                {"a.com##+js(trusted, x)\n", PermissionMask{0x02}}}));
  // 0x01 | 0x02 gives 0x03, exactly the bits "trusted.js" needs. Neither list would be enough
  // alone.
  EXPECT_EQ(both.hostname_cosmetic_resources(storage, "a.com", false).injected_script,
            wrapped("trusted('x');"));
  const CosmeticFilterCache one(build_context({{"a.com##+js(trusted, x)\n", PermissionMask{0x01}}}));
  // 0x01 covers only half of 0x03, so the script is withheld without any trace in the output.
  EXPECT_EQ(one.hostname_cosmetic_resources(storage, "a.com", false).injected_script, "");
  // Extra bits do no harm: 0xff contains 0x03. The query goes to sub.a.com to show that script
  // rules reach subdomains too.
  const CosmeticFilterCache all_bits(build_context({{"a.com##+js(trusted, x)\n", PermissionMask{0xff}}}));
  EXPECT_EQ(all_bits.hostname_cosmetic_resources(storage, "sub.a.com", false).injected_script,
            wrapped("trusted('x');"));
}

TEST(CosmeticFilterCache, ScriptExceptions) {
  const ResourceStorage storage = script_storage();
  // The exception on a.com repeats the script with its argument, the one on b.com is empty, and
  // the last rule works as an exception for c.com alone.
  const CosmeticFilterCache cache = build_cache(
      "a.com,b.com,c.com,d.*##+js(open, 1)\n"
      "a.com,b.com,c.com##+js(other)\n"
      "a.com#@#+js(open, 1)\n"
      "b.com#@#+js()\n"
      "~c.com##+js(other)\n");
  // Both scripts are set for a.com; the exception for "open, 1" removes one and leaves the other.
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "a.com", false).injected_script,
            wrapped("other();"));
  // The empty exception removes every script of the host.
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "www.b.com", false).injected_script, "");
  // A script rule with excluded domains only is never generic; its
  // exclusion cancels the host's own rule.
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "c.com", false).injected_script,
            wrapped("open('1');"));
  // The rule names the entity "d.*", so it applies to "d" under the two-label suffix "co.uk".
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "d.co.uk", false).injected_script,
            wrapped("open('1');"));
  // "~c.com" does not make the script rule apply to hosts other than c.com, so e.com gets nothing.
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "e.com", false).injected_script, "");
  // Scripts are not generic rules: generichide does not affect them.
  EXPECT_EQ(cache.hostname_cosmetic_resources(storage, "a.com", true).injected_script,
            wrapped("other();"));
}

// The sorted views give the same page as the sets: the host's hides merged
// with the generic selectors, less the exceptions, and the same script.
TEST(CosmeticFilterCache, SortedViewsMatchTheSetAnswer) {
  const ResourceStorage storage = script_storage();
  // Adds to kRules a selector that is generic and host-specific at once ("aside") with exceptions
  // on a.com and b.com, and a host selector sorting after every generic one, so the comparison
  // also covers the end of the sorted lists.
  const CosmeticFilterCache cache = build_cache(std::string(kRules) +
                                                "##.generic-never\n"
                                                "##aside\n"
                                                "a.com##aside\n"
                                                "a.com##zz-after-every-generic\n"
                                                "a.com,b.com#@#aside\n"
                                                "a.com#@#.generic-never\n"
                                                "a.com,b.com##+js(open, 1)\n"
                                                "b.com##+js(other)\n"
                                                "b.com#@#+js(open, 1)\n");
  const std::span<const std::string_view> generic = cache.generic_selectors();
  // adjacent_find with greater_equal looks for a neighbour pair where the left is not smaller.
  // Finding none proves the list is strictly rising: sorted and without duplicates.
  EXPECT_TRUE(std::adjacent_find(generic.begin(), generic.end(), std::greater_equal<>()) ==
              generic.end());
  EXPECT_EQ(Set(generic.begin(), generic.end()),
            (Set{"div.generic-ad", "[id^=\"banner\"]", "aside.not-on-example",
                 "section.no-example-entity", "aside"}));

  // Kept outside the loops on purpose: anything hostname_hide_selectors failed to reset would show
  // up in the answer for the next host.
  PageHideSelectors page;  // reused, as the core does
  for (const char* host : {"unrelated.org", "", "example.com", "sub.example.com", "example.co.uk",
                           ".example.com", "www.a.com", "b.com", "\xFF\xFE.com"}) {
    for (const bool generichide : {false, true}) {
      SCOPED_TRACE(std::string(host) + (generichide ? " generichide" : ""));
      const UrlSpecificResources answer = cache.hostname_cosmetic_resources(storage, host, generichide);
      cache.hostname_hide_selectors(storage, host, generichide, page);
      EXPECT_TRUE(std::adjacent_find(page.specific.begin(), page.specific.end(),
                                     std::greater_equal<>()) == page.specific.end());
      EXPECT_TRUE(std::adjacent_find(page.exceptions.begin(), page.exceptions.end(),
                                     std::greater_equal<>()) == page.exceptions.end());
      // Copied into owned strings, so the contents can be compared directly with the sets of the
      // other answer.
      const Set exceptions(page.exceptions.begin(), page.exceptions.end());
      Set hide(page.specific.begin(), page.specific.end());
      // The specific list must arrive with the exceptions already taken out. A caller has to apply
      // them only to the generic selectors.
      for (const std::string& selector : hide) EXPECT_FALSE(exceptions.contains(selector)) << selector;
      // The page does not carry the generic selectors; they are merged in here from the shared
      // list, less the exceptions. With generichide set, the specific list is already the whole
      // answer.
      if (!generichide) {
        for (const std::string_view selector : generic) {
          // Set uses the default comparator, which takes only std::string keys, so the view has to
          // be converted for the lookup.
          if (!exceptions.contains(std::string(selector))) hide.emplace(selector);
        }
      }
      EXPECT_EQ(hide, sorted(answer.hide_selectors));
      EXPECT_EQ(exceptions, sorted(answer.exceptions));
      EXPECT_EQ(page.injected_script, answer.injected_script);
      EXPECT_EQ(page.generichide, generichide);
    }
  }
  cache.hostname_hide_selectors(storage, "www.a.com", false, page);
  EXPECT_EQ(page.injected_script, wrapped("open('1');"));
  cache.hostname_hide_selectors(storage, "b.com", false, page);
  EXPECT_EQ(page.injected_script, wrapped("other();"));
}

TEST(CosmeticFilterCacheBuilder, GenericRulesByFirstCharacter) {
  // One line for each way a generic selector can be sorted: simple class or id, complex with a
  // class or id key, misc, and a duplicate. ".:bad" and "#" give no key and end up in none of the
  // tables checked below. The excluded-only rule is filed like a plain generic one.
  const auto context = build_context({{"##.ad\n"
                                       "##.ad\n"
                                       "###main\n"
                                       "##.lead > span\n"
                                       "##.lead\n"
                                       "##.a\\:b\n"
                                       "###top .x\n"
                                       "##.:bad\n"
                                       "###\n"
                                       "##div\n"
                                       "##[href]\n"
                                       "##*\n"
                                       "~x.com##.excluded-only\n",
                                       {}}});
  // Points into the buffer owned by context, so it may be used only while context lives.
  const fb::CosmeticFilters* tables = context->root()->cosmetic_filters();
  auto slots = [](const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* texts) {
    Set out;
    for (const flatbuffers::String* text : *texts) {
      // An empty string marks a free slot of the hash index, so it is skipped.
      if (text->size() != 0) out.insert(text->str());
    }
    return out;
  };
  // Keys are stored without their leading dot. "lead" is here for the rule ".lead" and again in
  // the complex table for ".lead > span".
  EXPECT_EQ(slots(tables->simple_class_rules()), (Set{"ad", "lead", "excluded-only"}));
  EXPECT_EQ(slots(tables->simple_id_rules()), (Set{"main"}));
  EXPECT_EQ(slots(tables->complex_class_rules_index()), (Set{"lead", "a:b"}));
  EXPECT_EQ(slots(tables->complex_id_rules_index()), (Set{"top"}));
  // Each hash-index table keeps one entry per slot, at most half full.
  EXPECT_EQ(tables->simple_class_rules()->size(), 8u);
  // The two vectors run in parallel: slot i of the values holds the selectors for the key in slot
  // i of the index.
  EXPECT_EQ(tables->complex_class_rules_values()->size(), tables->complex_class_rules_index()->size());
  for (flatbuffers::uoffset_t i = 0; i < tables->complex_class_rules_index()->size(); ++i) {
    const std::string key = tables->complex_class_rules_index()->Get(i)->str();
    Set values;
    for (const flatbuffers::String* text : *tables->complex_class_rules_values()->Get(i)->data()) {
      values.insert(text->str());
    }
    if (key == "lead") {
      EXPECT_EQ(values, (Set{".lead > span"}));
    } else if (key == "a:b") {
      // The key is unescaped ("a:b"), but the stored selector keeps its backslash, without which
      // it would mean a pseudo-class.
      EXPECT_EQ(values, (Set{".a\\:b"}));
    } else {
      // Every other slot must be free, with an empty key and an empty list.
      EXPECT_EQ(key, "");
      EXPECT_TRUE(values.empty());
    }
  }
  // The misc set is stored sorted, each selector once.
  std::vector<std::string> misc;
  for (const flatbuffers::String* text : *tables->misc_generic_selectors()) misc.push_back(text->str());
  // Byte order decides: "*" is 0x2a, "[" is 0x5b and "d" is 0x64.
  EXPECT_EQ(misc, (std::vector<std::string>{"*", "[href]", "div"}));

  // Class and id tables never reach an answer.
  const CosmeticFilterCache cache(context);
  EXPECT_EQ(sorted(cache.hostname_cosmetic_resources(no_resources(), "y.com", false).hide_selectors),
            (Set{"*", "[href]", "div"}));
}

TEST(CosmeticFilterCacheBuilder, EmptyBuilderWritesEmptyTables) {
  const auto context = build_context({});
  const fb::CosmeticFilters* tables = context->root()->cosmetic_filters();
  // The hash-index tables and their values keep four free slots even without rules, while the
  // plain lists and the sorted host tables are empty.
  EXPECT_EQ(tables->simple_class_rules()->size(), 4u);
  EXPECT_EQ(tables->complex_id_rules_values()->size(), 4u);
  EXPECT_EQ(tables->misc_generic_selectors()->size(), 0u);
  EXPECT_EQ(tables->hostname_hide_index()->size(), 0u);
  EXPECT_EQ(tables->hostname_values()->size(), 0u);
  const CosmeticFilterCache cache(context);
  const UrlSpecificResources answer = cache.hostname_cosmetic_resources(no_resources(), "a.com", false);
  EXPECT_TRUE(answer.hide_selectors.empty());
  EXPECT_TRUE(answer.exceptions.empty());
}

TEST(CosmeticFilterCacheBuilder, HostTextWrittenOncePerRule) {
  EngineFlatBuilder builder;
  CosmeticFilterCacheBuilder cosmetic;
  auto rule = CosmeticFilter::parse("a.com,b.com,c.com,d.*##.shared-selector", false, {});
  // Fatal, because the next step dereferences the optional.
  ASSERT_TRUE(rule.has_value());
  cosmetic.add_filter(std::move(*rule), builder);
  const auto network = NetworkRulesBuilder(false).serialize(builder);
  const auto tables = std::move(cosmetic).serialize(builder);
  const std::vector<flatbuffers::Offset<fb::SourceInfo>> none;
  // std::move is only a cast, so the builder is still whole while flat_serialize writes the
  // sources as an argument; finish consumes it once it runs.
  auto finished = std::move(builder).finish(network, tables, flat_serialize(builder, none), false);
  const auto context = FilterDataContext::create(std::move(std::get<VerifiedFlatbufferMemory>(finished)));
  const fb::CosmeticFilters* cosmetic_tables = context->root()->cosmetic_filters();
  // Three hosts and one entity make four entries. The check is fatal because Get(0) below needs at
  // least one.
  ASSERT_EQ(cosmetic_tables->hostname_hide_values()->size(), 4u);
  // The four keys share one string in the buffer.
  const flatbuffers::String* first = cosmetic_tables->hostname_hide_values()->Get(0);
  // Compares pointers, not texts: equal addresses show that the selector is stored once and all
  // four entries refer to it.
  for (const flatbuffers::String* text : *cosmetic_tables->hostname_hide_values()) EXPECT_EQ(text, first);
  const auto keys = cosmetic_tables->hostname_hide_index();
  // The key hashes must be in rising order, whatever order the rule names its hosts in.
  EXPECT_TRUE(std::is_sorted(keys->begin(), keys->end()));
}

TEST(CosmeticFilterUtils, KeyFromSelector) {
  struct Case {
    const char* label;
    std::string selector;
    // Includes the leading "." or "#". No value means that the selector offers no usable key.
    std::optional<std::string> key;
  };
  // Hex escapes need a closing space: in ".\31 23" the escape 31 is the character "1", and "23"
  // follows, giving ".123". In ".\41x" no space follows the digits, so the backslash only escapes
  // "4" and the key is ".41x".
  const Case cases[] = {
      {"class", ".ad", ".ad"},
      {"id", "#main", "#main"},
      {"class before a combinator", ".ad > span", ".ad"},
      {"class then attribute", ".ad[href]", ".ad"},
      {"hyphen, underscore, digits", ".a-b_c9", ".a-b_c9"},
      {"non-ASCII letters", ".gr\xC3\xB6\xC3\x9F" "e x", ".gr\xC3\xB6\xC3\x9F" "e"},
      {"combining mark", ".a\xCC\x81", ".a\xCC\x81"},
      {"alphabetic symbol (circled letter)", ".\xE2\x92\xB6", ".\xE2\x92\xB6"},
      {"punctuation is no word character", ".\xE2\x80\xA2x", std::nullopt},
      {"nothing after the dot", ".", std::nullopt},
      {"colon after the dot", ".:x", std::nullopt},
      {"not a class or id", "div.ad", std::nullopt},
      {"escaped colon", ".a\\:b", ".a:b"},
      {"escaped backslash", ".a\\\\b", ".a\\b"},
      {"hex escape with its space", ".\\31 23", ".123"},
      {"hex escape, leading zeros", ".\\0000000041 b", ".Ab"},
      {"hex digits without a space escape one character", ".\\41x", ".41x"},
      {"trailing backslash left out", ".a\\", ".a"},
      {"backslash only", ".\\", std::nullopt},
      {"code point beyond the range", ".\\110000 x", std::nullopt},
      {"surrogate", ".\\D800 x", std::nullopt},
      {"more than 32 bits", ".\\100000000 x", std::nullopt},
      {"ill-formed UTF-8 ends the key", ".a\xFF" "b", ".a"},
      {"ill-formed UTF-8 after a backslash", ".a\\\xFF", ".a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(cosmetic_filter_utils::key_from_selector(c.selector), c.key);
  }
}

TEST(CosmeticFilterUtils, ScriptPermissionSuffix) {
  using cosmetic_filter_utils::decode_script_with_permission;
  using cosmetic_filter_utils::encode_script_with_permission;
  EXPECT_EQ(encode_script_with_permission("x", PermissionMask{0x1f}), "x1f");
  // Always two digits, padded with a zero. decode relies on this fixed width, as no separator
  // marks where the script ends.
  EXPECT_EQ(encode_script_with_permission("", PermissionMask{0}), "00");
  struct Case {
    std::string stored;
    std::uint8_t bits;
    std::string script;
  };
  // The last two characters are always read as the permission, so "set, a, 100" splits into "set,
  // a, 1" and 00. A text that is too short, or whose ending is not lower-case hex, gives zero bits
  // and an empty script.
  const Case cases[] = {
      {"x1f", 0x1f, "x"}, {"ff", 0xff, ""},  {"set, a, 100", 0x00, "set, a, 1"},
      {"x1F", 0, ""},     {"f", 0, ""},      {"", 0, ""},
      {"xg0", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto [permission, script] = decode_script_with_permission(c.stored);
    EXPECT_EQ(permission.bits, c.bits);
    EXPECT_EQ(script, c.script);
  }
  // Every permission byte survives the round trip.
  for (int bits = 0; bits < 256; ++bits) {
    // The loop counts in an int because a byte would wrap from 255 to 0 and never reach 256; it is
    // narrowed only here.
    const std::string stored = encode_script_with_permission("s", PermissionMask{static_cast<std::uint8_t>(bits)});
    EXPECT_EQ(decode_script_with_permission(stored).first.bits, bits);
  }
}

}  // namespace
}  // namespace tirn
