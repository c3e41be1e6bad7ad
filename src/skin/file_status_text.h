// A file failure as the user reads it, in the interface language. The system's own reason (its
// error text) is shown as the system gives it; the words around it follow the language.
#pragma once

#include <string>

#include "config/file_status.h"
#include "config/language.h"

namespace tarsel {

// "cannot write: No space left on device" or "无法写入：No space left on device".
std::u16string FileStatusText(const FileStatus& status, Language language);

}  // namespace tarsel
