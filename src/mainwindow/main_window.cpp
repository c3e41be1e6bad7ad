#include "mainwindow/main_window.h"

#include <string>
#include <utility>

#include "config/lighting_effects.h"
#include "config/utf_text.h"
#include "device/keyboard_access_text.h"
#include "platform/messages.h"

namespace tarsel {

namespace {

std::u16string TrayTip(Language language, KeyboardPresence presence) {
  // The tip has room for the whole sentence the card shortens.
  std::u16string_view text = ConnectionText(language, presence);
  if (presence == KeyboardPresence::Silent) {
    text = Pick(language, u"Keyboard connected but not answering", u"键盘已连接但无响应");
  } else if (presence == KeyboardPresence::InUse) {
    text = Pick(language, u"Keyboard in use by another program", u"键盘正被其他程序使用");
  }
  return std::u16string(kWindowTitle) + u" \u2014 " + std::u16string(text);
}

}  // namespace

CVelkanDlg::CVelkanDlg(AppServices& services, Configuration& config, MacroLibrary& library,
                       MainWindowDialogs dialogs, MainFlows::Pause pause)
    : services_(services),
      config_(config),
      library_(library),
      flows_({*this, state_, config_, library_, services_.device, busyDialogs_, dialogs, keymap_,
              services_.programFolder},
             std::move(pause)) {}

CVelkanDlg::~CVelkanDlg() = default;

DialogOwner CVelkanDlg::Owner() const {
  return {*host_, language_, programFolder(), services_.resourceFolder};
}

bool CVelkanDlg::OnInitDialog() {
  SetUpLook();
  StartDeviceWatch();
  ResetSections();
  // keymap.bin must be in the block before the keyboard's values are read over it.
  LoadFilesAtStartup();
  const bool keyboardPresent = OpenKeyboard();
  ShowAtStartup(keyboardPresent);
  ScheduleFocusFollowing();
  return true;
}

void CVelkanDlg::SetUpLook() {
  language_ = ReadLanguage(services_.settings);
  reports_.ShowOn(host_, language_);
  host_->SetTitle(kWindowTitle);
  state_.colorEditView = false;
  view_.PlaceSliders();
  // The updater's firmware version, for the prompt after the first read.
  packageVersion_ = ReadVersionFile(services_.resourceFolder);
  // The window takes the size of its background picture.
  skinFolder_ = SkinFolder(services_.resourceFolder, language_);
  if (!host_->SizeToBackground()) host_->Resize(kFallbackClientSize);
  state_.keyChanged.fill(false);
  state_.hoveredKey = kNoKey;
}

void CVelkanDlg::StartDeviceWatch() {
  MessageSink& messages = host_->Messages();
  deviceWatchStarted_ = services_.deviceChanges.Start([&messages](DeviceChange change) {
    messages.Post(WM_DEVICECHANGE,
                  change == DeviceChange::Arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                  0);
  });
  if (!deviceWatchStarted_) {
    busyDialogs_.ShowMessageBox(host_, u"Cannot register for Wdm2 class device notification", u"",
                                MessageBoxButtons::Ok);
  }
}

void CVelkanDlg::ResetSections() {
  state_.lightingCollapsed = state_.gameModeCollapsed = false;
  state_.responseTimeCollapsed = state_.reportRateCollapsed = false;
  state_.Relayout();
  view_.InitSliders();
  state_.effectListOpen = state_.responseListOpen = state_.helpPanelOpen = false;
}

void CVelkanDlg::LoadFilesAtStartup() {
  flows_.LoadMacroLibrary();
  keyLabels_ = KeyLabels::BuildKeyLabels();
  keymap_.LoadAtStartup();
  // The sliders show what was loaded; left at their start positions, the first paint pass would
  // copy those over the loaded brightness, speed and report rate.
  SetSlidersFromBlock();
}

bool CVelkanDlg::OpenKeyboard() {
  services_.device.Bind(host_->Messages(), config_);
  bool keyboardPresent = services_.device.OpenAndStartInitialRead();
  keyboardPresent = services_.device.OpenAndStartListener() && keyboardPresent;
  // A keyboard a script holds for a moment is there: the window shows, and says it is in use.
  return keyboardPresent || services_.device.KeyboardInUse();
}

void CVelkanDlg::ShowAtStartup(bool keyboardPresent) {
  // The tray icon's tip tells whether the keyboard is connected.
  keyboardShown_ = Presence();
  trayAdded_ = services_.tray.Add(TrayTip(language_, keyboardShown_), host_->Messages());
  // Without a tray to come back from, a hidden window would be lost, so say why it is shown
  // instead.
  if (keyboardPresent) {
    keyboardClosedRun_.Succeeded();
    host_->Show(ShowState::Normal);
  } else if (!trayAdded_) {
    host_->Show(ShowState::Normal);
    if (!ReportKeyboardClosedToUser()) {
      busyDialogs_.ShowMessageBox(host_, u"No Gaming Keyboard Detected!", u"Warning",
                                  MessageBoxButtons::Ok);
    }
  } else {
    host_->Show(ShowState::Hidden);
    (void)ReportKeyboardClosedToUser();
  }
}

void CVelkanDlg::ScheduleFocusFollowing() {
  // Following the focus asks the display server several questions, which cost the first frame
  // several milliseconds.
  if (host_->State() == ShowState::Hidden) {
    StartFollowingFocus();
  } else {
    focusAwaitsFrame_ = true;
    host_->StartTimer(kFocusStartTimerId, kFocusStartFallbackMs);
  }
}

void CVelkanDlg::OnDestroy() {
  // An RGB program's frames not yet in keymap.bin go there now: what the keyboard holds, as the
  // Close button writes it, so that an end from the tray still stores no unsaved edit.
  if (host_) host_->StopTimer(kKeymapRestTimerId);
  keymap_.SavePending(KeymapSource::Saved);
  StopFollowingFocus();
  if (trayAdded_) services_.tray.Remove();
  trayAdded_ = false;
  if (deviceWatchStarted_) services_.deviceChanges.Stop();
  deviceWatchStarted_ = false;
  services_.device.Shutdown();
}

void CVelkanDlg::Activate() {
  host_->BringToFront();
}

SkinSource CVelkanDlg::Skin() const {
  return {skinFolder_.string(), "main.png"};
}

void CVelkanDlg::OnPaint(Canvas& canvas) {
  state_.Relayout();
  view_.Paint(canvas, language_, keyboardShown_);
  if (focusAwaitsFrame_) {
    // Runs once this frame is on the screen, not inside the pass.
    focusAwaitsFrame_ = false;
    host_->StartTimer(kFocusStartTimerId, kFocusStartAfterFrameMs);
  }
}

KeyboardPresence CVelkanDlg::Presence() const {
  if (!services_.device.CommandInterfacePresent()) {
    return services_.device.KeyboardInUse() ? KeyboardPresence::InUse : KeyboardPresence::None;
  }
  return services_.device.KeyboardAnswering() ? KeyboardPresence::Answering
                                              : KeyboardPresence::Silent;
}

void CVelkanDlg::ShowConnection() {
  const KeyboardPresence presence = Presence();
  if (presence == keyboardShown_) return;
  keyboardShown_ = presence;
  if (trayAdded_) services_.tray.SetTip(TrayTip(language_, presence));
  if (host_) host_->Repaint();
}

void CVelkanDlg::OnMouseDown(MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  // A press on a slider belongs to the slider, not to the window.
  if (CBitSlider* slider = view_.SliderAt(x, y); slider && slider->OnMouseDown(x, y)) {
    capturedSlider_ = slider;
    return;
  }
  state_.dragArmed = true;
}

void CVelkanDlg::OnMouseUp(MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  if (capturedSlider_) {
    capturedSlider_->OnMouseUp(x, y);
    capturedSlider_ = nullptr;
    return;
  }
  state_.Relayout();
  OnClick(x, y);
  host_->Repaint();
}

void CVelkanDlg::OnMouseMove(int x, int y, bool leftButtonDown) {
  if (capturedSlider_) {
    capturedSlider_->OnMouseMove(x, y);
    return;
  }
  if (!leftButtonDown) state_.dragArmed = false;
  if (CBitSlider* slider = view_.SliderAt(x, y)) slider->OnMouseMove(x, y);
  state_.Relayout();
  if (state_.dragArmed && leftButtonDown && IsDragArea(x, y)) {
    state_.dragArmed = false;
    host_->StartSystemMove();
    return;
  }
  if (OnHover(x, y)) host_->Repaint();
}

void CVelkanDlg::OnMouseWheel(int /*x*/, int /*y*/, int /*delta*/) {
  // Sliders ignore the wheel, and nothing else on the window scrolls.
}

void CVelkanDlg::OnFocusLost() {
  state_.dragArmed = false;
  // The window looks the same with or without the focus; only a slider let go changes it. A
  // repaint here redrew the whole window behind every dialog as the dialog took the focus, on the
  // way to the dialog's first frame.
  if (!capturedSlider_) return;
  capturedSlider_->OnMouseUp(-1, -1);
  capturedSlider_ = nullptr;
  host_->Repaint();
}

intptr_t CVelkanDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_SLIDER_CHANGED:
      OnSliderChanged(static_cast<int>(wParam));
      return 0;
    case WM_DEVICE_STATE_READY:
      OnDeviceStateReady(lParam);
      return 0;
    case WM_TRAY_NOTIFY:
      OnTrayNotify(lParam);
      return 0;
    case WM_NO_DEVICE_NOTICE:
      OnNoDeviceNotice(wParam);
      return 0;
    case WM_COMMAND:
      if (wParam == kCommandTrayExit) ExitFromTray();
      return 0;
    case WM_HOST_ACTION_KEY:
      desktop_.CarryOutHostAction(static_cast<uint8_t>(wParam));
      if (services_.keyboardEvents) {
        services_.keyboardEvents("key " + std::to_string(static_cast<uint8_t>(wParam)));
      }
      return 0;
    case WM_DEVICECHANGE:
      services_.device.OnDeviceChange(wParam == DBT_DEVICEARRIVAL ? DeviceChange::Arrival
                                                                  : DeviceChange::Removal);
      if (wParam == DBT_DEVICEARRIVAL && !services_.device.CommandInterfacePresent()) {
        (void)ReportKeyboardClosedToUser();
      }
      if (wParam != DBT_DEVICEARRIVAL && services_.keyboardEvents) {
        services_.keyboardEvents("removed");
      }
      ShowConnection();
      return 0;
    default:
      break;
  }
  return 0;
}

