/*
 * Trims and compares text with GLib's UTF-8 routines. Trimming decodes one character at a time
 * from each end, so it works without the whole text being valid, while the case functions check
 * validity first and choose between Unicode and ASCII rules.
 */
#include "platform/text.h"

#include <glib.h>

#include "platform/gobject_ptr.h"

namespace tirn::platform {
namespace {

bool isTrimmed(gunichar c) { return g_unichar_isspace(c) || c == 0x85; }

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end) {
    gunichar c = g_utf8_get_char_validated(begin, end - begin);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmed(c)) break;
    begin = g_utf8_next_char(begin);
  }
  while (end > begin) {
    // Step back over continuation bytes to the start of the last character.
    const char* start = end - 1;
    while (start > begin && (static_cast<unsigned char>(*start) & 0xC0) == 0x80 && end - start < 4) --start;
    gunichar c = g_utf8_get_char_validated(start, end - start);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isTrimmed(c)) break;
    // Rejects a character followed by stray continuation bytes: for a space and then 0x80, the
    // step back reaches the space, which decodes to 1 byte while the span is 2, so trimming stops
    // and keeps both.
    if (static_cast<std::size_t>(end - start) != static_cast<std::size_t>(g_unichar_to_utf8(c, nullptr))) break;
    end = start;
  }
  return std::string(begin, end);
}

std::string lowercased(std::string_view text) {
  if (!isValidUtf8(text)) return asciiLower(text);
  GCharPtr lower(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
  return lower.str();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // One invalid side puts both on ASCII rules, so the two are always compared alike.
  if (!isValidUtf8(a) || !isValidUtf8(b)) return asciiLower(a) == asciiLower(b);
  // Folding can change the length: "Straße" equals "STRASSE".
  GCharPtr foldedA(g_utf8_casefold(a.data(), static_cast<gssize>(a.size())));
  GCharPtr foldedB(g_utf8_casefold(b.data(), static_cast<gssize>(b.size())));
  return foldedA.str() == foldedB.str();
}

}  // namespace tirn::platform
