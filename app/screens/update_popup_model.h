// The update popup's texts and buttons for one advertised update.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/screens/server_records.h"

namespace tirn::screens {

struct UpdatePopupContent {
  std::string title;      // "TAVIX Update v<version>"
  std::string buildLine;  // required or available, with the build number
  std::string notes;      // the release notes or the fixed sentence
  // The addresses the two download buttons open; none hides the button.
  std::optional<std::string> otaAddress;
  std::optional<std::string> packageAddress;
  // "Later" is offered.
  bool showLater = false;
};

// `serverURL` is the update server's base address (no trailing slash); the
// package falls back to "<serverURL>/TirnApp.ipa".
//
// The update record is not signed, so an address is offered only when it is
// an https URL: anything else could send the user to a download over an
// unprotected connection or to another scheme's handler. A forced update
// that leaves no address to open still offers "Later", so the popup never
// locks the user out of the application for the run.
UpdatePopupContent updatePopupContent(const AppUpdate& update, std::string_view serverURL);

// The address when it parses as an https URL, else none.
std::optional<std::string> httpsAddress(std::string_view address);

}  // namespace tirn::screens
