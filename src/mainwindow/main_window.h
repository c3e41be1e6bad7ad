// CVelkanDlg: the main window, which takes its messages and dispatches. Runs start-up and shutdown,
// the mouse over the sliders, click dispatch and hover over the region table and the keyboard
// picture, the tray and the firmware prompt; the picture is MainView's, the flows of its buttons
// and dialogs are MainFlows', keymap.bin is KeymapKeeper's, and what it starts on the desktop
// DesktopActions'. Its code is split by concern: main_window.cpp (life cycle, mouse, messages),
// main_clicks.cpp (click dispatch and hover) and main_focus.cpp (following the focus).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "config/configuration.h"
#include "config/failure_run.h"
#include "config/key_labels.h"
#include "config/keymap_file.h"
#include "config/language.h"
#include "device/keyboard_session.h"
#include "macro/macro_library.h"
#include "mainwindow/app_services.h"
#include "mainwindow/busy_dialogs.h"
#include "mainwindow/desktop_actions.h"
#include "mainwindow/dialog_ports.h"
#include "mainwindow/failure_reports.h"
#include "mainwindow/firmware_version.h"
#include "mainwindow/flow_view.h"
#include "mainwindow/keyboard_presence.h"
#include "mainwindow/keymap_keeper.h"
#include "mainwindow/main_flows.h"
#include "mainwindow/main_view.h"
#include "mainwindow/main_window_state.h"
#include "platform/window_host.h"
#include "profiles/focus_switcher.h"
#include "skin/bit_slider.h"
#include "skin/dialog_owner.h"

namespace tarsel {

inline constexpr char16_t kWindowTitle[] = u"Tarsel Gaming Keyboard";
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uintptr_t kCommandTrayExit = 32772;
inline constexpr int kDialogOk = 1;
inline constexpr uintptr_t kNoDeviceNoticeCode = 15;
inline constexpr Size kFallbackClientSize{1000, 645};
// The timer that ends the focus's rest before a profile switch.
inline constexpr int kFocusRestTimerId = 0x466F;
// The timer that starts following the focus: kFocusStartAfterFrameMs after the window's first
// frame, or after kFocusStartFallbackMs should no frame come. Right behind the frame, its questions
// to the display server competed with the server putting that frame on the screen.
inline constexpr int kFocusStartTimerId = 0x4653;
inline constexpr int kFocusStartAfterFrameMs = 100;
inline constexpr int kFocusStartFallbackMs = 1000;

namespace testing {
class MainWindowProbe;
}

class CVelkanDlg final : public WindowHandler, private FlowView {
 public:
  // config and library are the process-wide configuration and master macro library; the window
  // loads them at start-up. dialogs are run from the buttons and the keyboard picture. All of
  // them must outlive the window. Without a pause the UI thread sleeps.
  CVelkanDlg(AppServices& services, Configuration& config, MacroLibrary& library,
             MainWindowDialogs dialogs, MainFlows::Pause pause = {});
  ~CVelkanDlg() override;
  CVelkanDlg(const CVelkanDlg&) = delete;
  CVelkanDlg& operator=(const CVelkanDlg&) = delete;

  void Attach(WindowHost& host) {
    host_ = &host;
    reports_.ShowOn(host_, language_);
  }

  // Start-up sequence; the window is shown at its end unless the keyboard is absent.
  bool OnInitDialog();
  // Shutdown sequence, after the modal run ended.
  void OnDestroy();
  // A later launch of the program asked for this window.
  void Activate();

  // WindowHandler
  SkinSource Skin() const override;
  void OnPaint(Canvas& canvas) override;
  void OnMouseDown(MouseButton button, int x, int y) override;
  void OnMouseUp(MouseButton button, int x, int y) override;
  void OnMouseMove(int x, int y, bool leftButtonDown) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnFocusLost() override;
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void OnTimer(int timerId) override;

  // For the program's served keyboard, which writes its clients' changes through the flows.
  MainFlows& flows() { return flows_; }
  const std::filesystem::path& programFolder() const { return services_.programFolder; }

 private:
  // Tests look inside through it (tests/support).
  friend class testing::MainWindowProbe;

  // Delivers the sliders' notices straight to this window on the UI thread.
  class SelfSink final : public MessageSink {
   public:
    explicit SelfSink(CVelkanDlg& dlg) : dlg_(dlg) {}
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
      dlg_.OnMessage(message, wParam, lParam);
    }
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
      return dlg_.OnMessage(message, wParam, lParam);
    }

