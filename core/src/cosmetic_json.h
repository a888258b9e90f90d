// The cosmetic JSON answer: the compact object
// {"hide_selectors":[...],"injected_script":"...","generichide":b} with the
// library's escape rules (quotation mark, backslash and control characters
// escaped; "/" and non-ASCII written as they stand; a text that is not
// UTF-8 cannot be written).
//
// write_cosmetic_json writes a finished result. A CosmeticJsonWriter writes
// a page's answer straight from the engine's views: it keeps the generic
// selectors written as JSON from its construction on, plans each answer as
// runs of them around the page's own selectors, sizes it and writes it once
// into the block it returns. A writer keeps working room from page to page,
// so it is used by one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/src/engine_adapter.h"
#include "engine/cosmetic_filter_utils.h"

namespace tirn {

// The cosmetic answer for one page.
struct CosmeticResult {
  // Sorted ascending by bytes, without duplicates.
  std::vector<std::string> hide_selectors;
  std::string injected_script;
  bool generichide = false;
};

// The answer given when there is no engine or the JSON cannot be written.
inline constexpr std::string_view kEmptyCosmeticJson =
    R"({"hide_selectors":[],"injected_script":"","generichide":false})";

// The compact cosmetic JSON object; nullopt when a text cannot be written
// as JSON (it is not UTF-8).
std::optional<std::string> write_cosmetic_json(const CosmeticResult& result);

// Releases a block from std::malloc.
struct MallocFree {
  void operator()(char* block) const noexcept { std::free(block); }
};
// A NUL-terminated text in a block from std::malloc; the C interface hands
// it out as it stands.
using MallocText = std::unique_ptr<char, MallocFree>;

// Walks the merge of a page's answer in byte order: `generic` less the
// selectors `page.exceptions` names, and `page.specific` where they fall
// between them (one already among the generic ones is not given twice).
// `generic_run(begin, end)` is handed each run of generic positions to give
// in full, `specific(text)` each specific selector given on its own.
// `excepted` is working room. REQUIRES: `generic` sorted ascending, each
// text once; `generic_keys[i]` is leading_bytes(generic[i]).
template <typename GenericRun, typename Specific>
void merge_page_selectors(std::span<const std::string_view> generic,
                          std::span<const std::uint64_t> generic_keys, const PageSelectorViews& page,
                          std::vector<std::size_t>& excepted, GenericRun&& generic_run,
                          Specific&& specific);

class CosmeticJsonWriter {
 public:
  // Writes `generic` (sorted ascending, each text once) as JSON for every
  // answer to come.
  explicit CosmeticJsonWriter(std::span<const std::string_view> generic);

  // False when a generic selector is not UTF-8: such a writer writes no
  // answer that holds the generic selectors (see write).
  bool has_generic() const { return generic_ok_; }

  // leading_bytes of each generic selector, for merge_page_selectors.
  std::span<const std::uint64_t> generic_keys() const { return generic_keys_; }

  // The answer for `page`, whose hiding selectors are merge_page_selectors
  // of `generic` and `page`: byte for byte what write_cosmetic_json writes
  // for that merge. Null where write_cosmetic_json gives nullopt, and when
  // the page takes the generic selectors and has_generic() is false. The
  // text never holds a NUL byte (a NUL in a text is written escaped).
  // REQUIRES: `generic` is the span the writer was made from.
  MallocText write(std::span<const std::string_view> generic, const PageSelectorViews& page);

 private:
  // One part of an answer, as planned before it is written.
  struct Piece {
    enum class Kind : std::uint8_t {
      kGenericRun,  // generic_json_ bytes [begin, begin + size), commas included
      kQuoted,      // the `size` bytes at `text` quoted, then ','; `begin`
                    // counts the backslashes to put in
      kEscaped,     // escaped_ bytes [begin, begin + size), comma included
    };
    Kind kind;
    const char* text;
    std::size_t begin;
    std::size_t size;
  };

  // The generic selectors, each written as a JSON string followed by ',';
  // selector i spans [generic_starts_[i], generic_starts_[i + 1]).
  std::string generic_json_;
  std::vector<std::size_t> generic_starts_;
  std::vector<std::uint64_t> generic_keys_;
  bool generic_ok_ = false;
  // Working room of one answer, kept from page to page.
  std::vector<Piece> pieces_;
  std::string escaped_;  // texts the library escaped for this answer
  std::vector<std::size_t> excepted_;
};

// ---- Implementation of the template above.

// The first position at or after `from` whose generic selector is not
// below `text`: found among the keys, then, among selectors with the same
// first eight bytes, by the whole text.
inline std::size_t generic_lower_bound(std::span<const std::string_view> generic,
                                       std::span<const std::uint64_t> generic_keys,
                                       std::size_t from, std::string_view text) {
  const std::uint64_t key = cosmetic_filter_utils::leading_bytes(text);
  const auto keys_end = generic_keys.end();
  const auto first = std::lower_bound(generic_keys.begin() + static_cast<std::ptrdiff_t>(from),
                                      keys_end, key);
  if (first == keys_end || *first != key) return static_cast<std::size_t>(first - generic_keys.begin());
  const auto last = std::upper_bound(first, keys_end, key);
  const auto begin = generic.begin() + (first - generic_keys.begin());
  const auto end = generic.begin() + (last - generic_keys.begin());
  return static_cast<std::size_t>(std::lower_bound(begin, end, text) - generic.begin());
}

template <typename GenericRun, typename Specific>
void merge_page_selectors(std::span<const std::string_view> generic,
                          std::span<const std::uint64_t> generic_keys, const PageSelectorViews& page,
                          std::vector<std::size_t>& excepted, GenericRun&& generic_run,
                          Specific&& specific) {
  // The positions of the excepted generic selectors, ascending (both lists
  // sorted, so each search starts where the last one ended).
  excepted.clear();
  std::size_t from = 0;
  for (const std::string_view exception : page.exceptions) {
    from = generic_lower_bound(generic, generic_keys, from, exception);
    if (from == generic.size()) break;
    if (generic[from] == exception) excepted.push_back(from);
  }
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
    const std::size_t position = generic_lower_bound(generic, generic_keys, done, text);
    give_generic_until(position);
    // Not excepted (specific selectors never are), so the generic copy is given.
    if (position < generic.size() && generic[position] == text) continue;
    specific(text);
  }
  give_generic_until(generic.size());
}

}  // namespace tirn
