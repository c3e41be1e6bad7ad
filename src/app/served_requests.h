// tarselctl's requests as the running program carries them out: on the UI thread, in the order
// they came, after the keyboard's configuration has been read (a request that comes during the
// read waits for it, within a bound).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/served_keyboard.h"
#include "control/control_protocol.h"
#include "control/control_service.h"
#include "device/opened_keyboard.h"

namespace tarsel {

class ServedRequests {
 public:
  // How long a request waits for a keyboard whose configuration is being read.
  static constexpr std::chrono::milliseconds kReadWait{20000};
  static constexpr std::chrono::milliseconds kReadPoll{100};

  // owner and keyboard must outlive this; schedule runs a task later on the UI thread.
  ServedRequests(ServedKeyboard& owner, OpenedKeyboard& keyboard, OpenedKeyboard::Schedule schedule)
      : owner_(owner), keyboard_(keyboard), service_(owner), schedule_(std::move(schedule)) {}

  void Serve(const ControlRequest& request, std::function<void(std::string)> answer);

 private:
  void ServeBy(ControlRequest request, std::function<void(std::string)> answer,
               std::chrono::steady_clock::time_point deadline);

  ServedKeyboard& owner_;
  OpenedKeyboard& keyboard_;
  ControlService service_;
  OpenedKeyboard::Schedule schedule_;
};

}  // namespace tarsel
