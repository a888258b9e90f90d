/*
 * Turns a page's request into a description of a dialog, and shows nothing itself. Both builders
 * take the site's name from panelHost, so a page is named alike in script panels and permission
 * questions, and the button ids they set let the caller tell the answers apart.
 */
#include "app/runtime/page_panels.h"

#include "app/runtime/localized.h"
#include "platform/url.h"

namespace tirn::runtime {

// An address that does not parse, one without a host and one with an empty host all give the
// fallback, so a heading is never blank for lack of a host.
std::string panelHost(const std::string& pageUrl) {
  std::optional<platform::Url> url = platform::Url::parseLenient(pageUrl);
  if (!url || !url->host() || url->host()->empty()) return tr("This page");
  return *url->host();
}

platform::AlertSpec scriptPanelSpec(ScriptPanelKind kind, const std::string& pageUrl, const std::string& message,
                                    const std::string& defaultText) {
  using Role = platform::AlertButton::Role;
  platform::AlertSpec spec;
  spec.heading = panelHost(pageUrl);
  spec.body = message;
  if (kind == ScriptPanelKind::kAlert) {
    spec.buttons = {{kPanelOk, tr("OK"), Role::kCancel}};
    return spec;
  }
  // Confirm ignores defaultText and shares the two buttons below with prompt.
  if (kind == ScriptPanelKind::kPrompt) spec.textField = defaultText;
  spec.buttons = {{kPanelCancel, tr("Cancel"), Role::kCancel}, {kPanelOk, tr("OK"), Role::kSuggested}};
  return spec;
}

// With neither device set the microphone question is chosen, so callers need to set at least one.
platform::AlertSpec mediaPermissionSpec(const std::string& pageUrl, MediaDevices devices) {
  using Role = platform::AlertButton::Role;
  // Whole sentences, so that a translation can order them its own way.
  const char* heading = devices.camera && devices.microphone ? tr("Allow %s to use your camera and microphone?")
                        : devices.camera                     ? tr("Allow %s to use your camera?")
                                                             : tr("Allow %s to use your microphone?");
  platform::AlertSpec spec;
  // The host is filled in after translation, so the lookup key remains the fixed sentence.
  spec.heading = i18n::fill(heading, {panelHost(pageUrl)});
  spec.body = tr("The page can record while it is open.");
  spec.buttons = {{kPermissionDeny, tr("Don't Allow"), Role::kCancel},
                  {kPermissionAllow, tr("Allow"), Role::kSuggested}};
  return spec;
}

}  // namespace tirn::runtime
