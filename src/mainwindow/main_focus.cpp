// Following the focused application: the focus source's notices, the rest before a switch (the
// switch itself is one of the flows) and the tray item.
#include <vector>

#include "mainwindow/main_window.h"
#include "profiles/profile_shelf.h"
#include "skin/file_status_text.h"

namespace tarsel {

void CVelkanDlg::StartFollowingFocus() {
  if (!services_.focus || focusStarted_) return;
  switcher_.emplace(
      [this](std::chrono::milliseconds delay, std::function<void()> task) {
        // One rest at a time: a new one replaces the one under way, as the switcher wants.
        restTask_ = std::move(task);
        host_->StartTimer(kFocusRestTimerId, static_cast<int>(delay.count()));
      },
      FocusProfileSwitcher::Hooks{
          [this] { return Busy(); },
          [this](const std::u16string& profile) { return flows_.ApplyFocusProfile(profile); },
          [this](const std::u16string& profile, SwitchOutcome outcome) {
            TellFocusSwitch(profile, outcome);
          }});
  ReloadFocusFiles();
  focusStarted_ = services_.focus->Start([this](const FocusedApp& app) { OnFocusNotice(app); });
  if (!focusStarted_) {
    switcher_.reset();
    return;
  }
  // Lists and settings edited by hand or by tarselctl count at once (following turned on acts
  // on the window focused now); without a watch they count from the next change of the focus.
  if (services_.fileWatch) {
    std::vector<std::filesystem::path> folders{ProfileFolderOf(programFolder())};
    if (!services_.settingsFile.empty()) folders.push_back(services_.settingsFile.parent_path());
    (void)EnsureProfileFolder(folders[0]);
    fileWatchStarted_ = services_.fileWatch->Watch(folders, [this] { ReloadFocusFiles(); });
  }
}

void CVelkanDlg::StopFollowingFocus() {
  if (fileWatchStarted_) services_.fileWatch->Stop();
  fileWatchStarted_ = false;
  if (focusStarted_) services_.focus->Stop();
  focusStarted_ = false;
  if (host_) host_->StopTimer(kFocusRestTimerId);
  if (host_) host_->StopTimer(kFocusStartTimerId);
  focusAwaitsFrame_ = false;
  restTask_ = nullptr;
  switcher_.reset();
}

void CVelkanDlg::ReloadFocusFiles() {
  if (!switcher_) return;
  ProfileShelf shelf(ProfileFolderOf(programFolder()));
  shelf.Rescan();
  switcher_->SetBindings(ReadAppBindings(shelf.Folder(), shelf.Rows()));
  switcher_->SetSettings(services_.settingsFile.empty()
                             ? ReadFollowFocusSettings(services_.settings)
                             : ReadFollowFocusSettingsFile(services_.settingsFile));
}

void CVelkanDlg::OnFocusNotice(const FocusedApp& app) {
  if (!switcher_) return;
  // The lists and settings may have been edited by hand or by tarselctl since the last change.
  ReloadFocusFiles();
  switcher_->OnFocus(app);
}

void CVelkanDlg::OnTimer(int timerId) {
  if (timerId == kKeymapRestTimerId) {
    // A client's stream of changes has rested: keymap.bin follows what the window shows.
    host_->StopTimer(kKeymapRestTimerId);
    keymap_.SavePending(KeymapSource::Live);
    return;
  }
  if (timerId == kFocusStartTimerId) {
    host_->StopTimer(kFocusStartTimerId);
    focusAwaitsFrame_ = false;
    StartFollowingFocus();
    return;
  }
  if (timerId != kFocusRestTimerId) return;
  host_->StopTimer(kFocusRestTimerId);
  if (auto task = std::move(restTask_)) {
    restTask_ = nullptr;
    task();
  }
}

void CVelkanDlg::ForgetFocusProfile() {
  if (switcher_) switcher_->ForgetApplied();
}

void CVelkanDlg::LeaveBusy() {
  if (--busyDepth_ == 0 && switcher_) switcher_->OnIdle();
}

void CVelkanDlg::TellFocusSwitch(const std::u16string& profile, SwitchOutcome outcome) {
  const Language language = language_;
  std::u16string text;
  if (outcome == SwitchOutcome::Unusable) {
    text = std::u16string(Pick(language, u"The profile \u201C", u"配置\u201C")) + profile +
           std::u16string(Pick(language,
                               u"\u201D is empty, cannot be read or is not a configuration; it is "
                               u"not applied.",
                               u"\u201D为空、无法读取或不是配置，未应用。"));
  } else {
    text = std::u16string(Pick(language, u"The keyboard did not confirm the profile \u201C",
                               u"键盘没有确认配置\u201C")) +
           profile +
           std::u16string(Pick(language, u"\u201D; it is sent again at the next switch to it.",
                               u"\u201D，下次切换到该配置时将再次发送。"));
  }
  services_.tray.ShowBalloon(Pick(language, u"Profile", u"配置管理"), text);
}

std::u16string CVelkanDlg::FocusUnavailableReason() const {
  if (!services_.focus) {
    return std::u16string(
        Pick(language_, u" (not available on this desktop)", u"（此桌面不支持）"));
  }
  return services_.focus->WhyUnavailable(language_ == Language::Chinese);
}

bool CVelkanDlg::FollowFocusOn() const {
  if (switcher_) return switcher_->Settings().followFocus;
  return services_.settingsFile.empty()
             ? ReadFollowFocusSettings(services_.settings).followFocus
             : ReadFollowFocusSettingsFile(services_.settingsFile).followFocus;
}

void CVelkanDlg::SetFollowFocus(bool on) {
  if (services_.settingsFile.empty()) return;
  const FileStatus written =
      WriteFollowFocusSetting(services_.settingsFile, kFollowFocusKey, on ? "true" : "false");
  if (!written.ok()) {
    const std::u16string why = FileStatusText(written, language_);
    busyDialogs_.ShowMessageBox(
        host_,
        std::u16string(Pick(language_, u"The setting could not be stored: ", u"无法保存设置：")) +
            why,
        Pick(language_, u"Switch profiles with the focused application", u"随焦点应用切换配置"),
        MessageBoxButtons::Ok);
    return;
  }
  ReloadFocusFiles();
}

}  // namespace tarsel
