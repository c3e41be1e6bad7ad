#include "mainwindow/main_window.h"

#include <string>
#include <utility>

#include "config/lighting_effects.h"
#include "config/utf_text.h"
#include "device/keyboard_access_text.h"
#include "lighting/color_view.h"
#include "mainwindow/keyboard_view.h"
#include "platform/messages.h"
#include "skin/skin_palette.h"
#include "skin/slider_strip.h"

namespace tarsel {

namespace {

constexpr char16_t kHomePage[] = u"www.brenmor.example";

// Whether a keyboard is connected, drawn at the right of the keyboard card's caption.
constexpr Point kConnectionLamp{790, 167};
constexpr Point kConnectionText{806, 164};
constexpr int kConnectionTextSize = 13;

std::u16string_view ConnectionText(Language language, KeyboardPresence presence) {
  switch (presence) {
    case KeyboardPresence::Answering:
      return Pick(language, u"Keyboard connected", u"键盘已连接");
    case KeyboardPresence::Silent:
      return Pick(language, u"Connected, not answering", u"已连接，无响应");
    case KeyboardPresence::InUse:
      return Pick(language, u"In use by another program", u"正被其他程序使用");
    case KeyboardPresence::None:
      break;
  }
  return Pick(language, u"No keyboard connected", u"未连接键盘");
}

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

// Slots of lastDrawnSliderPos_.
int SliderSlot(int controlId) {
  switch (controlId) {
    case kSpeedSliderId:
      return 0;
    case kBrightnessSliderId:
      return 1;
    case kReportRateSliderId:
      return 2;
    default:
      return -1;
  }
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
  // Language and title.
  language_ = ReadLanguage(services_.settings);
  reports_.ShowOn(host_, language_);
  host_->SetTitle(kWindowTitle);
  state_.colorEditView = false;
  // Sliders at their start places, sized to their track pictures.
  speedSlider_.Place(28, 303);
  brightnessSlider_.Place(28, 260);
  reportRateSlider_.Place(28, 530);
  // Region table (built with the state), the updater's firmware version.
  packageVersion_ = ReadVersionFile(services_.resourceFolder);
  // Skin folder; the window takes the size of its background picture.
  skinFolder_ = SkinFolder(services_.resourceFolder, language_);
  if (!host_->SizeToBackground()) host_->Resize(kFallbackClientSize);
  // No key changed, none under the pointer.
  state_.keyChanged.fill(false);
  state_.hoveredKey = kNoKey;
  // Hot-plug notices reach the UI thread as posted messages.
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
  // All sections unfolded.
  state_.lightingCollapsed = state_.gameModeCollapsed = false;
  state_.responseTimeCollapsed = state_.reportRateCollapsed = false;
  state_.Relayout();
  // Slider ranges and start positions.
  InitSlider(speedSlider_, kSpeedSliderId, 9, std::nullopt);
  InitSlider(brightnessSlider_, kBrightnessSliderId, 50, 1);
  InitSlider(reportRateSlider_, kReportRateSliderId, 3, 1);
  // Macro library and key labels.
  flows_.LoadMacroLibrary();
  keyLabels_ = KeyLabels::BuildKeyLabels();
  // No pop-up open.
  state_.effectListOpen = state_.responseListOpen = state_.helpPanelOpen = false;
  // keymap.bin must be in the block before the keyboard's values are read over it.
  keymap_.LoadAtStartup();
  // The sliders show what was loaded; left at their start positions, the first paint pass would
  // copy those over the loaded brightness, speed and report rate.
  SetSlidersFromBlock();
  // The keyboard; without it the window stays hidden behind the tray icon.
  services_.device.Bind(messages, config_);
  bool keyboardPresent = services_.device.OpenAndStartInitialRead();
  keyboardPresent = services_.device.OpenAndStartListener() && keyboardPresent;
  // A keyboard a script holds for a moment is there: the window shows, and says it is in use.
  keyboardPresent = keyboardPresent || services_.device.KeyboardInUse();
  // Tray icon, its tip telling whether the keyboard is connected.
  keyboardShown_ = Presence();
  trayAdded_ = services_.tray.Add(TrayTip(language_, keyboardShown_), messages);
  // Show, unless the keyboard is missing. Without a tray to come back from, a hidden window
  // would be lost, so say why it is shown instead.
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
  // Following the focus asks the display server several questions, which cost the first frame
  // several milliseconds; it starts after that frame, or at once when the window stays hidden.
  if (host_->State() == ShowState::Hidden) {
    StartFollowingFocus();
  } else {
    focusAwaitsFrame_ = true;
    host_->StartTimer(kFocusStartTimerId, kFocusStartFallbackMs);
  }
  return true;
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

void CVelkanDlg::InitSlider(CBitSlider& slider, int id, int maximum, std::optional<int> position) {
  slider.SetRange(0, maximum);
  slider.SetLineSize(1);
  slider.SetPageSize(1);
  if (position) slider.SetPos(*position, false);
  slider.SetControlId(id);
}

SkinSource CVelkanDlg::Skin() const {
  return {skinFolder_.string(), "main.png"};
}

void CVelkanDlg::OnPaint(Canvas& canvas) {
  state_.Relayout();
  PaintFixedParts(canvas);
  tarsel::PaintLightingSection(canvas, config_.block, LightingView(), Sliders());
  PaintMacroStrip(canvas);
  performance_.Paint(canvas, config_.block, PerformanceViewState());
  PaintDropDown(canvas);
  if (state_.helpPanelOpen) PaintHelpPanel(canvas);
  // The pass drew every visible slider's strip: that is the position each one shows now, and a
  // notice for the same position has nothing to redraw.
  for (CBitSlider* slider : {&speedSlider_, &brightnessSlider_, &reportRateSlider_}) {
    const int slot = SliderSlot(slider->ControlId());
    if (slot >= 0 && slider->IsVisible()) lastDrawnSliderPos_[slot] = slider->GetPos();
  }
  if (focusAwaitsFrame_) {
    // Runs once this frame is on the screen, not inside the pass.
    focusAwaitsFrame_ = false;
    host_->StartTimer(kFocusStartTimerId, kFocusStartAfterFrameMs);
  }
}

void CVelkanDlg::PaintFixedParts(Canvas& canvas) {
  canvas.DrawSkinImage("button-help-normal.png", 936, 5);
  canvas.DrawSkinImage("button-min-normal.png", 957, 5);
  canvas.DrawSkinImage("button-close-normal.png", 978, 5);
  canvas.DrawSkinImage("logo.png", 19, 35);
  canvas.DrawSkinImage("kb_BK.png", 307, 211);
  PaintKeyboardOverlay(canvas);
  canvas.DrawSkinImage("button-cancel-normal.png", 800, 605);
  canvas.DrawSkinImage("button-cancel-normal.png", 862, 605);
  canvas.DrawSkinImage("button-save-normal.png", 924, 605);
  canvas.DrawSkinImage("Config.png", 17, 603);
  PaintConnection(canvas);
  const Language language = language_;
  canvas.DrawSkinText(Pick(language, u"Profile", u"配置"), 45, 610, kMarkTextColour, 16);
  canvas.DrawSkinText(Pick(language, u"Default", u"恢复"), 810, 612, kLabelTextColour, 16);
  canvas.DrawSkinText(Pick(language, u"Cancel", u"取消"), 872, 612, kLabelTextColour, 16);
  if (language == Language::Chinese) {
    canvas.DrawSkinText(u"保存", 934, 612, kAccentTextColour, 16);
  } else {
    canvas.DrawSkinText(u"Save", 938, 612, kAccentTextColour, 16);
  }
}

void CVelkanDlg::PaintConnection(Canvas& canvas) {
  // A hung keyboard is as good as none to the user: the lamp is off.
  canvas.DrawSkinImage(
      keyboardShown_ == KeyboardPresence::Answering ? "link-on.png" : "link-off.png",
      kConnectionLamp.x, kConnectionLamp.y);
  canvas.DrawSkinText(ConnectionText(language_, keyboardShown_), kConnectionText.x,
                      kConnectionText.y, kStatusTextColour, kConnectionTextSize);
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

LightingSectionView CVelkanDlg::LightingView() const {
  const MainWindowState& state = state_;
  return {language_, state.lightingCollapsed, state.effectListOpen, state.colorEditView,
          state.effectRowHover};
}

PerformanceView CVelkanDlg::PerformanceViewState() const {
  const MainWindowState& state = state_;
  return {language_,
          state.gameModeCollapsed,
          state.responseTimeCollapsed,
          state.reportRateCollapsed,
          state.layout.lightingHeight,
          state.layout.reportRateTop,
          state.responseRowHover};
}

LightingSliders CVelkanDlg::Sliders() {
  return {speedSlider_, brightnessSlider_};
}

void CVelkanDlg::PaintKeyboardOverlay(Canvas& canvas) {
  MainWindowState& state = state_;
  if (!state.colorEditView) {
    PaintKeyAssignmentView(canvas, state);
  } else {
    // Draws nothing unless a DIY effect is the current one.
    PaintColorView(canvas, config_.block, state.hoveredKey);
  }
}

void CVelkanDlg::PaintDropDown(Canvas& canvas) {
  const MainWindowState& state = state_;
  if (state.effectListOpen) {
    PaintEffectList(canvas, LightingView(), Sliders());
  } else if (state.responseListOpen) {
    performance_.PaintResponseList(canvas, PerformanceViewState(), speedSlider_, brightnessSlider_);
  }
}

void CVelkanDlg::PaintMacroStrip(Canvas& canvas) {
  const int lightingHeight = state_.layout.lightingHeight;
  canvas.DrawSkinImage("MacroManagementBK.png", 19, lightingHeight + 110);
  canvas.DrawSkinImage("MacroButton3.png", 19, lightingHeight + 120);
  canvas.DrawSkinText(Pick(language_, u"Macro Management", u"宏管理器"), 21, lightingHeight + 122,
                      kLabelTextColour, 15);
}

void CVelkanDlg::PaintHelpPanel(Canvas& canvas) {
  canvas.DrawSkinImage("HelpWindow.png", 830, 22);
  canvas.DrawSkinText(kHomePage, 850, 25, kHelpTextColour, 15);
  canvas.DrawSkinText(Pick(language_, u"Update Firmware", u"驱动更新"), 850, 50, kHelpTextColour,
                      15);
  canvas.DrawSkinText(u"Ver: 1.0", 850, 75, kHelpTextColour, 15);
}

CBitSlider* CVelkanDlg::SliderById(int controlId) {
  switch (controlId) {
    case kSpeedSliderId:
      return &speedSlider_;
    case kBrightnessSliderId:
      return &brightnessSlider_;
    case kReportRateSliderId:
      return &reportRateSlider_;
    default:
      return nullptr;
  }
}

CBitSlider* CVelkanDlg::SliderAt(int x, int y) {
  for (CBitSlider* slider : {&speedSlider_, &brightnessSlider_, &reportRateSlider_}) {
    if (slider->Contains(x, y)) return slider;
  }
  return nullptr;
}

void CVelkanDlg::OnMouseDown(MouseButton button, int x, int y) {
  if (button != MouseButton::Left) return;
  // A press on a slider belongs to the slider, not to the window.
  if (CBitSlider* slider = SliderAt(x, y); slider && slider->OnMouseDown(x, y)) {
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
  if (CBitSlider* slider = SliderAt(x, y)) slider->OnMouseMove(x, y);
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
  CBitSlider* slider = SliderById(controlId);
  const int slot = SliderSlot(controlId);
  if (!slider || slot < 0 || !slider->IsVisible()) return;
  const int pos = slider->GetPos();
  if (pos == lastDrawnSliderPos_[slot]) return;
  lastDrawnSliderPos_[slot] = pos;
  StoreSliderPosition(*slider, config_.block);
  if (host_) host_->Repaint();
}

void CVelkanDlg::SetSlidersFromBlock() {
  // Every strip drawing copies its slider's position into the block, so a repaint between two
  // of these would overwrite the fields not yet set with stale positions: set all, then repaint.
  brightnessSlider_.SetPos(config_.block.brightness, false);
  speedSlider_.SetPos(config_.block.speed, false);
  reportRateSlider_.SetPos(config_.block.reportRate, false);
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

void CVelkanDlg::ClickHelpPanel(int x, int y) {
  state_.helpPanelOpen = false;
  if (!kHelpPanelArea.Contains(x, y)) return;
  const int row = (y - kHelpPanelArea.top) / kHelpPanelRowHeight;
  if (row == 0) OpenHomePage();
  if (row == 1) LaunchUpdater();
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
