// The strip of a bitmap slider as its parent window draws it: filled track left of the thumb,
// empty track right of it, the thumb picture on top; and the field of the state block each
// slider edits.
#pragma once

#include "config/device_state_block.h"
#include "platform/canvas.h"
#include "skin/bit_slider.h"

namespace tarsel {

// The state block field a slider edits by its control identifier; nullptr for an unknown one.
uint8_t* SliderField(DeviceStateBlock& block, int controlId);

// Copies a visible slider's position into its field of the block; a hidden slider shows nothing
// the user could have set, so its field is left alone.
void StoreSliderPosition(const CBitSlider& slider, DeviceStateBlock& block);

// Draws the strip at the slider's place; a hidden slider draws nothing.
void DrawSliderStrip(Canvas& canvas, const CBitSlider& slider);

}  // namespace tarsel
