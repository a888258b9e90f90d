/*
 * Builds flat engine buffers, mostly from small rule lists, and reads them back to check what is
 * stored, how it is aligned and how failures are reported. Tests of whole engines call
 * build_network_engine, take the root from the returned context and look up rules by token or
 * domain key. Tests of failures drive EngineFlatBuilder directly: a refused write returns a null
 * offset, the builder stays failed, and finish, which consumes the builder, returns that first
 * error. The last test covers the memory object that holds the finished bytes.
 */
#include "engine/filters/fb_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "engine/filters/filter_data_context.h"
#include "engine/filters/flat.h"
#include "engine/utils/seahash.h"
#include "tests/engine/filters/flat_engine_test_support.h"

namespace tirn {
namespace {

using testing::build_network_engine;

// Whether a table stores field `vtable_offset` (as opposed to reading its
// default or null).
template <typename T>
bool has_field(const T* table, flatbuffers::voffset_t vtable_offset) {
  // Reading a value cannot tell a stored default from an absent field, so this asks the vtable
  // itself: its lookup gives 0 when the table has no such slot.
  return reinterpret_cast<const flatbuffers::Table*>(table)->GetOptionalFieldOffset(vtable_offset) != 0;
}

// Looks at the real address, so the result depends on the start of the buffer as well as on the
// padding inside it. The element data follows a 4-byte length, so 8-byte elements need that length
// to sit at an address of the form 8n + 4.
template <typename T>
bool aligned_in_place(const flatbuffers::Vector<T>* vector) {
  return reinterpret_cast<std::uintptr_t>(vector->data()) % sizeof(T) == 0;
}

// Readers may walk the lists and cosmetic tables without null checks only if an engine without
// rules still holds them all.
TEST(EngineFlatBuilder, EmptyEngineHasTheFullShape) {
  const auto context = build_network_engine({});
  const auto bytes = context->memory().data();
  // Alignment inside a flatbuffer is relative to the buffer, so 8-byte values can be read in place
  // only when the base address is a multiple of 8 too.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % 8, 0u);
  EXPECT_EQ(bytes.size() % 8, 0u);

  const fb::Engine* root = context->root();
  // The count is fixed and does not depend on which lists received rules; tests here address a
  // list by its index, such as 5.
  ASSERT_EQ(root->network_rules()->size(), 8u);
  for (const fb::NetworkFilterList* list : *root->network_rules()) {
    // All six vectors present (required) and empty.
    ASSERT_NE(list->filter_map_index(), nullptr);
    ASSERT_NE(list->filter_map_values(), nullptr);
    ASSERT_NE(list->opt_domains_map_index(), nullptr);
    ASSERT_NE(list->opt_domains_map_values(), nullptr);
    ASSERT_NE(list->opt_to_domains_map_index(), nullptr);
    ASSERT_NE(list->opt_to_domains_map_values(), nullptr);
    // The sizes are unsigned, so a sum of 0 shows in one check that the six vectors are empty.
    EXPECT_EQ(list->filter_map_index()->size() + list->filter_map_values()->size() +
                  list->opt_domains_map_index()->size() + list->opt_domains_map_values()->size() +
                  list->opt_to_domains_map_index()->size() + list->opt_to_domains_map_values()->size(),
              0u);
  }
  ASSERT_NE(root->unique_domains_hashes(), nullptr);
  EXPECT_EQ(root->unique_domains_hashes()->size(), 0u);

  const fb::CosmeticFilters* cosmetic = root->cosmetic_filters();
  ASSERT_NE(cosmetic, nullptr);
  for (const auto* slots : {cosmetic->simple_class_rules(), cosmetic->simple_id_rules(),
                            cosmetic->complex_class_rules_index(), cosmetic->complex_id_rules_index()}) {
    // The four slots are there even without content, and each holds an empty string, not null; the
    // loop below calls size() on them directly.
    ASSERT_EQ(slots->size(), 4u);
    for (const flatbuffers::String* slot : *slots) EXPECT_EQ(slot->size(), 0u);
  }
  EXPECT_EQ(cosmetic->complex_class_rules_values()->size(), 4u);
  EXPECT_EQ(cosmetic->complex_id_rules_values()->size(), 4u);
  EXPECT_EQ(cosmetic->misc_generic_selectors()->size(), 0u);
  EXPECT_EQ(cosmetic->hostname_hide_index()->size(), 0u);
  EXPECT_EQ(cosmetic->hostname_index()->size(), 0u);

  // One source entry is written although no list text was given.
  ASSERT_EQ(root->source_info()->size(), 1u);
  // False is the default of the debug flag, so it takes no slot and still reads back as false.
  EXPECT_FALSE(has_field(root, fb::Engine::VT_DEBUG));
  EXPECT_FALSE(root->debug());
}

TEST(EngineFlatBuilder, DefaultsAndAbsentListsAreNotStored) {
  const auto context = build_network_engine({"||example.com^", "-banner-$image,domain=a.example"});
  // The host rule is looked up by the token "example" from its host name.
  const fb::NetworkFilter* plain =
      testing::first_under(*context, 5, testing::MapKind::kTokens, testing::key("example"));
  ASSERT_NE(plain, nullptr);
  // The mask equals the default: no slot 0, and it reads back the default.
  EXPECT_FALSE(has_field(plain, fb::NetworkFilter::VT_MASK));
  EXPECT_EQ(plain->mask(), fb::kDefaultNetworkFilterMask);
  // Fields a rule does not use must cost no space and must be told apart from empty ones, so the
  // slots are tested and not the values.
  for (auto slot : {fb::NetworkFilter::VT_OPT_DOMAINS, fb::NetworkFilter::VT_OPT_NOT_DOMAINS,
                    fb::NetworkFilter::VT_OPT_TO_DOMAINS, fb::NetworkFilter::VT_OPT_NOT_TO_DOMAINS,
                    fb::NetworkFilter::VT_PATTERN, fb::NetworkFilter::VT_PATTERNS,
                    fb::NetworkFilter::VT_RAW_LINE, fb::NetworkFilter::VT_SOURCE_INDEX,
                    fb::NetworkFilter::VT_LINE_INDEX}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(has_field(plain, slot));
  }
  EXPECT_EQ(plain->hostname()->str(), "example.com");
  EXPECT_EQ(plain->raw_line(), nullptr);
  EXPECT_EQ(plain->source_index(), fb::kNoDebugIndex);
  EXPECT_EQ(plain->line_index(), fb::kNoDebugIndex);

  // This rule names exactly one source domain, so it is found in the source-domain map under that
  // domain and not under its "banner" token.
  const auto domains = testing::network_map(*context, 5, testing::MapKind::kSourceDomains);
  const auto rules = domains.get(testing::key("a.example"));
  ASSERT_EQ(rules.size(), 1u);
  const fb::NetworkFilter* restricted = *rules.begin();
  // The image option moves the mask away from the default, so here it has to be stored.
  EXPECT_TRUE(has_field(restricted, fb::NetworkFilter::VT_MASK));
  EXPECT_TRUE(has_field(restricted, fb::NetworkFilter::VT_OPT_DOMAINS));
  EXPECT_FALSE(has_field(restricted, fb::NetworkFilter::VT_OPT_NOT_DOMAINS));
  EXPECT_TRUE(aligned_in_place(restricted->opt_domains()));
}

TEST(EngineFlatBuilder, DebugBuildsCarryTextAndOrigin) {
  // The comment line yields no rule but still counts as a line, which is why the rule below it
  // reports line index 1 and not 0.
  const auto context = build_network_engine({"! not a rule", "||tracker.example^"}, 5, {.debug = true});
  EXPECT_TRUE(context->debug());
  EXPECT_TRUE(has_field(context->root(), fb::Engine::VT_DEBUG));
  const fb::NetworkFilter* rule =
      testing::first_under(*context, 5, testing::MapKind::kTokens, testing::key("tracker"));
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->raw_line()->str(), "||tracker.example^");
  EXPECT_EQ(rule->source_index(), 0u);
  EXPECT_EQ(rule->line_index(), 1u);
}

// Positions instead of hashes: each domain once in first-seen order, shared
// by every rule that names it, sorted within each rule.
TEST(EngineFlatBuilder, DomainsShareOnePositionEach) {
  // Seven mentions of three domains must give three hashes. c.example is excluded by the first
  // rule and listed by the second, so both kinds of list share one table.
  const auto context = build_network_engine({
      "-one-$domain=b.example|a.example|~c.example",
      "-two-$domain=c.example|b.example",
      "-three-$domain=b.example|b.example",
  });
  const fb::Engine* root = context->root();
  const auto hashes = root->unique_domains_hashes();
  ASSERT_EQ(hashes->size(), 3u);
  EXPECT_TRUE(aligned_in_place(hashes));
  for (const char* domain : {"a.example", "b.example", "c.example"}) {
    SCOPED_TRACE(domain);
    // Checks the round trip: the index turns a hash into a position, and the table must hold that
    // same hash at the position.
    const auto position = context->domain_position(seahash(domain));
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(hashes->Get(*position), seahash(domain));
  }
  EXPECT_FALSE(context->domain_position(seahash("d.example")).has_value());

  // "-three-" names one domain (twice), so it is filed under that domain.
  const auto positions_of = [&](const char* token, bool negated) {
    // The text decides the map: the domain name selects the source-domain map, other texts the
    // token map.
    const bool by_domain = std::string_view(token) == "b.example";
    const fb::NetworkFilter* rule = testing::first_under(
        *context, 5, by_domain ? testing::MapKind::kSourceDomains : testing::MapKind::kTokens,
        testing::key(token));
    // ASSERT macros return without a value and cannot be used in a lambda that returns a vector,
    // so the failure is recorded and an empty list returned.
    if (rule == nullptr) {
      ADD_FAILURE() << "nothing under " << token;
      return std::vector<std::uint32_t>();
    }
    // Callers must ask for a list the rule really has, because an absent one reads as null.
    const auto* list = negated ? rule->opt_not_domains() : rule->opt_domains();
    std::vector<std::uint32_t> positions(list->begin(), list->end());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    return positions;
  };
  const auto position = [&](const char* domain) { return *context->domain_position(seahash(domain)); };
  // Positions need not follow the alphabetical order of the names, so the expected pairs are
  // sorted by number, as the stored lists are.
  std::vector<std::uint32_t> ab = {position("a.example"), position("b.example")};
  std::sort(ab.begin(), ab.end());
  std::vector<std::uint32_t> bc = {position("b.example"), position("c.example")};
  std::sort(bc.begin(), bc.end());
  EXPECT_EQ(positions_of("one", false), ab);
  EXPECT_EQ(positions_of("one", true), std::vector<std::uint32_t>{position("c.example")});
  EXPECT_EQ(positions_of("two", false), bc);
  // The domain written twice in the rule leaves a single position.
  EXPECT_EQ(positions_of("b.example", false), std::vector<std::uint32_t>{position("b.example")});
}

// Both rules have the same pattern but different types, so they remain two rules. Raw lines are
// not stored in this build, which leaves the two patterns as the only copies to count.
TEST(EngineFlatBuilder, StringsAreNotDeduplicated) {
  const auto context = build_network_engine({"/same-text-here.js$image", "/same-text-here.js$script"});
  const auto bytes = context->memory().data();
  const std::string_view needle = "/same-text-here.js";
  const std::string_view haystack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t count = 0;
  // The search resumes one byte after each hit, so overlapping copies would be counted too.
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u);
}

