// The running program as the keyboard's one owner: its control socket, served on the UI thread
// through the window, and the keyboard's events told to tarselctl's watches. The program's main
// and the end-to-end tests put the program together with this one wiring.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/program.h"
#include "app/program_keyboard_owner.h"
#include "app/served_requests.h"
#include "posix/control_server.h"

namespace tarsel {

class ServedProgram {
 public:
  // program must outlive this; post runs a task on the UI thread from any thread, schedule runs
  // one there later.
  ServedProgram(TarselProgram& program, const std::filesystem::path& socketPath,
                ControlServer::PostToUi post, OpenedKeyboard::Schedule schedule);

  // Starts serving; why it cannot, in words.
  std::optional<std::string> Start() { return server_.Start(); }
  void Stop() { server_.Stop(); }
  // For ProgramDesktop::keyboardEvents, on the UI thread.
  void OnKeyboardEvent(const std::string& event);

  ProgramKeyboardOwner& keyboard() { return served_; }

 private:
  ProgramKeyboardOwner served_;
  ServedRequests requests_;
  ControlServer server_;
};

}  // namespace tarsel
