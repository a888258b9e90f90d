// The alerts a page may raise, as plain descriptions for platform/
// alert_dialog.h: JavaScript alert, confirm and prompt panels, and camera
// and microphone requests. Each names the host of the page that asks, so a
// frame or a page cannot pass its words off as another site's.
#pragma once

#include <string>

#include "platform/alert_dialog.h"

namespace tirn::runtime {

enum class ScriptPanelKind { kAlert, kConfirm, kPrompt };

// The button ids the panels report.
inline constexpr char kPanelOk[] = "ok";
inline constexpr char kPanelCancel[] = "cancel";
inline constexpr char kPermissionAllow[] = "allow";
inline constexpr char kPermissionDeny[] = "deny";

// The host shown for `pageUrl`: its host, or "This page" when it has none.
std::string panelHost(const std::string& pageUrl);

// alert: "OK"; confirm: "Cancel", "OK"; prompt: a field with
// `defaultText`, "Cancel", "OK". The heading is the page's host.
platform::AlertSpec scriptPanelSpec(ScriptPanelKind kind, const std::string& pageUrl, const std::string& message,
                                    const std::string& defaultText = {});

// The capture devices a page asks for.
struct MediaDevices {
  bool camera = false;
  bool microphone = false;
};

// "Allow <host> to use your camera?" (or microphone, or both), with
// "Don't Allow" and "Allow".
platform::AlertSpec mediaPermissionSpec(const std::string& pageUrl, MediaDevices devices);

}  // namespace tirn::runtime