TEST(EngineFlatBuilder, SizeLimitIsACleanError) {
  constexpr std::size_t kLimit = 4096;
  EngineFlatBuilder builder(kLimit);
  const std::string text(100, 'x');
  std::size_t written = 0;
  // Each string needs a 4-byte length, 100 characters and a terminator, 105 bytes padded to 108.
  // At most 37 of them fit in 4096 bytes, since 37 * 108 = 3996, and the check for more than 30
  // shows that the room is really used before the refusal.
  while (!builder.create_string(text).IsNull()) {
    ++written;
    ASSERT_LT(builder.size(), kLimit);
  }
  EXPECT_GT(written, 30u);
  ASSERT_TRUE(builder.failed());
  EXPECT_EQ(builder.error()->kind, FlatBufferErrorKind::kTooLarge);
  // The text is fixed and does not follow the limit given to the constructor, here 4096 bytes.
  EXPECT_EQ(builder.error()->message(), "cannot grow buffer beyond 2 gigabytes");
  // Every later write is skipped, even a small one, and finish reports it.
  const std::size_t size = builder.size();
  EXPECT_TRUE(builder.create_string("a").IsNull());
  const std::vector<std::uint32_t> values = {1, 2, 3};
  EXPECT_TRUE(builder.create_vector(std::span<const std::uint32_t>(values)).IsNull());
  EXPECT_EQ(builder.size(), size);
  auto finished = std::move(builder).finish(0, 0, 0, false);
  ASSERT_TRUE(std::holds_alternative<FlatBufferError>(finished));
  EXPECT_EQ(std::get<FlatBufferError>(finished).kind, FlatBufferErrorKind::kTooLarge);
}

