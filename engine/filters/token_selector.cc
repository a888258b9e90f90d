/*
 * Seeds a table of per-key use counts with common words, then picks a rule's token by the lowest
 * count. Selection only reads the table, so a choice affects later rules only once its key is
 * passed to record_usage.
 */
#include "engine/filters/token_selector.h"

#include <limits>
#include <string_view>

#include "engine/utils/seahash.h"

namespace tirn {

namespace {

// Both seeds stay below the 64-bit maximum that best_count starts from, so a rule made only of
// seeded words still gets a token.
constexpr std::uint64_t kUbiquitousSeed = 0x7FFFFFFFFFFFFFFF;
constexpr std::uint64_t kCommonSeed = 0x3FFFFFFFFFFFFFFF;

// Parts of nearly every address: never chosen while a rule has anything else.
constexpr std::string_view kUbiquitousWords[] = {"https", "http", "www", "com"};
// Very common words: chosen only over the words above.
constexpr std::string_view kCommonWords[] = {
    "uk", "net", "org", "io", "de", "fr", "es", "it", "nl", "se", "ru", "pl", "co",
    "js", "css", "img", "jpg", "html", "png", "cdn", "static", "images", "api", "wp",
    "ad", "ads", "content", "doubleclick", "analytics", "assets", "id", "min",
    "amazon", "google", "googlesyndication", "googleapis"};

}  // namespace

TokenSelector::TokenSelector(std::size_t capacity) {
  counts_.reserve(capacity);
  // A seed takes effect only if the tokens passed in carry the same seahash of the word.
  for (std::string_view word : kUbiquitousWords) counts_[key_of(seahash(word))] = kUbiquitousSeed;
  for (std::string_view word : kCommonWords) counts_[key_of(seahash(word))] = kCommonSeed;
}

void TokenSelector::record_usage(std::uint32_t key) { ++counts_[key]; }

std::uint64_t TokenSelector::select_least_used_token(const utils::TokenBuffer& tokens) const {
  if (counts_.empty()) {
    for (std::uint64_t token : tokens) {
      if (token != 0) return token;
    }
    return 0;
  }
  std::uint64_t best = 0;
  std::uint64_t best_count = std::numeric_limits<std::uint64_t>::max();
  for (std::uint64_t token : tokens) {
    if (token == 0) continue;
    const auto it = counts_.find(key_of(token));
    // An absent key means zero uses, which no later token can beat.
    if (it == counts_.end()) return token;
    // With counts 3, 1, 1 the second token wins.
    if (it->second < best_count) {
      best = token;
      best_count = it->second;
    }
  }
  return best;
}

}  // namespace tirn
