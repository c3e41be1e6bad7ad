// The flows behind the window's buttons and dialogs: taking what the keyboard read, Save, Cancel,
// Default, the macro and profile managers, a key's assignment, and the switch to the focused
// application's profile. The window shows and dispatches; these change the configuration, talk
// to the keyboard and keep the files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "config/configuration.h"
#include "config/file_status.h"
#include "device/keyboard_session.h"
#include "macro/macro_library.h"
#include "mainwindow/dialog_ports.h"
#include "mainwindow/flow_view.h"
#include "mainwindow/keymap_keeper.h"
#include "mainwindow/main_window_state.h"
#include "platform/dialogs.h"
#include "profiles/focus_switcher.h"

namespace tarsel {

// When keymap.bin follows a client's change: at once, or once a stream of them (an RGB program's
// frames) has rested for kKeymapRestMs, and at the window's end.
enum class KeymapTiming : uint8_t { AtOnce, WhenQuiet };
inline constexpr int kKeymapRestTimerId = 0x4B52;
inline constexpr int kKeymapRestMs = 1000;

class MainFlows {
 public:
  // Pauses the UI thread between the profile dialog and the refresh that follows it.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  struct Parts {
    FlowView& view;
    MainWindowState& state;
    Configuration& config;
    MacroLibrary& library;
    KeyboardSession& device;
    // The desktop's dialogs as the window runs them (counted as busy).
    Dialogs& dialogs;
    MainWindowDialogs windowDialogs;
    KeymapKeeper& keymap;
    const std::filesystem::path& programFolder;
  };
  // Everything in parts must outlive the flows. Without a pause the UI thread sleeps.
  explicit MainFlows(Parts parts, Pause pause = {});

  // Reads MacroDefine.bin at start-up; a library that can be neither read nor created stays
  // empty, and is never saved over a file that is there.
  void LoadMacroLibrary();
  // Takes what a reader thread read into the configuration; fresh: a read of the whole keyboard,
  // not the refresh after the profile manager.
  void TakeRead(bool fresh);

  void Save();
  void Cancel();
  void RestoreFactorySettings();
  void ManageMacros();
  void ManageProfiles();
  // A click on key k in the key-assignment view.
  void AssignKey(uint8_t k);
  // Writes the named profile's differing regions to the keyboard, as Save does, and shows it.
  SwitchOutcome ApplyFocusProfile(const std::u16string& profile);
  // A change a client of the program asked for (tarselctl, an RGB program): edit is applied to
  // what the keyboard holds and what differs is written, each write confirmed. The window then
  // shows what the keyboard holds, except where the user has edits not saved yet, which stay for
  // the next Save (the merge of the re-read after a replug). store, when given, becomes the key
  // assignments. keymap.bin is written as after a Save, its failure returned in fileStatus; or,
  // WhenQuiet, later (at the rest timer or the window's end), a failure then told as a Save's.
  WriteResult ChangeForClient(const std::function<void(DeviceStateBlock&)>& edit,
                              const ActionStore* store, KeymapTiming timing,
                              FileStatus& fileStatus);
  // The keyboard's configuration has been read since it was opened: a client's change may be
  // made on what the window holds as the keyboard's.
  bool KeyboardRead() const { return keyboardRead_ && device_.CommandInterfacePresent(); }
  // A flow that talks to the keyboard is under way further up the UI thread (it runs the event
  // loop to show the wait cursor): a client's change must wait for its end, not run inside it.
  bool KeyboardWorkUnderWay() const { return keyboardWork_ > 0; }

 private:
  // Reads MacroDefine.bin again when it could not be read before; false (and the user told)
  // while it still cannot be.
  bool MacroLibraryReadable();
  void Tell(std::u16string_view text, std::u16string_view caption,
            MessageBoxButtons buttons = MessageBoxButtons::Ok);

  FlowView& view_;
  MainWindowState& state_;
  Configuration& config_;
  MacroLibrary& library_;
  KeyboardSession& device_;
  Dialogs& dialogs_;
  MainWindowDialogs windowDialogs_;
  KeymapKeeper& keymap_;
  const std::filesystem::path& programFolder_;
  Pause pause_;
  // MacroDefine.bin exists but could not be read at start-up: the library in memory is not the
  // user's, so it must never be saved over the file.
  bool macroFileUnreadable_ = false;
  bool keyboardRead_ = false;
  int keyboardWork_ = 0;
};

}  // namespace tarsel