// Unlike a buffer that fills up slowly, a single write of 5000 or 8000 bytes exceeds the limit of
// 4096 at once. The size must stay 0, so the refusal comes before anything is written.
TEST(EngineFlatBuilder, OversizedSingleWritesAreRefused) {
  struct Case {
    const char* label;
    std::function<bool(EngineFlatBuilder&)> write;  // true when refused
  };
  const std::string big(5000, 'y');
  const std::vector<std::uint64_t> many(1000, 7);
  const Case cases[] = {
      {"string", [&](EngineFlatBuilder& b) { return b.create_string(big).IsNull(); }},
      {"vector", [&](EngineFlatBuilder& b) {
         return b.create_vector(std::span<const std::uint64_t>(many)).IsNull();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EngineFlatBuilder builder(4096);
    EXPECT_TRUE(c.write(builder));
    EXPECT_EQ(builder.size(), 0u);
    ASSERT_TRUE(builder.failed());
    EXPECT_EQ(builder.error()->kind, FlatBufferErrorKind::kTooLarge);
  }
}

TEST(EngineFlatBuilder, MissingRequiredFieldIsReported) {
  EngineFlatBuilder builder;
  fb::NetworkFilterListArgs args;
  const std::vector<std::uint32_t> none;
  // An empty vector still has a non-null offset, so this field counts as present and the error
  // names the next required one.
  args.filter_map_index = builder.create_vector(std::span<const std::uint32_t>(none));
  EXPECT_TRUE(fb::create(builder, args).IsNull());
  ASSERT_TRUE(builder.failed());
  EXPECT_EQ(builder.error()->message(), "missing required field filter_map_values");
  auto finished = std::move(builder).finish(0, 0, 0, false);
  ASSERT_TRUE(std::holds_alternative<FlatBufferError>(finished));
  EXPECT_EQ(std::get<FlatBufferError>(finished).field, "filter_map_values");
}

TEST(VerifiedFlatbufferMemory, AlignedCopyOfTheBytes) {
  std::vector<std::uint8_t> bytes(40);
  // The values run from 1 to 118 without repeats, so a shifted or reordered copy cannot compare
  // equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  // Copies from every misalignment of the source come out aligned.
  for (std::size_t shift = 0; shift < 8; ++shift) {
    SCOPED_TRACE(shift);
    // The filler 0xEE is 238, a value absent from the payload; a copy that starts too early would
    // show it.
    std::vector<std::uint8_t> padded(shift, 0xEE);
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    const auto memory = VerifiedFlatbufferMemory::from_raw_unchecked(
        std::span<const std::uint8_t>(padded).subspan(shift));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory.data().data()) % 8, 0u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), memory.data().begin(), memory.data().end()));
  }
  auto moved_from = VerifiedFlatbufferMemory::from_raw_unchecked(bytes);
  const std::uint8_t* where = moved_from.data().data();
  // The move must hand over the same storage. Pointers taken into the buffer earlier would dangle
  // if it copied the bytes.
  VerifiedFlatbufferMemory moved = std::move(moved_from);
  EXPECT_EQ(moved.data().data(), where);  // views stay valid across moves
}

}  // namespace
}  // namespace tirn
