/*
 * Carries out the window's desktop-side actions and reports each outcome through reports_.
 * Host-action keys open the path held in the keymap store through the shell, the home page and the
 * updater go through the launcher, and start at login is switched on the autostart entry. A failed
 * switch is explained in a message box in the interface language. Host-action handling first
 * adopts keymap changes written elsewhere, so the record it looks up is current.
 */
#include "mainwindow/desktop_actions.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "config/autostart_entry.h"
#include "config/utf_text.h"
#include "keyassign/host_action.h"
#include "mainwindow/firmware_version.h"
#include "skin/file_status_text.h"

namespace tarsel {

namespace {

// Why start at login could not be changed, in the interface language; the system's own reason
// as it gives it.
std::u16string AutostartReason(const AutostartResult& result, Language language) {
  // English takes the autostart library's own description; other languages map each error to a
  // fixed Chinese sentence.
  if (language == Language::English) {
    return Utf8ToUtf16(DescribeAutostartResult(result)).value_or(u"?");
  }
  switch (result.error) {
    case AutostartError::None:
      return u"完成";
    case AutostartError::NoConfigFolder:
      return u"没有配置文件夹：请设置 HOME 或 XDG_CONFIG_HOME";
    case AutostartError::BadProgramPath:
      return u"程序的路径无法写入桌面项";
    case AutostartError::CannotWrite:
      // A write failure reuses the shared file-status wording, which already names the file and
      // its error.
      return FileStatusText(result.file, language);
    case AutostartError::CannotRemove:
      return u"无法删除：" + Utf8ToUtf16(std::strerror(result.file.systemError)).value_or(u"?");
  }
  // Reached only when error holds a value outside the listed cases.
  return u"?";
}

}  // namespace

void DesktopActions::CarryOutHostAction(uint8_t keyCode) {
  // Runs before both store reads below, so the outcome and the reported path come from the same
  // refreshed store.
  keymap_.AdoptWrittenElsewhere();
  const HostActionOutcome outcome = OnHostActionKey(config_.store, keyCode, desktop_.shell);
  if (outcome == HostActionOutcome::NoRecord) return;  // not a host-action key: nothing to tell
  std::u16string path;
  // With no matching record the path stays empty, but the report is still made.
  if (const auto index = FindHostActionRecord(config_.store, keyCode)) {
    path = RecordPath(config_.store.records[*index]);
  }
  // The second argument is the success flag: only a Launched outcome counts as success.
  reports_.Report(Failure::HostAction, outcome == HostActionOutcome::Launched, path);
}

void DesktopActions::OpenHomePage() {
  reports_.Report(Failure::HomePage, desktop_.launcher.OpenUrl(kHomePageUrl),
                  Utf8ToUtf16(kHomePageUrl).value_or(u"?"));
}

void DesktopActions::LaunchUpdater() {
  // The updater is read from resourceFolder, not programFolder; in a build tree or portable folder
  // the two are the same.
  const std::filesystem::path updater = desktop_.resourceFolder / kUpdaterFileName;
  reports_.Report(Failure::Updater, desktop_.launcher.StartProgram(updater),
                  Utf8ToUtf16(updater.string()).value_or(u"?"));
}

bool DesktopActions::AutostartOn() const {
  return IsAutostartOn(desktop_.autostart.entry);
}

void DesktopActions::SetAutostart(bool on) {
  const AutostartResult result =
      on ? TurnAutostartOn(desktop_.autostart.entry, desktop_.autostart.program)
         : TurnAutostartOff(desktop_.autostart.entry);
  // Success shows nothing; only a failure opens a message box.
  if (result.ok()) return;
  const Language language = reports_.language();
  const std::u16string reason = AutostartReason(result, language);
  // The text is the translated prefix followed by the reason, and the second Pick gives the
  // caption.
  reports_.Tell(std::u16string(Pick(language, u"Start at login could not be changed: ",
                                    u"无法更改登录时启动：")) +
                    reason,
                Pick(language, u"Start at login", u"登录时启动"));
}

}  // namespace tarsel
