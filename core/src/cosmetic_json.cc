#include "core/src/cosmetic_json.h"

#include <cstring>

#include <nlohmann/json.hpp>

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

// Appends texts to `out` as JSON strings with the library's own serializer
// and escape rules: compact, "/" and non-ASCII left as they are, and a text
// that is not UTF-8 refused (Json::type_error). One serializer and one
// string value serve every text, so nothing is copied into a document; a
// text with nothing to escape (printable ASCII without '"' and '\', which
// the library writes as it stands) is copied between quotes directly.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(std::string& out) : out_(out) {}

  // True when the library writes `text` as it stands between quotes.
  static bool is_plain(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
      return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
  }

  void write(std::string_view text) {
    if (is_plain(text)) {
      out_.push_back('"');
      out_.append(text);
      out_.push_back('"');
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
  const bool script_plain = JsonTextWriter::is_plain(script);
  std::size_t script_begin = 0;  // in escaped_, when not plain
  try {
    JsonTextWriter writer(escaped_);
    const auto add_selector = [&](std::string_view text) {
      if (JsonTextWriter::is_plain(text)) {
        pieces_.push_back({Kind::kQuoted, text.data(), 0, text.size()});
        size += text.size() + 3;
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
          generic, page, excepted_,
          [&](std::size_t begin, std::size_t end) {
            const std::size_t bytes = generic_starts_[end] - generic_starts_[begin];
            pieces_.push_back({Kind::kGenericRun, nullptr, generic_starts_[begin], bytes});
            size += bytes;
          },
          add_selector);
    } else {
      for (const std::string_view text : page.specific) add_selector(text);
    }
    if (!script_plain) {
      script_begin = escaped_.size();
      writer.write(script);
    }
  } catch (const Json::type_error&) {
    return nullptr;
  }
  if (!pieces_.empty()) --size;  // no comma after the last selector
  size += kScriptMember.size() + (script_plain ? script.size() + 2 : escaped_.size() - script_begin);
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
        put(piece.text, piece.size);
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
  if (script_plain) {
    *out++ = '"';
    put(script.data(), script.size());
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
