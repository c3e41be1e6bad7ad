// CVelkanApp: one running copy of the program. It owns the process-wide configuration and master
// macro library, and runs the main window over them until it ends.
#pragma once

#include <memory>

#include "config/configuration.h"
#include "macro/macro_library.h"
#include "mainwindow/app_services.h"
#include "mainwindow/dialog_ports.h"
#include "mainwindow/main_window.h"
#include "platform/window_host.h"

namespace tarsel {

// The name both the first and a later launch use to find each other.
inline constexpr char kInstanceName[] = " {57D1171D-1a34-0804-8A3A-65ABA2150010}";

class CVelkanApp {
 public:
  CVelkanApp(AppServices& services, MainWindowDialogs dialogs);
  ~CVelkanApp();
  CVelkanApp(const CVelkanApp&) = delete;
  CVelkanApp& operator=(const CVelkanApp&) = delete;

  // Runs the program: Open, the window's modal loop, Close. A second launch asks the first to
  // show its window and returns at once. Returns false in every case: the process ends when it
  // returns.
  bool InitInstance();

  // Claims the single instance, creates the main window and runs its start-up. False, with
  // nothing created, when another instance runs (it was asked to show its window).
  bool Open();
  // The main window's shutdown and end; does nothing when no window is open.
  void Close();
  // Ends the program as the tray's Exit does, while the window runs.
  void RequestExit();

  // True when this launch found another instance running and handed over to it.
  bool WasSecondInstance() const { return secondInstance_; }
  // The main window and its host between Open and Close, nullptr otherwise.
  CVelkanDlg* window() { return window_.get(); }
  WindowHost* host() { return host_.get(); }
  Configuration& config() { return *config_; }
  MacroLibrary& library() { return *library_; }

 private:
  AppServices& services_;
  MainWindowDialogs dialogs_;
  bool secondInstance_ = false;
  // Large: the block and store with their saved copies, and the library's records.
  std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
  std::unique_ptr<MacroLibrary> library_ = std::make_unique<MacroLibrary>();
  std::unique_ptr<CVelkanDlg> window_;
  std::unique_ptr<WindowHost> host_;
};

}  // namespace tarsel
