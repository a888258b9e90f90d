#include "engine/filters/candidate_hints.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "engine/filters/flat.h"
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

// The texts that every address a rule matches holds (letter case aside),
// exactly as the rule test searches for them: the host part of a
// host-anchored rule, a plain single pattern, and the literal pieces of a
// single pattern that becomes an expression (between its '*' and '^'; a
// backslash leaves the pattern to the expression engine). A complete
// expression and a rule of several patterns (any one may match) give none.
void needed_texts(const fb::NetworkFilter& rule, std::vector<std::string_view>& texts) {
  const Mask mask(rule.mask());
  if (mask.contains(Mask::kIsHostnameAnchor)) texts.push_back(view_of(rule.hostname()));
  const flatbuffers::String* single = rule.pattern();
  if (single == nullptr || mask.contains(Mask::kIsCompleteRegex)) return;
  const std::string_view pattern = view_of(single);
  if (!mask.contains(Mask::kIsRegex)) {
    texts.push_back(pattern);
    return;
  }
  if (pattern.find('\\') != std::string_view::npos) return;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && pattern[i] != '*' && pattern[i] != '^') continue;
    texts.push_back(pattern.substr(begin, i - begin));
    begin = i + 1;
  }
}

}  // namespace

CandidateHint CandidateHints::hint_of(const fb::NetworkFilter& rule) {
  CandidateHint hint;
  hint.mask = Mask(rule.mask());
  std::vector<std::string_view> texts;
  needed_texts(rule, texts);
  struct Scored {
    unsigned score;
    unsigned slot;
  };
  std::vector<Scored> pairs;
  for (const std::string_view text : texts) {
    for (std::size_t i = 1; i < text.size(); ++i) {
      const unsigned first = BigramFilter::fold(static_cast<unsigned char>(text[i - 1]));
      const unsigned second = BigramFilter::fold(static_cast<unsigned char>(text[i]));
      pairs.push_back({commonness(first) + commonness(second), BigramFilter::slot(first, second)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Scored& a, const Scored& b) { return a.score < b.score; });
  unsigned count = 0;
  std::array<unsigned, 3> chosen{};
  for (const Scored& pair : pairs) {
    if (count == chosen.size()) break;
    if (std::find(chosen.begin(), chosen.begin() + count, pair.slot) != chosen.begin() + count) continue;
    chosen[count++] = pair.slot;
  }
  for (unsigned i = 0; i < count; ++i) hint.pairs |= chosen[i] << (10 * i);
  hint.pairs |= count << 30;
  return hint;
}

CandidateHints::CandidateHints(std::span<const std::uint32_t> keys, const Values& values) {
  std::vector<std::pair<std::size_t, std::size_t>> crowded;  // (first, count)
  for (std::size_t first = 0; first < keys.size();) {
    std::size_t last = first + 1;
    while (last < keys.size() && keys[last] == keys[first]) ++last;
    if (last - first >= kMinHintedRules) crowded.emplace_back(first, last - first);
    first = last;
  }
  if (crowded.empty()) return;
  const std::size_t size = std::bit_ceil(crowded.size() * 2);
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(size));
  slots_.assign(size, Slot{});
  for (const auto& [first, count] : crowded) {
    std::size_t slot = spread(first);
    while (slots_[slot].first != kEmpty) slot = (slot + 1) & (size - 1);
    slots_[slot] = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(hints_.size())};
    for (std::size_t i = first; i < first + count; ++i) {
      hints_.push_back(hint_of(*values.Get(static_cast<flatbuffers::uoffset_t>(i))));
    }
  }
  hints_.shrink_to_fit();
}

}  // namespace tirn
