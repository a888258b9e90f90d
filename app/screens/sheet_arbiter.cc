/*
 * Keeps one flag per sheet kind and works out the sheet to present from the flags whenever one
 * changes.
 */
#include "app/screens/sheet_arbiter.h"

namespace tirn::screens {

void SheetArbiter::request(SheetKind kind) {
  if (requested_[index(kind)]) return;
  requested_[index(kind)] = true;
  update();
}

void SheetArbiter::withdraw(SheetKind kind) {
  if (!requested_[index(kind)]) return;
  requested_[index(kind)] = false;
  update();
}

void SheetArbiter::update() {
  std::optional<SheetKind> current = presented.get();
  if (current && requested_[index(*current)]) return;  // the sheet on screen stays
  std::optional<SheetKind> next;
  // With kAccount up and kPopup and kAddPlatform waiting, withdrawing kAccount presents
  // kAddPlatform, index 0, with no empty state between.
  for (std::size_t i = 0; i < kSheetKindCount; ++i) {
    if (requested_[i]) {
      next = static_cast<SheetKind>(i);
      break;
    }
  }
  if (next != current) presented.set(next);
}

}  // namespace tirn::screens
