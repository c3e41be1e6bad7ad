// The running program's keyboard as its clients (tarselctl over the local socket, RGB programs
// over the SDK server) may use it.
#pragma once

#include <functional>
#include <string>

#include "config/configuration.h"
#include "device/whole_device_sequences.h"

namespace tarsel {

// The running program's keyboard as its clients may use it: one request at a time, on the UI
// thread.
class KeyboardOwner {
 public:
  virtual ~KeyboardOwner() = default;
  // A keyboard is open and its configuration read.
  virtual bool KeyboardReady() const = 0;
  // What the keyboard holds: its block as last confirmed, and its firmware version.
  virtual const Configuration& Held() const = 0;
  // Where the keyboard's command interface is (a hidraw path, or the simulator's socket); empty
  // when none.
  virtual std::string Location() const = 0;
  // Applies edit to a copy of what the keyboard holds and writes what differs as the window's Save
  // would, each write confirmed; the window and keymap.bin then follow what was confirmed, keeping
  // the user's unsaved edits. Blocks the UI thread for the write. NoKeyboard when none is ready.
  [[nodiscard]] virtual WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) = 0;
  // observer is called on the UI thread whenever KeyboardReady() changes.
  virtual void WatchReady(std::function<void(bool ready)> observer) = 0;
};

}  // namespace tarsel
