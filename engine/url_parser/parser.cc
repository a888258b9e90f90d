#include "engine/url_parser/parser.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/utils/idna.h"

namespace tirn::url_parser {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// What a byte means to the scans below, one table look-up per byte.
enum ByteFlag : std::uint8_t {
  kSchemeByte = 1,       // A-Z a-z 0-9 + - .
  kEndsAuthority = 2,    // '/', '?', '#'
  kBackslash = 4,        // ends the authority of a special scheme
  kHostSyntax = 8,       // ':', '[', ']', '@'
  kNotPlain = 16,        // tab, newline, or a byte past ASCII
};

constexpr std::array<std::uint8_t, 256> kByteFlags = [] {
  std::array<std::uint8_t, 256> flags{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') flags[c] |= kSchemeByte;
    if (c == '/' || c == '?' || c == '#') flags[c] |= kEndsAuthority;
    if (c == '\\') flags[c] |= kBackslash;
    if (c == ':' || c == '[' || c == ']' || c == '@') flags[c] |= kHostSyntax;
    if (c == '\t' || c == '\n' || c == '\r' || c >= 0x80) flags[c] |= kNotPlain;
  }
  return flags;
}();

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
  // With `host_view`, only the host is wanted: no user information and
  // nothing after the host is written, and a host already in normal form is
  // not written either but left in *host_view as a view into the input.
  Parser(std::string& url, bool special, std::string_view* host_view)
      : url_(url), special_(special), host_view_(host_view) {}

  bool after_double_slash(std::string_view rest, std::size_t& host_start, std::size_t& host_end) {
    url_.append("//");

    // One pass over the authority (up to the path, query or fragment): the
    // last '@' ends the user information; after it the host runs to the
    // first ':' outside brackets, or to the end of the authority.
    const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
    const std::uint8_t ends = special_ ? kEndsAuthority | kBackslash : kEndsAuthority;
    std::size_t at = std::string_view::npos;
    std::size_t host_begin = 0;
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    bool plain = true;  // no tab or newline, no byte past ASCII
    std::size_t k = 0;
    for (; k < rest.size(); ++k) {
      k = skip_plain_bytes(bytes, rest.size(), k);
      if (k == rest.size()) break;
      const std::uint8_t flags = kByteFlags[bytes[k]];
      if ((flags & (ends | kHostSyntax | kNotPlain)) == 0) continue;
      if (flags & ends) break;
      const char c = static_cast<char>(bytes[k]);
      if (c == '@') {
        at = k;
        host_begin = k + 1;
        colon = std::string_view::npos;
        in_brackets = false;
        plain = true;
        continue;
      }
      if (colon != std::string_view::npos) continue;  // past the host: only '@' matters
      if (c == ':') {
        if (!in_brackets) colon = k;
      } else if (c == '[') {
        in_brackets = true;
      } else if (c == ']') {
        in_brackets = false;
      } else {
        plain = false;
      }
    }
    if (at != std::string_view::npos && at > 0 && host_view_ == nullptr) {
      write_userinfo(rest.substr(0, at));
    }
    const std::size_t host_end_in_rest = colon != std::string_view::npos ? colon : k;
    const std::string_view host_text = rest.substr(host_begin, host_end_in_rest - host_begin);
    rest.remove_prefix(host_end_in_rest);

    // Hosts compare case-insensitively, so they are written lower-case (a
    // non-ASCII host in its IDNA ASCII form, which is lower-case too). The
    // ASCII form of a plain ASCII host is the host lowered, written in place.
    host_start = url_.size();
    if (plain && host_view_ != nullptr && !has_ascii_upper(host_text)) {
      *host_view_ = host_text;
      host_end = host_start;
      return true;
    }
    if (plain) {
      url_.append(host_text);
      ascii_lowercase_in_place(url_.data() + host_start, host_text.size());
    } else {
      std::string host;
      for (const char c : host_text) {
        if (!is_tab_or_newline(c)) host.push_back(c);
      }
      std::optional<std::string> ascii = host_to_ascii(host);
      if (!ascii) return false;
      url_.append(*ascii);
    }
    host_end = url_.size();
    if (host_view_ == nullptr) url_.append(rest);
    return true;
  }

