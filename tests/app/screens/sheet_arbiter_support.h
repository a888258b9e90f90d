// What tests read of a SheetArbiter beyond its calls: the requests it holds.
#pragma once

#include "app/screens/sheet_arbiter.h"

namespace tirn::screens {

struct SheetArbiterProbe {
  static bool isRequested(const SheetArbiter& arbiter, SheetKind kind) {
    return arbiter.requested_[SheetArbiter::index(kind)];
  }
};

}  // namespace tirn::screens
