// Fixed interface texts (titles, headings, button captions, placeholders) in
// the user's language, through gettext. A text's key is its English wording,
// also for a text with values put in ("Opening %s..."); without a catalog
// for the language the key itself is shown. Texts that come from data
// (catalog names, notices, status texts of the services) never go through
// here. GTK-free: models that choose a caption by state look it up too.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tirn {

namespace i18n {

// Tirn's gettext text domain.
inline constexpr char kTextDomain[] = "tirn";

// Reads Tirn's catalogs from `localeDir` (<dir>/<language>/LC_MESSAGES/
// tirn.mo) and hands their texts out as UTF-8. Called once at start-up with
// the install's locale folder; tests point it at a catalog of their own.
void bindTextDomain(const std::string& localeDir);
// Where an installed Tirn's catalogs are (a build setting).
std::string installedLocaleDir();

// Puts `values` into a looked-up format: "%s", "%d" and "%lld" take the
// next value, "%N$s" (likewise with d or lld) the Nth, "%%" is one percent
// sign; a missing value is empty and any other '%' stays as it is. Only the
// given values are ever read, whatever a catalog's text holds.
std::string fill(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace i18n

// Marks a fixed text that is kept in a constant or a table and looked up
// with tr() where it is shown, so that the catalog holds it.
constexpr const char* localizable(const char* key) { return key; }

// The fixed text `key` in the user's language.
const char* tr(const char* key);
// The fixed text `key` ("Install %s") in the user's language, with `values`
// put in.
std::string trFormat(const char* key, std::initializer_list<std::string_view> values);

}  // namespace tirn