 private:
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

  // The first index from `k` on whose byte the scan above must look at
  // (any flag it tests), sixteen bytes at a time while sixteen are left;
  // with fewer left, `k` itself.
  std::size_t skip_plain_bytes(const unsigned char* bytes, std::size_t size, std::size_t k) const {
#if defined(__SSE2__)
    for (; size - k >= 16; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
      const auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
      __m128i hits = _mm_or_si128(_mm_or_si128(is('/'), is('?')), _mm_or_si128(is('#'), is(':')));
      hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(is('['), is(']')), is('@')));
      hits = _mm_or_si128(hits, _mm_or_si128(_mm_or_si128(is('\t'), is('\n')), is('\r')));
      if (special_) hits = _mm_or_si128(hits, is('\\'));
      // A byte past ASCII has its own top bit set.
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hits, v)));
      if (mask != 0) return k + static_cast<std::size_t>(std::countr_zero(mask));
    }
#else
    (void)bytes;
    (void)size;
#endif
    return k;
  }

  static bool has_ascii_upper(std::string_view text) {
    for (const char c : text) {
      if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
  }

  std::string& url_;
  bool special_;
  std::string_view* host_view_;
};

}  // namespace

SchemeKind scheme_kind(std::string_view lowered_scheme) {
  // By length first: "https" and "http" decide most addresses at once.
  switch (lowered_scheme.size()) {
    case 5:
      if (lowered_scheme == "https") return SchemeKind::kSpecial;
      break;
    case 4:
      if (lowered_scheme == "http") return SchemeKind::kSpecial;
      if (lowered_scheme == "file") return SchemeKind::kFile;
      break;
    case 2:
      if (lowered_scheme == "ws") return SchemeKind::kSpecial;
      break;
    case 3:
      if (lowered_scheme == "wss" || lowered_scheme == "ftp") return SchemeKind::kSpecial;
      break;
    case 6:
      if (lowered_scheme == "gopher") return SchemeKind::kSpecial;
      break;
    default:
      break;
  }
  return SchemeKind::kNotSpecial;
}

std::optional<Hostname> Hostname::parse(std::string_view input) { return parse(input, nullptr); }

std::optional<std::string_view> Hostname::parse_host(std::string_view input, std::string& storage) {
  std::string_view host_view;
  std::optional<Hostname> parsed = parse(input, &host_view);
  if (!parsed) return std::nullopt;
  if (host_view.data() != nullptr) return host_view;
  storage = std::move(parsed->serialization);
  return std::string_view(storage).substr(parsed->host_start, parsed->host_end - parsed->host_start);
}

std::optional<Hostname> Hostname::parse(std::string_view input, std::string_view* host_view) {
  const bool host_only = host_view != nullptr;
  while (!input.empty() && c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && c0_control_or_space(input.back())) input.remove_suffix(1);
  if (input.empty() || !is_ascii_letter(input.front())) return std::nullopt;

  Hostname result;
  std::string& url = result.serialization;
  if (!host_only) url.reserve(input.size() + 8);
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t i = 0;
  while (i < input.size() && (kByteFlags[bytes[i]] & kSchemeByte) != 0) ++i;
  if (i == input.size() || input[i] != ':') return std::nullopt;  // no ':', or a byte not allowed
  // The scheme and its ':' in one append; schemes are short, lowered here.
  url.append(input.data(), i + 1);
  char* scheme = url.data();
  for (std::size_t k = 0; k < i; ++k) {
    if (scheme[k] >= 'A' && scheme[k] <= 'Z') scheme[k] = static_cast<char>(scheme[k] - 'A' + 'a');
  }
  result.scheme_end = i;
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
    if (!host_only) url.append(rest);
    return result;
  }

  Parser parser(url, kind == SchemeKind::kSpecial, host_view);
  if (!parser.after_double_slash(rest, result.host_start, result.host_end)) return std::nullopt;
  return result;
}

}  // namespace tirn::url_parser
