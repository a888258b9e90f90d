// One sheet at a time over the home screen. Each sheet is requested by its
// flag (or item) in the home screen's state; the arbiter shows the first
// requested sheet in a fixed order and never replaces the one on screen:
// a request that comes while another sheet is up waits, and is shown when
// that sheet closes. Closing a sheet in any way (its button, Escape, a
// callback of the home screen) withdraws its request. Main thread only.
#pragma once

#include <array>
#include <optional>

#include "platform/published.h"

namespace tirn::screens {

// In the order the home screen attaches them: earlier wins when several are
// requested at once.
enum class SheetKind { kAddPlatform, kAccount, kPrivacyNotice, kInstallToHome, kPopup };
inline constexpr std::size_t kSheetKindCount = 5;

class SheetArbiter {
 public:
  // The sheet on screen, none when no sheet is up.
  platform::Published<std::optional<SheetKind>> presented;

  void request(SheetKind kind);
  void withdraw(SheetKind kind);

 private:
  // Reads its state for tests (tests/app/screens/sheet_arbiter_support.h).
  friend struct SheetArbiterProbe;

  static std::size_t index(SheetKind kind) { return static_cast<std::size_t>(kind); }
  void update();

  std::array<bool, kSheetKindCount> requested_{};
};

}  // namespace tirn::screens
