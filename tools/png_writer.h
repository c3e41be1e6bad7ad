// PNG files whose rows are stored unfiltered: the program decodes its skin pictures on the way to
// its first frame, and undoing the per-row filters cost more than inflating the data. The flat
// artwork compresses as well without them.
#pragma once

#include <QIODevice>
#include <QImage>

namespace tarsel::skin_art {

// Writes image as an 8-bit RGBA PNG (RGB when it has no alpha channel) with the same pixels as
// the toolkit's own writer; false when the device refused the data.
bool WriteUnfilteredPng(const QImage& image, QIODevice& device);

}  // namespace tarsel::skin_art
