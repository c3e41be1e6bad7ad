// The macro manager on the Qt adapter over the generated skins, with the real key source and the
// real clock, so that recorded delays are the key events' own.
#pragma once

#include <QWidget>
#include <filesystem>

#include "config/key_labels.h"
#include "hook/keyboard_hook.h"
#include "macro_dialog/macro_record_dlg.h"
#include "platform/system_clock.h"
#include "qt/keys/qt_key_source.h"
#include "qt/window/qt_window_host.h"
#include "support/fake_services.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {

struct MacroManagerRig {
  ProgramFolderWithSkins folder;
  QtWindowFactory windows;
  FakeDialogs dialogs;
  QtKeySource keys;
  KeyboardHook hook{keys};
  SystemClock clock;
  KeyLabels labels = KeyLabels::BuildKeyLabels();
  CMacroRecordDlg dlg{{windows, dialogs, hook, clock, labels}};

  CMacroRecordDlg::Placement Placement() const {
    return {nullptr, (folder.path() / "png/english/").string(), Language::English};
  }
  QWidget& Widget() { return static_cast<QtWindowHost*>(dlg.Host())->Widget(); }
  // A click handed to the dialog directly, without the window system.
  void Click(int x, int y) {
    dlg.OnMouseDown(MouseButton::Left, x, y);
    dlg.OnMouseUp(MouseButton::Left, x, y);
  }
};

}  // namespace tarsel::testing
