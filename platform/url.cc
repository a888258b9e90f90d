/*
 * Parses absolute URLs with GLib and encodes text for queries. The strict and the lenient parse
 * share fromText; the strict one first checks each character, so the two differ only in what they
 * let through to it.
 */
#include "platform/url.h"

#include <glib.h>

#include <cstring>

#include "platform/gobject_ptr.h"
#include "platform/text.h"

namespace tirn::platform {
namespace {

bool isUnreserved(unsigned char c) {
  return g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// strchr also finds the terminating NUL, so a zero byte would count as allowed here; callers must
// test for it first.
bool isUriCharacter(unsigned char c) {
  return isUnreserved(c) || std::strchr(":/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool isStrictUriText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Needs two more characters after the percent sign: "%4" fails here, while "%41" goes on to
      // the digit check and is then skipped whole.
      if (i + 2 >= text.size()) return false;
      if (!g_ascii_isxdigit(text[i + 1]) || !g_ascii_isxdigit(text[i + 2])) return false;
      i += 2;
    } else if (c == 0 || !isUriCharacter(c)) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> decode(const char* encoded) {
  if (!encoded) return std::nullopt;
  // Refuses "%00"; UTF-8 is checked below.
  GCharPtr decoded(g_uri_unescape_string(encoded, nullptr));
  if (!decoded) return std::nullopt;
  std::string text = decoded.str();
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<Url> Url::fromText(std::string_view text) {
  // GLib reads a C string and would silently parse only the part before a NUL.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  std::string owned(text);
  // The flag keeps components encoded, so that decode undoes exactly one level: a path with
  // "%2520" becomes "%20", not a space.
  GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  Url url;
  url.text_ = std::move(owned);
  url.scheme_ = lowercased(g_uri_get_scheme(uri));
  url.host_ = decode(g_uri_get_host(uri));
  url.path_ = decode(g_uri_get_path(uri));
  g_uri_unref(uri);
  return url;
}

std::optional<Url> Url::parse(std::string_view text) {
  if (text.empty() || !isStrictUriText(text)) return std::nullopt;
  return fromText(text);
}

std::optional<Url> Url::parseLenient(std::string_view text) { return fromText(text); }

std::optional<std::string> percentEncodeForQuery(std::string_view text) {
  if (!isValidUtf8(text)) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c) || std::strchr("!$&'()*+,;=:@/?", c) != nullptr) {
      // Zero gets this far because strchr matches its terminator; it falls through and becomes
      // "%00".
      if (c != 0) {
        out.push_back(static_cast<char>(c));
        continue;
      }
    }
    out.push_back('%');
    // High half first, then low: a space (0x20) gives "%20", and the two bytes of "é" give
    // "%C3%A9".
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xF]);
  }
  return out;
}

}  // namespace tirn::platform
