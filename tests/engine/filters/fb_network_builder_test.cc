/*
 * Checks how network rules are spread over the token, source-domain and target-domain maps of a
 * list, what the optimizer fuses, what badfilter removes, and that equal input gives equal bytes.
 * Rules go through the engine builder with a list index each; rules without a token may be held
 * back for fusion and are written after those filed directly. Most tests use debug builds, where
 * the raw line kept with a stored rule identifies it. The byte comparisons run in one process,
 * across child processes and on large lists when those are installed.
 */
#include "engine/filters/fb_network_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/filters/flat.h"
#include "tests/engine/filters/flat_engine_test_support.h"
#include "tests/engine/filters/domain_position_index_support.h"

namespace tirn {
namespace {

using testing::BuildOptions;
using testing::ListedRule;
using testing::MapKind;

// Where one rule line is expected, and with what under the same key.
struct Filed {
  // The map that must hold the key; the same text may be a key in one map and absent from another.
  MapKind map;
  std::string_view key;  // token or domain text; empty for key 0
  // Order matters here, because rules with equal keys keep the order in which they were filed.
  std::vector<std::string> raw_lines;  // every rule under that key, in order
};

// One rule list with its complete expected filing. The expected keys say where rules must be, and
// the entry count rules out extra entries under keys that are not named.
struct FilingCase {
  const char* label;
  std::vector<std::string_view> lines;  // all into `list`, in this order
  std::size_t list = 5;
  // When false, rules without a token go straight to key 0 and nothing is fused.
  bool optimize = true;
  std::vector<Filed> expected;
  std::size_t entries = 0;  // entries of all three maps of the list together
};

// Counts map entries, not rules: a rule filed under two domains adds 2, and a fused rule adds 1
// however many lines it came from.
std::size_t entry_count(const FilterDataContext& context, std::size_t list) {
  std::size_t count = 0;
  for (MapKind kind : {MapKind::kTokens, MapKind::kSourceDomains, MapKind::kTargetDomains}) {
    count += testing::network_map(context, list, kind).size();
  }
  return count;
}

// Key 0 collects the rules for which no token was found.
std::uint32_t key_of(std::string_view text) { return text.empty() ? 0 : testing::key(text); }

// Debug builds, so that each stored rule can be recognised by its text.
TEST(NetworkRulesBuilder, FilesEachRuleUnderTheExpectedKey) {
  // Token choice depends on the rules filed before, so the order of lines is part of a case. In
  // the first one, "/banner/ad.js" takes "banner"; "/banner/top.js" then finds "banner" used once
  // and takes the unused "top"; for "/top/banner/x" both stand at one use, and the earlier "top"
  // wins. In the last case "/a/b-*" comes first in the list but is held for fusion, so under key 0
  // it follows "*$domain=~c.example", which is filed directly.
  const std::vector<FilingCase> cases = {
      {"first never-used token; then the next never-used one; on equal counts the earlier",
       {"/banner/ad.js", "/banner/top.js", "/top/banner/x"}, 5, true,
       {{MapKind::kTokens, "banner", {"/banner/ad.js"}},
        {MapKind::kTokens, "top", {"/banner/top.js", "/top/banner/x"}}},
       3},
      {"the lower seed count wins although it comes second",
       {"/www/ads/x"}, 5, true, {{MapKind::kTokens, "ads", {"/www/ads/x"}}}, 1},
      {"between equal seeds the earlier wins",
       {"/cdn/ads/x"}, 5, true, {{MapKind::kTokens, "cdn", {"/cdn/ads/x"}}}, 1},
      {"one source domain, no negated one: filed under the domain",
       {"||example.com^$domain=a.example"}, 5, true,
       {{MapKind::kSourceDomains, "a.example", {"||example.com^$domain=a.example"}}}, 1},
      {"two source domains and a host name: filed under the host-name token",
       {"||example.com^$domain=a.example|b.example"}, 5, true,
       {{MapKind::kTokens, "example", {"||example.com^$domain=a.example|b.example"}}}, 1},
      {"two source domains, no pattern: filed under both domains",
       {"$domain=a.example|b.example"}, 5, true,
       {{MapKind::kSourceDomains, "a.example", {"$domain=a.example|b.example"}},
        {MapKind::kSourceDomains, "b.example", {"$domain=a.example|b.example"}}},
       2},
      {"target domain, no pattern", {"$to=a.example"}, 5, true,
       {{MapKind::kTargetDomains, "a.example", {"$to=a.example"}}}, 1},
      {"bare-suffix target and no token: dropped", {"$to=com"}, 5, true, {}, 0},
      {"bare-suffix target with a token: filed under the token", {"/ads/x$to=com"}, 5, true,
       {{MapKind::kTokens, "ads", {"/ads/x$to=com"}}}, 1},
      {"only an excluded target and no token: dropped", {"$to=~a.example"}, 5, true, {}, 0},
      {"no token, optimising list: held, then key 0", {"ads"}, 5, true,
       {{MapKind::kTokens, "", {"ads"}}}, 1},
      {"no token, list not optimised: key 0 directly", {"ads"}, 5, false,
       {{MapKind::kTokens, "", {"ads"}}}, 1},
      {"removeparam: filed under its parameter's first token",
       {"$removeparam=utm_source", "$removeparam=utm_medium"}, 4, true,
       {{MapKind::kTokens, "utm", {"$removeparam=utm_source"}},
        {MapKind::kTokens, "medium", {"$removeparam=utm_medium"}}},
       2},
      {"fusion: two token-less rules with equal masks become one", {"/a/b-*", "/c/d-*"}, 5, true,
       {{MapKind::kTokens, "", {"/a/b-* <+> /c/d-*"}}}, 1},
      {"no fusion without optimising", {"/a/b-*", "/c/d-*"}, 5, false,
       {{MapKind::kTokens, "", {"/a/b-*", "/c/d-*"}}}, 2},
      {"the removeparam list is never optimised", {"/a/b-*$removeparam=x", "/c/d-*$removeparam=x"}, 4,
       true, {{MapKind::kTokens, "", {"/a/b-*$removeparam=x", "/c/d-*$removeparam=x"}}}, 2},
      {"equal keys keep filing order: direct rules first, then the optimizer's",
       {"/a/b-*", "||x.example^$domain=a.example|b.example,~third-party", "*$domain=~c.example",
        "/c/d-*"},
       5, true,
       {{MapKind::kTokens, "", {"*$domain=~c.example", "/a/b-* <+> /c/d-*"}},
        {MapKind::kTokens, "example", {"||x.example^$domain=a.example|b.example,~third-party"}}},
       3},
  };
  for (const FilingCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ListedRule> rules;
    for (std::string_view line : c.lines) rules.push_back({line, c.list});
    // A fused rule keeps the joined text of its members, so "/a/b-* <+> /c/d-*" also shows which
    // rules were merged and in which order.
    const auto context = testing::build_network_engine(rules, {.optimize = c.optimize, .debug = true});
    for (const Filed& filed : c.expected) {
      SCOPED_TRACE(filed.key);
      EXPECT_EQ(testing::raw_lines_under(*context, c.list, filed.map, key_of(filed.key)), filed.raw_lines);
    }
    // A dropped rule has no key to look under; for those cases a total of 0 is the only evidence.
    EXPECT_EQ(entry_count(*context, c.list), c.entries);
    // Nothing leaks into the other lists.
    for (std::size_t other = 0; other < NetworkRulesBuilder::kListCount; ++other) {
      if (other != c.list) EXPECT_EQ(entry_count(*context, other), 0u) << "list " << other;
    }
  }
}

// Rules filed directly keep their origin; the optimizer's output has none.
TEST(NetworkRulesBuilder, DebugDataOfDirectAndOptimizedRules) {
  // The host rule has a token and is written directly. The other two have none, so they are held
  // and reach the buffer as one fused rule.
  const auto context = testing::build_network_engine({"||ads.example^", "/a/b-*", "/c/d-*"}, 5,
                                                     {.optimize = true, .debug = true});
  const fb::NetworkFilter* direct =
      testing::first_under(*context, 5, MapKind::kTokens, testing::key("example"));
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(direct->source_index(), 0u);
  EXPECT_EQ(direct->line_index(), 0u);
  const fb::NetworkFilter* fused = testing::first_under(*context, 5, MapKind::kTokens, 0);
  ASSERT_NE(fused, nullptr);
  // The trailing star is not part of the stored pattern: "/a/b-*" is kept as "/a/b-".
  EXPECT_EQ(testing::patterns_of(*fused), (std::vector<std::string>{"/a/b-", "/c/d-"}));
  // Several patterns are stored in the list field, which leaves the single-pattern field absent.
  EXPECT_EQ(fused->pattern(), nullptr);
  // A fused rule comes from more than one line, so no single origin could be right for it.
  EXPECT_EQ(fused->source_index(), fb::kNoDebugIndex);
  EXPECT_EQ(fused->line_index(), fb::kNoDebugIndex);

  // A token-less rule alone: held and passed through the optimizer when the
  // list optimises (no origin), filed directly otherwise (origin kept).
  for (bool optimize : {true, false}) {
    SCOPED_TRACE(optimize);
    const auto alone = testing::build_network_engine({"ads"}, 5, {.optimize = optimize, .debug = true});
    const fb::NetworkFilter* rule = testing::first_under(*alone, 5, MapKind::kTokens, 0);
    ASSERT_NE(rule, nullptr);
    // Passing through the optimizer is enough to lose the origin, even when there was nothing to
    // fuse with.
    EXPECT_EQ(rule->line_index(), optimize ? fb::kNoDebugIndex : 0u);
  }
}

// A cancelling rule can arrive after its target was already written, or while the target is still
// held for fusion. Both routes must end with the rule gone from the maps.
TEST(NetworkRulesBuilder, BadfilterCancelsDirectAndHeldRules) {
  struct Case {
    const char* label;
    std::vector<ListedRule> rules;
    std::size_t list;
    std::vector<std::string> key0_lines;  // what stays under key 0 of `list`
    // Catches what key 0 cannot show, since host rules are filed under a token: in the first case
    // the one entry left is "||other.example^".
    std::size_t entries;
  };
  // Cancelling spans the lists: in the third case the badfilter line goes to list 5, yet removes
  // the rule added later to list 1. In the fourth, "||ads.example^$image" survives because its
  // options differ from those of the cancelling line.
  const std::vector<Case> cases = {
      {"a rule written directly loses its map entry",
       {{"||ads.example^"}, {"||ads.example^$badfilter"}, {"||other.example^"}}, 5, {}, 1},
      {"a held rule is removed before fusion",
       {{"/a/b-*"}, {"/a/b-*$badfilter"}, {"/c/d-*"}}, 5, {"/c/d-*"}, 1},
      {"the cancelling rule may come first and from another list",
       {{"@@||ads.example^$badfilter", 5}, {"@@||ads.example^", 1}, {"@@||kept.example^", 1}}, 1, {}, 1},
      {"only the rule written the same way is cancelled",
       {{"||ads.example^$image"}, {"||ads.example^$badfilter"}}, 5, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto context = testing::build_network_engine(c.rules, {.optimize = true, .debug = true});
    EXPECT_EQ(testing::raw_lines_under(*context, c.list, MapKind::kTokens, 0), c.key0_lines);
    EXPECT_EQ(entry_count(*context, c.list), c.entries);
  }
  // The cancelled direct rule was written before it was cancelled and stays
  // in the buffer, unreachable.
  const auto context = testing::build_network_engine({"||ads.example^", "||ads.example^$badfilter"}, 5,
                                                     {.debug = true});
  EXPECT_EQ(entry_count(*context, 5), 0u);
}

TEST(NetworkRulesBuilder, FusionUnitesPatternsAndRegexBits) {
  struct Case {
    const char* label;
    std::vector<std::string_view> lines;
    std::vector<std::string> patterns;
    bool regex;
  };
  // The second case is the subtle one. "*$image" has no pattern and so accepts every address;
  // keeping only "/a/b*c" for the pair would narrow it, so the union has to be empty. The regex
  // bit still comes from the other member, because the bits of the members are combined.
  const std::vector<Case> cases = {
      {"plain members", {"/a/b-*", "/c/d-*", "/e/f-*"}, {"/a/b-", "/c/d-", "/e/f-"}, false},
      {"a member with no pattern empties the union", {"*$image", "/a/b*c$image"}, {}, true},
      {"regular-expression members", {"/a/b*c$script", "/d/e^f$script"}, {"/a/b*c", "/d/e^f"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<ListedRule> rules;
    for (std::string_view line : c.lines) rules.push_back({line});
    const auto context = testing::build_network_engine(rules);
    // A single entry proves that the lines were fused; the pattern checks below would otherwise
    // look at the first of several rules.
    ASSERT_EQ(entry_count(*context, 5), 1u);
    const fb::NetworkFilter* fused = testing::first_under(*context, 5, MapKind::kTokens, 0);
    ASSERT_NE(fused, nullptr);
    EXPECT_EQ(testing::patterns_of(*fused), c.patterns);
    EXPECT_EQ((fused->mask() & NetworkFilterMask::kIsRegex) != 0, c.regex);
    EXPECT_EQ(fused->raw_line(), nullptr);  // not a debug build
  }
}

TEST(NetworkRulesBuilder, FusionKeepsDifferentOptionsApart) {
  // Different masks, complete regular expressions and tags never merge.
  const std::vector<ListedRule> rules = {
      {"/a/b-*"}, {"/c/d-*$image"}, {"/x-[0-9]/"}, {"/y-[0-9]/"},
      {"/t/u-*$tag=one", 7}, {"/v/w-*$tag=two", 7},
  };
  const auto context = testing::build_network_engine(rules, {.debug = true});
  const auto key0 = testing::raw_lines_under(*context, 5, MapKind::kTokens, 0);
  EXPECT_EQ(key0.size(), 3u);  // "/a/b-*", "/c/d-*$image", and the two regexes fused
  // Only presence is checked, so the test does not fix the order of the three groups under key 0.
  EXPECT_NE(std::find(key0.begin(), key0.end(), "/x-[0-9]/ <+> /y-[0-9]/"), key0.end());
  // The tagged rules differ in nothing but pattern and tag, and must stay two, since a tag
  // switches its rule on or off by itself.
  EXPECT_EQ(testing::raw_lines_under(*context, 7, MapKind::kTokens, 0).size(), 2u);
}

// A list with every kind of filing: domains, tokens, fusion, badfilter,
// several lists.
std::vector<ListedRule> varied_rules(std::vector<std::string>& storage) {
  // The caller owns the strings because the returned rules are made from views of them; storage
  // must live as long as the rules are used.
  storage.clear();
  // Six lines per round give 2400 lines, and the two badfilter lines after the loop make 2402.
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    storage.push_back("||ads" + n + ".example^");
    storage.push_back("/banner-" + n + "/ad.js$script,domain=site" + n + ".example|~sub.site" + n + ".example");
    storage.push_back("-a" + n + "-*");
    storage.push_back("$to=t" + n + ".example|u" + n + ".example");
    storage.push_back("@@||cdn" + n + ".example^$image");
    storage.push_back("$removeparam=p" + n);
  }
  // The two targets take different routes: "||ads7.example^" has a token and is written directly,
  // while "-a9-*" is held for the optimizer.
  storage.push_back("||ads7.example^$badfilter");
  storage.push_back("-a9-*$badfilter");
  // The rules are made only once storage has stopped growing. A growing vector moves its strings,
  // and the text of a short string lies inside the string object, so earlier views would dangle.
  std::vector<ListedRule> rules;
  for (const std::string& line : storage) {
    // List 5 is the default; exceptions go to list 1 and removeparam rules to list 4.
    std::size_t list = 5;
    if (line.starts_with("@@")) list = 1;
    if (line.starts_with("$removeparam")) list = 4;
    rules.push_back({line, list});
  }
  return rules;
}

std::string hex_digest(const std::vector<std::uint8_t>& bytes) {
  // FNV-1a: a fixed, unseeded digest for comparing buffers between processes.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // The order, xor first and multiply second, is what makes it the 1a variant. The product wraps
  // modulo 2^64, which is well defined for unsigned values.
  for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  // Sixteen hexadecimal digits and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  // With the length appended, buffers of different size differ even if their hashes collide.
  return std::string(text) + ":" + std::to_string(bytes.size());
}

TEST(NetworkRulesBuilder, SameListGivesIdenticalBytesInOneProcess) {
  std::vector<std::string> storage;
  const auto rules = varied_rules(storage);
  // Debug builds also store text and origins, so both layouts are compared.
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    const auto first = testing::network_engine_bytes(rules, {.debug = debug});
    const auto second = testing::network_engine_bytes(rules, {.debug = debug});
    EXPECT_EQ(first, second);
  }
}

// Run only as a child of the test below: writes the digest of the varied
// list's buffer to the file named by TIRN_FLAT_DIGEST_OUT.
TEST(NetworkRulesBuilder, DISABLED_WriteDigestForParent) {
  const char* out = std::getenv("TIRN_FLAT_DIGEST_OUT");
  // Without the variable there is no parent waiting for a result, for example when all disabled
  // tests are run by hand.
  if (out == nullptr) GTEST_SKIP();
  std::vector<std::string> storage;
  // The temporary stream is closed at the end of the statement, so the digest is in the file
  // before the process exits. The debug option must equal the parent's, or the digests would
  // differ.
  std::ofstream(out) << hex_digest(testing::network_engine_bytes(varied_rules(storage), {.debug = true}));
}

// Hash seeds and memory addresses can be the same throughout one process and change in the next.
// Output that follows the iteration order of a seeded table would pass the test above and fail
// here.
TEST(NetworkRulesBuilder, SameListGivesIdenticalBytesAcrossProcesses) {
  std::vector<std::string> storage;
  const std::string expected =
      hex_digest(testing::network_engine_bytes(varied_rules(storage), {.debug = true}));
  const std::string dir = ::testing::TempDir();
  std::error_code error;
  // The child is this same binary, found through the Linux link to the running executable.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  ASSERT_FALSE(error) << error.message();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string out = dir + "tirn_flat_digest_" + std::to_string(run);
    // A file left by an earlier run could otherwise pass for the child's answer.
    std::remove(out.c_str());
    // The shell sets the variable for the child alone. The test is disabled, so the filter by
    // itself would select nothing to run, and the extra flag is needed as well.
    const std::string command = "TIRN_FLAT_DIGEST_OUT='" + out +
                                "' '" + self + "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=NetworkRulesBuilder.DISABLED_WriteDigestForParent "
                                ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string digest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(digest, expected);
    std::remove(out.c_str());
  }
}

std::vector<std::string> installed_easy_lists() {
  std::vector<std::string> texts;
  for (const char* path :
       {"/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easylist.txt",
        "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/easyprivacy.txt"}) {
    std::ifstream in(path, std::ios::binary);
    // A list that cannot be opened is left out, so the result has zero, one or two texts.
    if (in) texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

// The real lists: every map sorted with equal-length vectors, every domain
// list sorted and pointing into the unique domain table, the buffer aligned,
// and a second build byte-identical.
TEST(NetworkRulesBuilder, RealListsGiveSoundDeterministicBuffers) {
  const std::vector<std::string> texts = installed_easy_lists();
  if (texts.empty()) GTEST_SKIP() << "EasyList and EasyPrivacy are not installed";
  const auto context = testing::build_network_engine_from_lists(texts);
  const auto again = testing::build_network_engine_from_lists(texts);
  const auto bytes = context->memory().data();
  EXPECT_EQ(bytes.size() % 8, 0u);
  // The form with four iterators compares the lengths as well as the contents.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), again->memory().data().begin(),
                         again->memory().data().end()));

  const fb::Engine* root = context->root();
  const std::size_t domain_count = root->unique_domains_hashes()->size();
  EXPECT_GT(domain_count, 1000u);
  // The index keeps one entry for a repeated hash, so a duplicate in the table would make its
  // count smaller than the vector's.
  EXPECT_EQ(testing::DomainPositionIndexProbe::size(context->unique_domains_index()), domain_count);  // each hash once
  std::size_t entries = 0;
  for (std::size_t list = 0; list < NetworkRulesBuilder::kListCount; ++list) {
    for (MapKind kind : {MapKind::kTokens, MapKind::kSourceDomains, MapKind::kTargetDomains}) {
      const auto map = testing::network_map(*context, list, kind);
      // Equal neighbours are allowed, because several rules may share a key.
      ASSERT_TRUE(std::is_sorted(map.keys().begin(), map.keys().end())) << list;
      entries += map.size();
      for (const fb::NetworkFilter* rule : *map.values()) {
        for (const auto* positions : {rule->opt_domains(), rule->opt_not_domains(),
                                      rule->opt_to_domains(), rule->opt_not_to_domains()}) {
          if (positions == nullptr) continue;
          ASSERT_GT(positions->size(), 0u);  // absent rather than empty
          // Looks for a neighbouring pair that does not rise. It is stricter than is_sorted:
          // positions 3, 3 count as a hit, so reaching the end means sorted and free of
          // duplicates.
          ASSERT_TRUE(std::adjacent_find(positions->begin(), positions->end(),
                                         [](std::uint32_t a, std::uint32_t b) { return a >= b; }) ==
                      positions->end());
          // The list rises strictly, so its last position is the largest and one comparison covers
          // them all. The size check above has to come first, since size() - 1 would wrap around
          // for an empty list.
          ASSERT_LT(positions->Get(positions->size() - 1), domain_count);
        }
      }
    }
  }
  // Most of the roughly 100,000 network rules are filed once; domain rules
  // more often; fused and dropped rules less.
  EXPECT_GT(entries, 60000u);
}

}  // namespace
}  // namespace tirn