void CVelkanDlg::OnSliderChanged(int controlId) {
  if (view_.TakeSliderNotice(controlId) && host_) host_->Repaint();
}

void CVelkanDlg::OnDeviceStateReady(intptr_t lParam) {
  // lParam 0: a read of the whole keyboard; 1: the refresh after the profile manager.
  flows_.TakeRead(lParam == 0);
  host_->Repaint();
  if (lParam == 0) RunFirmwareCheck();
  if (services_.device.CommandInterfacePresent()) keyboardClosedRun_.Succeeded();
  ShowConnection();
  // A keyboard that was absent when the focus asked for a profile gets it now.
  if (lParam == 0 && switcher_) switcher_->OnKeyboardArrived();
  if (lParam == 0 && services_.keyboardEvents && services_.device.CommandInterfacePresent()) {
    services_.keyboardEvents("connected");
  }
}

void CVelkanDlg::FollowEffect(uint8_t effectShown) {
  // A refresh may bring another effect than the one shown. The colour view exists only for the
  // per-key layouts: left on with another effect, the keyboard picture would ignore every click
  // and offer no way back. A newly reported per-key layout opens in it, as when picked.
  const uint8_t effect = config_.block.effect;
  if (!IsPerKeyEffect(effect)) {
    state_.colorEditView = false;
  } else if (effect != effectShown) {
    state_.colorEditView = true;
  }
}

