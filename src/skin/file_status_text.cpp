/*
 * Turns a FileStatus into UTF-16 text for the user. English reuses DescribeFileStatus's wording.
 * Any other language gets fixed Chinese words for each error, followed by strerror's text after a
 * full-width colon.
 */
#include "skin/file_status_text.h"

#include <cstring>

#include "config/utf_text.h"

namespace tarsel {

std::u16string FileStatusText(const FileStatus& status, Language language) {
  if (language == Language::English) {
    return Utf8ToUtf16(DescribeFileStatus(status)).value_or(u"?");
  }
  std::u16string text;
  switch (status.error) {
    case FileError::None:
      return u"成功";
    case FileError::CannotOpen:
      text = u"无法打开";
      break;
    case FileError::CannotRead:
      text = u"无法读取";
      break;
    case FileError::CannotWrite:
      text = u"无法写入";
      break;
    case FileError::CannotReplace:
      text = u"无法替换";
      break;
  }
  // A zero system error adds nothing, so the text is just the failed step.
  if (status.systemError != 0) {
    text += u"：" + Utf8ToUtf16(std::strerror(status.systemError)).value_or(u"?");
  }
  return text;
}

}  // namespace tarsel
