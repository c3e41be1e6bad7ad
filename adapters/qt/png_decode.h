// Decoding a PNG file straight into the form the skins are drawn in (opaque 32-bit pixels, the
// colour the file stores under transparent pixels kept): one pass, no conversion afterwards.
// Start-up decodes every picture of the first frame, and the toolkit's reader spent as much time
// again on a checksum and on converting rows as on the data itself.
#pragma once

#include <QImage>
#include <optional>
#include <string>

namespace tarsel {

// The pixels of the PNG file at path as Format_RGB32, every alpha byte 0xFF; a null image when
// it cannot be read or is damaged; nullopt when the file is no PNG (for another reader to try).
std::optional<QImage> DecodeOpaquePng(const std::string& path);

}  // namespace tarsel
