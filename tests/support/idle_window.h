// A window that draws nothing and ignores all input: the owner a dialog under test is placed over.
#pragma once

#include <cstdint>

#include "platform/window_host.h"

namespace tarsel::testing {

class IdleWindow final : public WindowHandler {
 public:
  SkinSource Skin() const override { return {}; }
  void OnPaint(Canvas&) override {}
  void OnMouseDown(MouseButton, int, int) override {}
  void OnMouseUp(MouseButton, int, int) override {}
  void OnMouseMove(int, int, bool) override {}
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

}  // namespace tarsel::testing
