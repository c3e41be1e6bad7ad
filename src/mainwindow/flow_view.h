// What the button flows need of the window they run in: its host, its language, busy counting,
// and the few view updates that follow a change of the configuration.
#pragma once

#include <cstdint>

#include "config/key_labels.h"
#include "config/language.h"
#include "platform/window_host.h"
#include "skin/dialog_owner.h"

namespace tarsel {

class FlowView {
 public:
  virtual ~FlowView() = default;

  virtual WindowHost& Host() = 0;
  virtual DialogOwner Owner() const = 0;
  virtual Language language() const = 0;
  virtual const KeyLabels& keyLabels() const = 0;
  // While busy, no profile switch for the focused application starts.
  virtual void EnterBusy() = 0;
  virtual void LeaveBusy() = 0;
  // What the keyboard holds is the user's now, whatever profile a focus switch wrote before.
  virtual void ForgetFocusProfile() = 0;
  virtual void HideWindow() = 0;
  // Shows whether the keyboard is connected and answers.
  virtual void ShowConnection() = 0;
  // Call after the block was replaced and before the next paint pass: the pass copies the
  // sliders' positions into the block.
  virtual void SetSlidersFromBlock() = 0;
  // Sets the keyboard picture's view after a refresh; effectShown is the effect before it.
  virtual void FollowEffect(uint8_t effectShown) = 0;
};

}  // namespace tarsel
