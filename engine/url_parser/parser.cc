#include "engine/url_parser/parser.h"

#include "engine/utils/idna.h"

namespace tirn::url_parser {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

bool in_userinfo_encode_set(unsigned char c) {
  if (c <= 0x1F || c >= 0x7F) return true;  // controls, DEL and every non-ASCII byte
  switch (c) {
    case ' ': case '"': case '#': case '/': case ':': case ';': case '<': case '=': case '>':
    case '?': case '@': case '[': case '\\': case ']': case '^': case '`': case '{': case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

void append_percent_encoded(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

// The part of an address after its scheme's "//" (or, for special schemes,
// after the slashes that follow the ':'): user information, host and the
// rest. Appends to `url` and returns the host range, or nullopt when the
// host cannot be converted.
class Parser {
 public:
  Parser(std::string& url, bool special) : url_(url), special_(special) {}

  bool after_double_slash(std::string_view rest, std::size_t& host_start, std::size_t& host_end) {
    url_.append("//");

    // The last '@' before the path ends the user information.
    std::size_t authority_end = 0;
    while (authority_end < rest.size() && !ends_authority(rest[authority_end])) ++authority_end;
    const std::size_t at = rest.substr(0, authority_end).rfind('@');
    if (at != std::string_view::npos) {
      if (at > 0) write_userinfo(rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }

    // The host runs to ':' outside brackets, or to the path, query or fragment.
    bool in_brackets = false;
    bool plain = true;  // no tab or newline, no byte past ASCII
    std::size_t i = 0;
    for (; i < rest.size(); ++i) {
      const char c = rest[i];
      if (c == ':' && !in_brackets) break;
      if (ends_authority(c)) break;
      if (c == '[') in_brackets = true;
      if (c == ']') in_brackets = false;
      if (is_tab_or_newline(c) || static_cast<unsigned char>(c) >= 0x80) plain = false;
    }

    // Hosts compare case-insensitively, so they are written lower-case (a
    // non-ASCII host in its IDNA ASCII form, which is lower-case too). The
    // ASCII form of a plain ASCII host is the host lowered, written in place.
    host_start = url_.size();
    if (plain) {
      url_.append(rest.substr(0, i));
      for (std::size_t k = host_start; k < url_.size(); ++k) {
        if (url_[k] >= 'A' && url_[k] <= 'Z') url_[k] = static_cast<char>(url_[k] - 'A' + 'a');
      }
    } else {
      std::string host;
      for (const char c : rest.substr(0, i)) {
        if (!is_tab_or_newline(c)) host.push_back(c);
      }
      std::optional<std::string> ascii = host_to_ascii(host);
      if (!ascii) return false;
      url_.append(*ascii);
    }
    host_end = url_.size();
    url_.append(rest.substr(i));
    return true;
  }

 private:
  bool ends_authority(char c) const { return c == '/' || c == '?' || c == '#' || (special_ && c == '\\'); }

  void write_userinfo(std::string_view userinfo) {
    std::string cleaned;
    cleaned.reserve(userinfo.size());
    for (const char c : userinfo) {
      if (!is_tab_or_newline(c)) cleaned.push_back(c);
    }
    const std::size_t before = url_.size();
    bool separator_seen = false;
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(cleaned[i]);
      if (c == ':' && !separator_seen) {
        separator_seen = true;
        if (i + 1 < cleaned.size()) url_.push_back(':');
        continue;
      }
      if (in_userinfo_encode_set(c)) {
        append_percent_encoded(url_, c);
      } else {
        url_.push_back(static_cast<char>(c));
      }
    }
    if (url_.size() > before) url_.push_back('@');
  }

  std::string& url_;
  bool special_;
};

}  // namespace

SchemeKind scheme_kind(std::string_view lowered_scheme) {
  if (lowered_scheme == "http" || lowered_scheme == "https" || lowered_scheme == "ws" ||
      lowered_scheme == "wss" || lowered_scheme == "ftp" || lowered_scheme == "gopher") {
    return SchemeKind::kSpecial;
  }
  if (lowered_scheme == "file") return SchemeKind::kFile;
  return SchemeKind::kNotSpecial;
}

std::optional<Hostname> Hostname::parse(std::string_view input) {
  while (!input.empty() && c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && c0_control_or_space(input.back())) input.remove_suffix(1);
  if (input.empty() || !is_ascii_letter(input.front())) return std::nullopt;

  Hostname result;
  std::string& url = result.serialization;
  url.reserve(input.size() + 8);
  std::size_t i = 0;
  for (;; ++i) {
    if (i == input.size()) return std::nullopt;  // no ':'
    const char c = input[i];
    if (c == ':') break;
    if (is_ascii_letter(c)) {
      url.push_back(static_cast<char>(c | 0x20));
    } else if (is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
      url.push_back(c);
    } else {
      return std::nullopt;
    }
  }
  result.scheme_end = url.size();
  url.push_back(':');
  std::string_view rest = input.substr(i + 1);

  const SchemeKind kind = scheme_kind(std::string_view(url).substr(0, result.scheme_end));
  if (kind == SchemeKind::kFile) return std::nullopt;
  if (kind == SchemeKind::kSpecial) {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
  } else {
    // No authority: "data:", "about:", "mailto:" and the like have no host.
    result.host_start = result.host_end = url.size();
    url.append(rest);
    return result;
  }

  Parser parser(url, kind == SchemeKind::kSpecial);
  if (!parser.after_double_slash(rest, result.host_start, result.host_end)) return std::nullopt;
  return result;
}

}  // namespace tirn::url_parser
