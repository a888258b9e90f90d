// A modal alert on a widget's window (libadwaita's message dialog): a
// heading, a message, buttons and at most one text field. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tirn::platform {

struct AlertButton {
  enum class Role { kDefault, kCancel, kSuggested, kDestructive };
  std::string id;     // reported back
  std::string label;  // shown, and the accessible name
  Role role = Role::kDefault;
};

struct AlertSpec {
  std::string heading;
  std::string body;
  std::vector<AlertButton> buttons;  // in order, left to right
  std::optional<std::string> textField;  // a text field with this text
};

struct AlertAnswer {
  std::string buttonId;  // the cancel button's id when closed otherwise
  std::optional<std::string> text;  // the field's text, when there is one
};

// Shows `spec` on the window `anchor` is in and calls `done` exactly once
// with the answer. False (and `done` is not called) when `anchor` is in no
// window: the caller answers at once then.
bool presentAlert(GtkWidget* anchor, const AlertSpec& spec, std::function<void(const AlertAnswer&)> done);

}  // namespace tirn::platform
