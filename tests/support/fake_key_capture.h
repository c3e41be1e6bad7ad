// Key capture for the macro editor without a key source: counts installs and can refuse them.
#pragma once

#include "macro/macro_editor.h"

namespace tarsel::testing {

class FakeKeyCapture final : public KeyCapture {
 public:
  bool Install() override {
    ++installs;
    installed = available;
    return available;
  }
  void Remove() override {
    ++removes;
    installed = false;
  }
  bool available = true;
  bool installed = false;
  int installs = 0;
  int removes = 0;
};

}  // namespace tarsel::testing
