// tarselctl's requests as the running program carries them out: on the UI thread, in the order
// they came, after the keyboard's configuration has been read (a request that comes during the
// read waits for it, within a bound), and never inside another flow that talks to the keyboard.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "app/program_keyboard_owner.h"
#include "control/control_protocol.h"
#include "control/control_service.h"
#include "device/opened_keyboard.h"

namespace tarsel {

class ServedRequests {
 public:
  // How long a request waits for a keyboard whose configuration is being read.
  static constexpr std::chrono::milliseconds kReadWait{20000};
  static constexpr std::chrono::milliseconds kReadPoll{100};
  // How soon a request that came while the window talks to the keyboard is looked at again.
  static constexpr std::chrono::milliseconds kBusyRetry{10};

  // owner and keyboard must outlive this; schedule runs a task later on the UI thread.
  ServedRequests(ProgramKeyboardOwner& owner, OpenedKeyboard& keyboard,
                 OpenedKeyboard::Schedule schedule)
      : owner_(owner), keyboard_(keyboard), service_(owner), schedule_(std::move(schedule)) {}

  void Serve(const ControlRequest& request, std::function<void(std::string)> answer);

 private:
  struct Waiting {
    ControlRequest request;
    std::function<void(std::string)> answer;
    std::chrono::steady_clock::time_point deadline;  // of the wait for the keyboard's read
  };
  // Serves the waiting requests in the order they came, as far as it may now.
  void ServeWaiting();

  ProgramKeyboardOwner& owner_;
  OpenedKeyboard& keyboard_;
  ControlService service_;
  OpenedKeyboard::Schedule schedule_;
  std::deque<Waiting> waiting_;
};

}  // namespace tarsel
