#include "core/src/cosmetic_json.h"

#include <bit>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/src/utf8.h"

namespace tirn {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kSelectorsOpen = R"({"hide_selectors":[)";
constexpr std::string_view kScriptMember = R"(],"injected_script":)";
constexpr std::string_view kGenerichideTrue = R"(,"generichide":true})";
constexpr std::string_view kGenerichideFalse = R"(,"generichide":false})";

std::string_view answer_end(bool generichide) {
  return generichide ? kGenerichideTrue : kGenerichideFalse;
}

// A text the library writes as its own bytes between quotes, but for a
// backslash before each quotation mark and backslash: one without control
// characters (below U+0020) that is UTF-8. Such a text is written here
// directly; any other is left to the library, which escapes the control
// characters and refuses text that is not UTF-8.
struct DirectQuoting {
  bool direct;              // false: the library writes the text
  std::size_t backslashes;  // quotation marks and backslashes in the text
};

// Words are read from memory as the host stores them; load_tail relies on
// the first byte being the least significant.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The high bit of each byte of `word` that is zero, and no other bit.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
  return ~(((word & ~kHighs) + ~kHighs) | word) & kHighs;
}

// The high bit of each byte of `word` that is a quotation mark or a
// backslash, and no other bit.
constexpr std::uint64_t marks_of(std::uint64_t word) {
  return zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\'));
}

// The eight bytes at `bytes`, in memory order from the lowest byte.
std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The last `count` (1 to 7) bytes of `text` in memory order from the lowest
// byte, padded with spaces.
std::uint64_t load_tail(std::string_view text, std::size_t count) {
  const std::size_t from = text.size() - count;
  if (text.size() >= 8) {
    // The word ending with the text, its bytes before the tail shifted out.
    const unsigned kept = static_cast<unsigned>(count) * 8;
    return (load_word(text.data() + text.size() - 8) >> (64 - kept)) | (kOnes * ' ' << kept);
  }
  std::uint64_t word = kOnes * ' ';
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned shift = static_cast<unsigned>(i) * 8;
    word = (word & ~(std::uint64_t{0xFF} << shift)) |
           (std::uint64_t{static_cast<std::uint8_t>(text[from + i])} << shift);
  }
  return word;
}

DirectQuoting direct_quoting(std::string_view text) {
  // Eight bytes at a time: whether any is below 0x20 or above 0x7f, and how
  // many are '"' or '\'.
  std::uint64_t control = 0;
  std::uint64_t high = 0;
  std::size_t backslashes = 0;
  const auto scan = [&](std::uint64_t word) {
    control |= (word - kOnes * 0x20) & ~word & kHighs;
    high |= word & kHighs;
    const std::uint64_t marks = marks_of(word);
    backslashes += static_cast<std::size_t>(((marks >> 7) * kOnes) >> 56);
  };
  const std::size_t whole = text.size() / 8 * 8;
  for (std::size_t at = 0; at < whole; at += 8) scan(load_word(text.data() + at));
  if (whole != text.size()) scan(load_tail(text, text.size() - whole));
  if (control != 0 || (high != 0 && !is_valid_utf8(text))) return {false, 0};
  return {true, backslashes};
}

// Writes `text` at `out` with a backslash before each of its `backslashes`
// quotation marks and backslashes, and gives the end.
// REQUIRES: direct_quoting(text) is {true, backslashes}.
char* put_direct(char* out, std::string_view text, std::size_t backslashes) {
  if (text.empty()) return out;  // its data may be null, which no copy may be handed
  if (backslashes == 0) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  // Without a branch per byte (whether a byte is a mark follows no pattern
  // the processor could learn): a backslash goes down each time, and stays
  // only before a mark; otherwise the byte itself is written over it.
  const auto put_bytes = [&out](const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const char byte = bytes[i];
      *out = '\\';
      out += (byte == '"') | (byte == '\\');
      *out++ = byte;
    }
  };
  // Words without a mark, most of them, go as they are.
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    const std::uint64_t word = load_word(text.data() + at);
    if (marks_of(word) != 0) {
      put_bytes(text.data() + at, 8);
      continue;
    }
    std::memcpy(out, &word, sizeof word);
    out += 8;
  }
  put_bytes(text.data() + at, text.size() - at);
  return out;
}

// Appends texts to `out` as JSON strings with the library's own serializer
// and escape rules: compact, "/" and non-ASCII left as they are, and a text
// that is not UTF-8 refused (Json::type_error). One serializer and one
// string value serve every text, so nothing is copied into a document;
// texts of DirectQuoting are written directly.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

  void write(std::string_view text) {
    if (const DirectQuoting quoting = direct_quoting(text); quoting.direct) {
      const std::size_t at = out_.size();
      out_.resize(at + text.size() + quoting.backslashes + 2);
      char* out = out_.data() + at;
      *out++ = '"';
      out = put_direct(out, text, quoting.backslashes);
      *out = '"';
      return;
    }
    if (!serializer_) {
      serializer_.emplace(nlohmann::detail::output_adapter<char, std::string>(out_), ' ',
                          Json::error_handler_t::strict);
    }
    value_.get_ref<std::string&>().assign(text);
    // The serializer flushes its buffer before it returns, so `out` may be
    // appended to directly between two texts.
    serializer_->dump(value_, /*pretty_print=*/false, /*ensure_ascii=*/false, /*indent_step=*/0);
  }

 private:
  std::string& out_;
  std::optional<nlohmann::detail::serializer<Json>> serializer_;  // made for the first text to escape
  Json value_ = std::string();
};

}  // namespace

