/*
 * Builds and shows message boxes for failures. Report takes the kind's text from kFailureTexts,
 * puts the detail inside it, and shows it only when that kind's FailureRun lets the call through.
 * The table and runs_ are both indexed by the Failure value. Owner and language are read at each
 * call, as ShowOn last set them.
 */
#include "mainwindow/failure_reports.h"

#include <iterator>
#include <string>

#include "skin/file_status_text.h"

namespace tarsel {

namespace {

// A message is Before, then the detail, then After, and each of these exists once for each
// language.
struct FailureText {
  std::u16string_view englishBefore, englishAfter;
  std::u16string_view chineseBefore, chineseAfter;
  std::u16string_view englishCaption, chineseCaption;
};

// The message of each kind of failure, its detail between the two halves.
constexpr FailureText kFailureTexts[] = {
    {u"keymap.bin could not be saved (",
     u"). The settings are kept while the program runs and are saved again with the next change.",
     u"无法保存 keymap.bin（", u"）。设置在程序运行期间保留，下次更改时将再次保存。", u"Save",
     u"保存"},
    {u"The action of this key could not be carried out: ", u"", u"无法执行此按键的操作：", u"",
     u"Key", u"按键"},
    {u"The home page could not be opened: ", u"", u"无法打开主页：", u"", u"Help", u"帮助"},
    {u"The updater could not be started: ", u"", u"无法启动更新程序：", u"", u"Firmware Update",
     u"固件更新"},
    {u"keymap.bin could not be read (",
     u"). The key assignments stored in it are not in use; the next save of the settings "
     u"replaces the file.",
     u"无法读取 keymap.bin（", u"）。其中保存的按键分配未被使用；下次保存设置时将替换该文件。",
     u"Settings", u"设置"},
};
// Entry i must describe Failure value i, so a kind added without its text stops the build.
static_assert(std::size(kFailureTexts) == static_cast<std::size_t>(Failure::Count));

}  // namespace

void FailureReports::Report(Failure failure, bool ok, std::u16string_view detail) {
  const auto index = static_cast<std::size_t>(failure);
  if (!runs_[index].Record(ok)) return;
  const FailureText& text = kFailureTexts[index];
  std::u16string message(Pick(language_, text.englishBefore, text.chineseBefore));
  // For KeymapLoad with the detail "access denied", the English message reads "keymap.bin could
  // not be read (access denied). The key assignments…".
  message += detail;
  message += Pick(language_, text.englishAfter, text.chineseAfter);
  dialogs_.ShowMessageBox(owner_, message,
                          Pick(language_, text.englishCaption, text.chineseCaption),
                          MessageBoxButtons::Ok);
}

void FailureReports::ReportFileStatus(Failure failure, const FileStatus& status) {
  Report(failure, status.ok(), FileStatusText(status, language_));
}

void FailureReports::Tell(std::u16string_view text, std::u16string_view caption) {
  // Shown on every call, and no run is recorded.
  dialogs_.ShowMessageBox(owner_, text, caption, MessageBoxButtons::Ok);
}

}  // namespace tarsel
