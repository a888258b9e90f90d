#include "engine/filters/candidate_hints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>

#include "engine/filters/flat.h"
#include "engine/filters/network_matchers.h"
#include "engine/regex_manager.h"
#include "engine/utils/bigram_filter.h"

namespace tirn {

namespace {

using Mask = NetworkFilterMask;

std::string_view view_of(const flatbuffers::String* text) {
  return text == nullptr ? std::string_view() : std::string_view(text->data(), text->size());
}

// How common a byte is in addresses, roughly: the pairs of the rarest
// bytes make the hints that refuse most requests.
unsigned commonness(unsigned byte) {
  switch (byte) {
    case '/': case '.': case ':':
      return 10;
    case '-': case '_': case '=': case '&': case '?': case '%':
      return 8;
    case 'e': case 'a': case 'o': case 'i': case 't': case 's': case 'n': case 'r':
      return 6;
    case 'c': case 'l': case 'm': case 'p': case 'd': case 'h': case 'u':
      return 5;
    case 'g': case 'b': case 'f': case 'w': case 'y': case 'v': case 'k':
      return 3;
    case 'j': case 'x': case 'q': case 'z':
      return 1;
    default:
      return byte >= '0' && byte <= '9' ? 5 : 2;
  }
}

// The texts that every address one pattern matches holds (letter case
// aside), exactly as the rule test searches for them: a plain pattern
// itself; the literal pieces of a pattern that becomes an expression
// (between its '*' and '^'; a backslash leaves the pattern to the
// expression engine, so such a pattern gives none); for a complete
// expression, the one literal the expression engine finds it cannot match
// without, which the regex manager also tests before running it.
void pattern_texts(Mask mask, std::string_view pattern, std::vector<std::string>& texts) {
  if (mask.contains(Mask::kIsCompleteRegex)) {
    const std::vector<std::string> literals =
        regex_manager::complete_regex_literals(pattern, network_matchers::regex_flags(mask).match_case);
    if (literals.size() == 1) texts.push_back(literals.front());
    return;
  }
  if (!mask.contains(Mask::kIsRegex)) {
    texts.emplace_back(pattern);
    return;
  }
  network_matchers::literal_pieces(pattern, [&](std::string_view piece) {
    texts.emplace_back(piece);
    return true;
  });
}

struct ScoredPair {
  unsigned score;
  unsigned slot;
};

// Every pair of `texts`, rarest first.
std::vector<ScoredPair> rarest_pairs(const std::vector<std::string>& texts) {
  std::vector<ScoredPair> pairs;
  for (const std::string& text : texts) {
    for (std::size_t i = 1; i < text.size(); ++i) {
      const unsigned first = BigramFilter::fold(static_cast<unsigned char>(text[i - 1]));
      const unsigned second = BigramFilter::fold(static_cast<unsigned char>(text[i]));
      pairs.push_back({commonness(first) + commonness(second), BigramFilter::slot(first, second)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const ScoredPair& a, const ScoredPair& b) { return a.score < b.score; });
  return pairs;
}

// The hint of one rule.
CandidateHint hint_of(const fb::NetworkFilter& rule) {
  CandidateHint hint;
  const Mask mask(rule.mask());
  hint.mask = mask;
  std::vector<std::string> needed;
  if (mask.contains(Mask::kIsHostnameAnchor)) needed.emplace_back(view_of(rule.hostname()));
  const flatbuffers::String* single = rule.pattern();
  const auto* many = rule.patterns();
  if (single != nullptr) {
    pattern_texts(mask, view_of(single), needed);
  } else if (many != nullptr && many->size() >= 2 && many->size() <= CandidateHint::kMaxPairs && needed.empty()) {
    // Any one of a few patterns may match: one rare pair of each, of which
    // the address must hold one. A pattern without a pair leaves nothing
    // to require.
    std::vector<unsigned> slots;
    for (const flatbuffers::String* pattern : *many) {
      std::vector<std::string> texts;
      pattern_texts(mask, view_of(pattern), texts);
      const std::vector<ScoredPair> pairs = rarest_pairs(texts);
      if (pairs.empty()) return hint;
      slots.push_back(pairs.front().slot);
    }
    hint.mask.bits |= CandidateHint::kAnyOf;
    hint.pairs = CandidateHint::pack(slots);
    return hint;
  }
  std::vector<unsigned> slots;
  for (const ScoredPair& pair : rarest_pairs(needed)) {
    if (slots.size() == CandidateHint::kMaxPairs) break;
    if (std::find(slots.begin(), slots.end(), pair.slot) != slots.end()) continue;
    slots.push_back(pair.slot);
  }
  hint.pairs = CandidateHint::pack(slots);
  return hint;
}

}  // namespace

CandidateHints::CandidateHints(std::span<const std::uint32_t> keys, const Values& values) {
  std::vector<std::pair<std::size_t, std::size_t>> crowded;  // (first, count)
  for (std::size_t first = 0; first < keys.size();) {
    std::size_t last = first + 1;
    while (last < keys.size() && keys[last] == keys[first]) ++last;
    if (last - first >= kMinHintedRules) crowded.emplace_back(first, last - first);
    first = last;
  }
  if (crowded.empty()) return;
  hinted_.assign((keys.size() + 63) / 64, 0);
  for (const auto& [first, count] : crowded) {
    for (std::size_t i = first; i < first + count; ++i) {
      hinted_[i >> 6] |= std::uint64_t{1} << (i & 63);
      hints_.push_back(hint_of(*values.Get(static_cast<flatbuffers::uoffset_t>(i))));
    }
  }
  rank_.resize(hinted_.size());
  std::uint32_t before = 0;
  for (std::size_t word = 0; word < hinted_.size(); ++word) {
    rank_[word] = before;
    before += static_cast<std::uint32_t>(std::popcount(hinted_[word]));
  }
  hints_.shrink_to_fit();
}

}  // namespace tirn