void CVelkanDlg::OnTrayNotify(intptr_t mouseMessage) {
  if (mouseMessage == kTrayLeftDoubleClick) {
    if (services_.device.CommandInterfacePresent()) {
      host_->Show(ShowState::Normal);
      host_->BringToFront();
    } else if (const HidOpenProblem problem = services_.device.CommandOpenProblem();
               problem.permissionDenied) {
      // The user asked for the window: tell them why it cannot come, every time.
      TellKeyboardClosedToUser(problem);
    } else {
      host_->Messages().Send(WM_NO_DEVICE_NOTICE, kNoDeviceNoticeCode, 0);
    }
  } else if (mouseMessage == kTrayRightButtonDown) {
    const BusyScope busy(*this);
    const bool autostartOn = desktop_.AutostartOn();
    ReloadFocusFiles();  // the menu shows the setting as the file holds it now
    const bool followOn = FollowFocusOn();
    // Where no focus source works the item stays, unchecked and disabled, and says why.
    std::u16string followText(
        Pick(language_, u"Switch profiles with the focused application", u"随焦点应用切换配置"));
    if (!FocusFollowingAvailable()) followText += FocusUnavailableReason();
    std::vector<TrayMenuItem> items = {
        {Pick(language_, u"Start at login", u"登录时启动"), true, autostartOn},
        {followText, true, followOn && FocusFollowingAvailable(), FocusFollowingAvailable()},
    };
    // Sharing the lighting with RGB programs, where the program runs the SDK server.
    SdkSharing* const sharing = services_.sdkSharing;
    const bool sharingOn = sharing != nullptr && sharing->On();
    if (sharing != nullptr) {
      items.push_back({Pick(language_, u"Share the lighting with RGB programs (OpenRGB SDK)",
                            u"与 RGB 程序共享灯光（OpenRGB SDK）"),
                       true, sharingOn});
    }
    const std::size_t exitItem = items.size();
    items.push_back({Pick(language_, u"Exit", u"退出")});
    const std::optional<std::size_t> chosen = services_.tray.RunMenu(items);
    if (chosen == 0u) desktop_.SetAutostart(!autostartOn);
    if (chosen == 1u && FocusFollowingAvailable()) SetFollowFocus(!followOn);
    if (sharing != nullptr && chosen == 2u) SetSdkSharing(*sharing, !sharingOn);
    if (chosen == exitItem) OnMessage(WM_COMMAND, kCommandTrayExit, 0);
  }
}

