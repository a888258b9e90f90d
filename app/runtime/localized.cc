/*
 * Looks up interface texts through gettext and puts values into them. The text domain is named in
 * each lookup, so the process-wide default domain does not matter. Formatting translates the key
 * first, with its placeholders intact, then fills the result in one pass; inserted values are not
 * scanned again, so a '%' in them stays literal.
 */
#include "app/runtime/localized.h"

#include <libintl.h>

#include <cctype>

namespace tirn {

namespace i18n {

void bindTextDomain(const std::string& localeDir) {
  bindtextdomain(kTextDomain, localeDir.c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string installedLocaleDir() { return TIRN_LOCALE_DIR; }

namespace {

// The length of the conversion after a '%' ("s", "d", "lld") at `text`, or 0.
std::size_t conversionLength(std::string_view text) {
  if (text.substr(0, 1) == "s" || text.substr(0, 1) == "d") return 1;
  if (text.substr(0, 3) == "lld") return 3;
  return 0;
}

}  // namespace

std::string fill(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(format.size() + 16);
  std::size_t next = 0;
  auto value = [&](std::size_t index) -> std::string_view {
    return index < values.size() ? values.begin()[index] : std::string_view();
  };
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    std::string_view rest = format.substr(i + 1);
    if (rest.substr(0, 1) == "%") {
      out += '%';
      i += 2;
      continue;
    }
    if (std::size_t length = conversionLength(rest)) {
      out += value(next++);
      i += 1 + length;
      continue;
    }
    // Positional: %N$s
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
    // Rejecting a leading '0' keeps N - 1 from wrapping, and the three-digit limit keeps stoul in
    // range. For "%2$s", digits is 1, values[1] is inserted and i moves on by 4. The counter for
    // unnumbered placeholders does not move.
    if (digits > 0 && rest.substr(digits, 1) == "$" && rest[0] != '0') {
      if (std::size_t length = conversionLength(rest.substr(digits + 1))) {
        out += value(std::stoul(std::string(rest.substr(0, digits))) - 1);
        i += 1 + digits + 1 + length;
        continue;
      }
    }
    // Only the '%' is copied here; the characters after it are handled by the next rounds as
    // ordinary text.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace i18n

const char* tr(const char* key) { return dgettext(i18n::kTextDomain, key); }

std::string trFormat(const char* key, std::initializer_list<std::string_view> values) {
  return i18n::fill(tr(key), values);
}

}  // namespace tirn
