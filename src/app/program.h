// The program put together: the keyboard opened over a HID transport, the dialogs, and the
// application object that owns the configuration and runs the main window. The tarsel program and
// the end-to-end tests build it this one way; they differ only in the transport and the desktop
// they hand in.
#pragma once

#include <filesystem>

#include "app/cancelled_dialogs.h"
#include "app/velkan_app.h"
#include "config/key_labels.h"
#include "device/opened_keyboard.h"
#include "hook/keyboard_hook.h"
#include "keyassign_dialog/key_map_dialog.h"
#include "macro_dialog/macro_record_dlg.h"
#include "mainwindow/app_services.h"
#include "platform/hid.h"
#include "platform/key_source.h"
#include "platform/system_clock.h"
#include "profiles_dialog/configure_dlg.h"

namespace tarsel {

class TarselProgram {
 public:
  // transport finds the keyboards (real and simulated); schedule runs the session's delayed tasks
  // on the UI thread; logger, when set, sees every report to and from the keyboard. transport,
  // and everything in desktop, must outlive the program.
  TarselProgram(HidTransport& transport, const ProgramDesktop& desktop,
                OpenedKeyboard::Schedule schedule, ReportLogger logger = {});

  CVelkanApp& app() { return app_; }
  KeyboardSession& session() { return session_; }
  OpenedKeyboard& keyboard() { return session_; }

 private:
  SystemClock clock_;
  OpenedKeyboard session_;
  AppServices services_;
  CKeyMap keyAssignment_;
  KeyboardHook hook_;
  KeyLabels labels_ = KeyLabels::BuildKeyLabels();
  CMacroRecordDlg macroManager_;
  CConfigureDlg profileManager_;
  CVelkanApp app_;
};

}  // namespace tarsel