std::optional<std::string> write_cosmetic_json(const CosmeticResult& result) {
  std::string out(kSelectorsOpen);
  try {
    JsonTextWriter writer(out);
    for (std::size_t i = 0; i < result.hide_selectors.size(); ++i) {
      if (i != 0) out.push_back(',');
      writer.write(result.hide_selectors[i]);
    }
    out.append(kScriptMember);
    writer.write(result.injected_script);
  } catch (const Json::type_error&) {
    // A text that is not UTF-8: the caller answers in band.
    return std::nullopt;
  }
  out.append(answer_end(result.generichide));
  return out;
}

CosmeticJsonWriter::CosmeticJsonWriter(std::span<const std::string_view> generic) {
  generic_keys_.reserve(generic.size());
  for (const std::string_view selector : generic) {
    generic_keys_.push_back(cosmetic_filter_utils::leading_bytes(selector));
  }
  generic_starts_.reserve(generic.size() + 1);
  try {
    JsonTextWriter writer(generic_json_);
    for (const std::string_view selector : generic) {
      generic_starts_.push_back(generic_json_.size());
      writer.write(selector);
      generic_json_.push_back(',');
    }
    generic_starts_.push_back(generic_json_.size());
    generic_ok_ = true;
  } catch (const Json::type_error&) {
    generic_json_.clear();
    generic_starts_.clear();
  }
}

MallocText CosmeticJsonWriter::write(std::span<const std::string_view> generic,
                                     const PageSelectorViews& page) {
  if (page.with_generic && !generic_ok_) return nullptr;
  using Kind = Piece::Kind;
  pieces_.clear();
  escaped_.clear();
  // The plan: the pieces and the exact size of the answer.
  std::size_t size = kSelectorsOpen.size();
  const std::string_view script = page.injected_script;
  const DirectQuoting script_quoting = direct_quoting(script);
  std::size_t script_begin = 0;  // in escaped_, when the library writes it
  try {
    JsonTextWriter writer(escaped_);
    const auto add_selector = [&](std::string_view text) {
      if (const DirectQuoting quoting = direct_quoting(text); quoting.direct) {
        pieces_.push_back({Kind::kQuoted, text.data(), quoting.backslashes, text.size()});
        size += text.size() + quoting.backslashes + 3;
        return;
      }
      const std::size_t begin = escaped_.size();
      writer.write(text);
      escaped_.push_back(',');
      pieces_.push_back({Kind::kEscaped, nullptr, begin, escaped_.size() - begin});
      size += escaped_.size() - begin;
    };
    if (page.with_generic) {
      merge_page_selectors(
          generic, generic_keys_, page, excepted_,
          [&](std::size_t begin, std::size_t end) {
            const std::size_t bytes = generic_starts_[end] - generic_starts_[begin];
            pieces_.push_back({Kind::kGenericRun, nullptr, generic_starts_[begin], bytes});
            size += bytes;
          },
          add_selector);
    } else {
      for (const std::string_view text : page.specific) add_selector(text);
    }
    if (!script_quoting.direct) {
      script_begin = escaped_.size();
      writer.write(script);
    }
  } catch (const Json::type_error&) {
    return nullptr;
  }
  if (!pieces_.empty()) --size;  // no comma after the last selector
  size += kScriptMember.size() + (script_quoting.direct ? script.size() + script_quoting.backslashes + 2
                                                      : escaped_.size() - script_begin);
  const std::string_view end = answer_end(page.generichide);
  size += end.size();

  // The writing, into a block of exactly that size.
  MallocText block(static_cast<char*>(std::malloc(size + 1)));
  if (block == nullptr) std::abort();
  char* out = block.get();
  const auto put = [&out](const char* data, std::size_t bytes) {
    std::memcpy(out, data, bytes);
    out += bytes;
  };
  put(kSelectorsOpen.data(), kSelectorsOpen.size());
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Kind::kGenericRun:
        put(generic_json_.data() + piece.begin, piece.size);
        break;
      case Kind::kQuoted:
        *out++ = '"';
        out = put_direct(out, {piece.text, piece.size}, piece.begin);
        *out++ = '"';
        *out++ = ',';
        break;
      case Kind::kEscaped:
        put(escaped_.data() + piece.begin, piece.size);
        break;
    }
  }
  if (!pieces_.empty()) --out;  // the last selector's comma
  put(kScriptMember.data(), kScriptMember.size());
  if (script_quoting.direct) {
    *out++ = '"';
    out = put_direct(out, script, script_quoting.backslashes);
    *out++ = '"';
  } else {
    put(escaped_.data() + script_begin, escaped_.size() - script_begin);
  }
  put(end.data(), end.size());
  // The plan and the writing mirror one another; a difference is a fault
  // of this code, so stop rather than hand out a broken answer.
  if (out != block.get() + size) std::abort();
  *out = '\0';
  return block;
}

}  // namespace tirn
