// Decoding a PNG file straight into the form the skins are drawn in (opaque pixels, the colour
// the file stores under transparent pixels kept), one row at a time: a picture kept as runs never
// exists as whole pixels. The toolkit's reader spent as much time again on a checksum and on
// converting rows as on the data itself.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "qt/painting/opaque_picture.h"

namespace tarsel {

// The picture in the PNG file at path; a null picture when the file cannot be read or is damaged;
// nullopt when it is no PNG (for another reader to try).
std::optional<OpaquePicture> DecodeOpaquePng(const std::string& path);
// The same for a PNG file already in memory (the program's built-in pictures).
std::optional<OpaquePicture> DecodeOpaquePngData(const QByteArray& data);

}  // namespace tarsel
