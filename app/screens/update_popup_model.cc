/*
 * Turns one advertised update into the popup's title, build line, notes and download addresses.
 * Both addresses pass through httpsAddress, which returns the parser's own form of the URL, and
 * showLater is settled last because it depends on which of them survived.
 */
#include "app/screens/update_popup_model.h"

#include "app/runtime/localized.h"
#include "platform/url.h"

namespace tirn::screens {

std::optional<std::string> httpsAddress(std::string_view address) {
  auto url = platform::Url::parse(address);
  if (!url || url->scheme() != "https" || !url->host() || url->host()->empty()) return std::nullopt;
  return url->absoluteString();
}

UpdatePopupContent updatePopupContent(const AppUpdate& update, std::string_view serverURL) {
  UpdatePopupContent content;
  content.title = trFormat("TAVIX Update v%s", {update.iosVersion});
  std::string build = std::to_string(update.iosBuild);
  content.buildLine = update.forceUpdate ? trFormat("Required Update • Build %lld", {build})
                                         : trFormat("New Version Available (Build %lld)", {build});
  content.notes = update.releaseNotes.empty() ? "New features, faster streaming & ad-shield improvements ready."
                                              : update.releaseNotes;
  const std::string& ota = update.iosOtaUrl;
  // A link of another scheme that merely carries an https address inside it passes this text test,
  // but httpsAddress then drops it for its own scheme.
  if (!ota.empty() && (ota.find("https%3A") != std::string::npos || ota.find("https://") != std::string::npos))
    content.otaAddress = httpsAddress(ota);
  // Only an empty address falls back to the server's package: one that is present but not https
  // leaves packageAddress empty.
  std::string package = update.iosIpaUrl.empty() ? std::string(serverURL) + "/TirnApp.ipa" : update.iosIpaUrl;
  content.packageAddress = httpsAddress(package);
  bool wayOn = content.otaAddress || content.packageAddress;
  content.showLater = !update.forceUpdate || !wayOn;
  return content;
}

}  // namespace tirn::screens
