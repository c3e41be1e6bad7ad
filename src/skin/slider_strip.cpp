/*
 * Maps the three slider control identifiers to their byte in DeviceStateBlock, and draws a visible
 * slider's strip. The strip is split at the thumb's x: filled track picture from 0 to x, empty
 * track picture from x to the right edge, then the thumb picture on top.
 */
#include "skin/slider_strip.h"

#include <algorithm>
#include <cstdint>

namespace tarsel {

uint8_t* SliderField(DeviceStateBlock& block, int controlId) {
  switch (controlId) {
    case kSpeedSliderId:
      return &block.speed;
    case kBrightnessSliderId:
      return &block.brightness;
    case kReportRateSliderId:
      return &block.reportRate;
    default:
      return nullptr;
  }
}

void StoreSliderPosition(const CBitSlider& slider, DeviceStateBlock& block) {
  if (!slider.IsVisible()) return;
  if (uint8_t* field = SliderField(block, slider.ControlId())) {
    *field = static_cast<uint8_t>(slider.GetPos());
  }
}

void DrawSliderStrip(Canvas& canvas, const CBitSlider& slider) {
  if (!slider.IsVisible()) return;
  const int p = slider.GetPos();

  Point thumb = slider.ThumbDrawPosition();
  if (slider.ControlId() == kReportRateSliderId) {
    // Only the report rate slider's thumb is held in 0..kThumbTravel and at or below the top
    // before the strip is split at it.
    thumb.x = std::clamp(thumb.x, 0, CBitSlider::kThumbTravel);
    thumb.y = std::max(thumb.y, 0);
    // The lowest rate sits a little further in, clear of the track's rounded end.
    if (p == 0) thumb.x += 2;
  }
  const Rect r = slider.WindowRect();
  const int height = r.bottom - r.top;
  // At x 0 the filled part would have no width, so it is skipped and the empty track fills the
  // strip.
  if (thumb.x > 0) {
    canvas.DrawResourceImagePart(ResourcePicture::SliderTrackFilled, 0, 0, thumb.x, height, r.left,
                                 r.top);
  }
  canvas.DrawResourceImagePart(ResourcePicture::SliderTrackEmpty, thumb.x, 0,
                               r.right - r.left - thumb.x, height, r.left + thumb.x, r.top);
  canvas.DrawSkinImage("Thumb.png", r.left + thumb.x, r.top + thumb.y + 1);
}

}  // namespace tarsel
