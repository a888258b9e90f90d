// Switches the interface texts to the made-up test language "xx" (the
// catalog tests/data/i18n/xx.po, compiled at build time) for as long as it
// lives, then back to what was there.
#pragma once

#include <clocale>
#include <optional>
#include <string>

#include <glib.h>
#include <libintl.h>

#include "app/runtime/localized.h"

namespace tirn::testing {

// The folder the text domain is bound to now.
inline std::string boundLocaleDir() {
  // A null folder asks for the current binding without changing it.
  const char* dir = bindtextdomain(i18n::kTextDomain, nullptr);
  return dir ? dir : "";
}

class TranslatedTexts {
 public:
  TranslatedTexts() : previousDir_(boundLocaleDir()), previousLocale_(std::setlocale(LC_MESSAGES, nullptr)) {
    if (const char* language = g_getenv("LANGUAGE")) previousLanguage_ = language;
    // gettext ignores LANGUAGE in the "C" locale.
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    g_setenv("LANGUAGE", "xx", TRUE);
    i18n::bindTextDomain(TIRN_TEST_LOCALE_DIR);
  }
  ~TranslatedTexts() {
    if (previousLanguage_) {
      g_setenv("LANGUAGE", previousLanguage_->c_str(), TRUE);
    } else {
      g_unsetenv("LANGUAGE");
    }
    std::setlocale(LC_MESSAGES, previousLocale_.c_str());
    // Binding again also drops the texts gettext has cached.
    i18n::bindTextDomain(previousDir_);
  }
  TranslatedTexts(const TranslatedTexts&) = delete;
  TranslatedTexts& operator=(const TranslatedTexts&) = delete;

 private:
  std::string previousDir_;
  std::string previousLocale_;
  std::optional<std::string> previousLanguage_;
};

}  // namespace tirn::testing