void CVelkanDlg::SetSdkSharing(SdkSharing& sharing, bool on) {
  const std::optional<std::string> problem = sharing.SetOn(on);
  if (!problem) return;
  busyDialogs_.ShowMessageBox(
      host_,
      std::u16string(Pick(language_, u"The setting could not be stored: ", u"无法保存设置：")) +
          Utf8ToUtf16(*problem).value_or(u"?"),
      Pick(language_, u"Share the lighting with RGB programs (OpenRGB SDK)",
           u"与 RGB 程序共享灯光（OpenRGB SDK）"),
      MessageBoxButtons::Ok);
}

bool CVelkanDlg::ReportKeyboardClosedToUser() {
  const HidOpenProblem problem = services_.device.CommandOpenProblem();
  if (!problem.permissionDenied) return false;
  if (keyboardClosedRun_.Failed()) TellKeyboardClosedToUser(problem);
  return true;
}

void CVelkanDlg::TellKeyboardClosedToUser(const HidOpenProblem& problem) {
  // The transport's words reach the user as they are.
  const KeyboardAccessText text =
      KeyboardClosedToUserText(Utf8ToUtf16(problem.message).value_or(u"?"));
  busyDialogs_.ShowMessageBox(
      host_, Pick(language_, text.english, text.chinese),
      Pick(language_, kKeyboardAccessCaptionEnglish, kKeyboardAccessCaptionChinese),
      MessageBoxButtons::Ok);
}

void CVelkanDlg::OnNoDeviceNotice(uintptr_t code) {
  if (code != kNoDeviceNoticeCode) return;
  services_.tray.ShowBalloon(u"Warning", u"No Gaming Keyboard Detected!");
}

void CVelkanDlg::HideWindow() {
  host_->Show(trayAdded_ ? ShowState::Hidden : ShowState::Minimised);
}

void CVelkanDlg::CloseFromButton() {
  keymap_.Save(KeymapSource::Saved);
  host_->EndDialog(kDialogOk);
}

void CVelkanDlg::ExitFromTray() {
  host_->EndDialog(kDialogOk);
}

void CVelkanDlg::RunFirmwareCheck() {
  const FirmwareVersion keyboard{config_.firmwareVersion[0], config_.firmwareVersion[1]};
  if (!PackageIsNewer(packageVersion_, keyboard)) return;
  const MessageBoxResult answer = busyDialogs_.ShowMessageBox(
      host_, Pick(language_, u"Update new firmware\uFF1F", u"更新到新的固件吗？"),
      Pick(language_, u"Firmware Update", u"固件更新"), MessageBoxButtons::OkCancel);
  if (answer == MessageBoxResult::Ok) LaunchUpdater();
}

}  // namespace tarsel