   private:
    CVelkanDlg& dlg_;
  };

  // While one lives, the window counts as busy: no profile switch starts.
  class BusyScope {
   public:
    explicit BusyScope(CVelkanDlg& dlg) : dlg_(dlg) { dlg_.EnterBusy(); }
    ~BusyScope() { dlg_.LeaveBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    CVelkanDlg& dlg_;
  };

  // The steps of start-up, in their order (main_window.cpp).
  // Language, title, skin and size; no key marked.
  void SetUpLook();
  // Hot-plug notices reach the UI thread as posted messages.
  void StartDeviceWatch();
  // All sections unfolded, no pop-up open, the sliders' ranges set.
  void ResetSections();
  // The macro library, the key labels and keymap.bin, which the sliders then show.
  void LoadFilesAtStartup();
  // Opens the keyboard and starts its reads; true when a keyboard is there.
  bool OpenKeyboard();
  // Adds the tray icon, then shows the window or leaves it hidden behind the icon.
  void ShowAtStartup(bool keyboardPresent);
  // Following the focus starts after the first frame, or at once when the window stays hidden.
  void ScheduleFocusFollowing();

  // FlowView
  WindowHost& Host() override { return *host_; }
  DialogOwner Owner() const override;
  Language language() const override { return language_; }
  const KeyLabels& keyLabels() const override { return *keyLabels_; }
  void EnterBusy() override { ++busyDepth_; }
  void LeaveBusy() override;
  void ForgetFocusProfile() override;
  // Minimise and Cancel: hide to the tray, or minimise to the task bar where there is no tray.
  void HideWindow() override;
  // Shows whether a keyboard is connected and answers, in the window and in the tray icon's tip,
  // when that changed.
  void ShowConnection() override;
  void SetSlidersFromBlock() override { view_.SetSlidersFromBlock(); }
  void FollowEffect(uint8_t effectShown) override;

  // Messages.
  void OnDeviceStateReady(intptr_t lParam);
  KeyboardPresence Presence() const;
  void OnTrayNotify(intptr_t mouseMessage);
  void OnNoDeviceNotice(uintptr_t code);
  // A keyboard that is connected but closed to this user is no missing keyboard: says so, with
  // the fix, once per run of such failures. False when the keyboard is not closed to this user.
  bool ReportKeyboardClosedToUser();
  void TellKeyboardClosedToUser(const HidOpenProblem& problem);
  void OnSliderChanged(int controlId);
  // The tray item: stores SdkServer and acts on it at once; a failure to store is told.
  void SetSdkSharing(SdkSharing& sharing, bool on);
  void RunFirmwareCheck();
  // Close button: keymap.bin from the saved copy, then end.
  void CloseFromButton();
  // Tray "Exit": end without writing any file.
  void ExitFromTray();
  // The help panel's rows.
  void LaunchUpdater() { desktop_.LaunchUpdater(); }
  void OpenHomePage() { desktop_.OpenHomePage(); }

  // Click dispatch and hover (main_clicks.cpp).
  // The region under (x, y) with the current folds and effect.
  int HitTest(int x, int y) const;
  // A left-button release: an open pop-up takes it; otherwise act on the region and the key
  // under (x, y).
  void OnClick(int x, int y);
  void ActOnRegion(int region);
  // The buttons that start a flow; false when region is none of them.
  bool StartFlow(int region);
  // The window's own buttons and the lighting section's controls.
  void ActOnControl(int region);
  // A click while the help panel is open: its first row opens the home page, its second starts
  // the updater; any click, on the panel or elsewhere, closes it and does nothing more.
  void ClickHelpPanel(int x, int y);
  void ClickSwatch(int swatch);
  // A click that reached the keyboard picture: key assignment, or a key colour in the colour
  // view.
  void ClickKey(int x, int y);
  void ColourKey(uint8_t k);
  // Pointer moved with no slider dragging; true when the window should repaint.
  bool OnHover(int x, int y);
  // True when a press at (x, y) may move the window (nothing clickable there).
  bool IsDragArea(int x, int y) const;

  // Following the focused application (main_focus.cpp). Starts the focus source; the settings
  // and the profiles' application lists are read again at every change of the focus, so that
  // edits of those files count without a restart.
  void StartFollowingFocus();
  void StopFollowingFocus();
  void OnFocusNotice(const FocusedApp& app);
  // Whether the focus can be followed on this desktop; why not, in the window's language.
  bool FocusFollowingAvailable() const { return focusStarted_; }
  std::u16string FocusUnavailableReason() const;
  bool FollowFocusOn() const;
  // The tray item: stores FollowFocus and acts on it at once.
  void SetFollowFocus(bool on);
  bool Busy() const { return busyDepth_ > 0; }
  void TellFocusSwitch(const std::u16string& profile, SwitchOutcome outcome);
  void ReloadFocusFiles();

  AppServices& services_;
  // Every dialog of the window goes through here, so that it counts as busy meanwhile.
  int busyDepth_ = 0;
  BusyDialogs busyDialogs_{services_.dialogs, [this] { EnterBusy(); }, [this] { LeaveBusy(); }};
  Configuration& config_;
  MacroLibrary& library_;
  FailureReports reports_{busyDialogs_};
  KeymapKeeper keymap_{config_, services_.programFolder, reports_};
  DesktopActions desktop_{services_, config_, keymap_, reports_};
  WindowHost* host_ = nullptr;
  SelfSink selfSink_{*this};

  Language language_ = Language::English;
  std::filesystem::path skinFolder_;
  FirmwareVersion packageVersion_{};
  std::optional<KeyLabels> keyLabels_;
  MainWindowState state_;
  MainFlows flows_;
  MainView view_{state_, config_.block, selfSink_};
  CBitSlider* capturedSlider_ = nullptr;
  uint8_t lastMoveKey_ = kNoKey;  // key under the pointer at the previous mouse move
  bool deviceWatchStarted_ = false;
  bool trayAdded_ = false;
  KeyboardPresence keyboardShown_ = KeyboardPresence::None;  // as the window and tray tip show it
  // Ended when the keyboard opens.
  FailureRun keyboardClosedRun_;
  // The profile switcher and its one pending rest.
  std::optional<FocusProfileSwitcher> switcher_;
  std::function<void()> restTask_;
  bool focusStarted_ = false;
  bool focusAwaitsFrame_ = false;  // shown at start, following begins after the first frame
  bool fileWatchStarted_ = false;
};

}  // namespace tarsel
