#include "app/runtime/page_panels.h"

#include "platform/url.h"

namespace tirn::runtime {

std::string panelHost(const std::string& pageUrl) {
  std::optional<platform::Url> url = platform::Url::parseLenient(pageUrl);
  if (!url || !url->host() || url->host()->empty()) return "This page";
  return *url->host();
}

platform::AlertSpec scriptPanelSpec(ScriptPanelKind kind, const std::string& pageUrl, const std::string& message,
                                    const std::string& defaultText) {
  using Role = platform::AlertButton::Role;
  platform::AlertSpec spec;
  spec.heading = panelHost(pageUrl);
  spec.body = message;
  if (kind == ScriptPanelKind::kAlert) {
    spec.buttons = {{kPanelOk, "OK", Role::kCancel}};
    return spec;
  }
  if (kind == ScriptPanelKind::kPrompt) spec.textField = defaultText;
  spec.buttons = {{kPanelCancel, "Cancel", Role::kCancel}, {kPanelOk, "OK", Role::kSuggested}};
  return spec;
}

platform::AlertSpec mediaPermissionSpec(const std::string& pageUrl, bool camera, bool microphone) {
  using Role = platform::AlertButton::Role;
  const char* what = camera && microphone ? "your camera and microphone" : camera ? "your camera" : "your microphone";
  platform::AlertSpec spec;
  spec.heading = "Allow " + panelHost(pageUrl) + " to use " + what + "?";
  spec.body = "The page can record while it is open.";
  spec.buttons = {{kPermissionDeny, "Don't Allow", Role::kCancel}, {kPermissionAllow, "Allow", Role::kSuggested}};
  return spec;
}

}  // namespace tirn::runtime
