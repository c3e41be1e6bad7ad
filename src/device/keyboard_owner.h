// The running program's keyboard as its clients (tarselctl over the control socket, RGB programs
// over the SDK server) may use it. The program is the keyboard's one owner: every request runs on
// the UI thread, one at a time and whole, in the same order as the window's own Save, a focus
// switch and the re-read after a replug.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "config/action_store.h"
#include "config/configuration.h"
#include "device/keyboard_session.h"
#include "device/whole_device_sequences.h"

namespace tarsel {

class KeyboardOwner {
 public:
  virtual ~KeyboardOwner() = default;

  // A keyboard is open and its configuration read.
  virtual bool KeyboardReady() const = 0;
  // The UI thread is inside a flow that talks to the keyboard (a Save, a client's change), which
  // runs the event loop for a moment to show the wait cursor: a change started from there would
  // run inside that flow, and a stream of them ever deeper. Whoever serves a client waits its
  // turn (tries again a moment later) while this holds.
  virtual bool Busy() const = 0;
  // What the keyboard holds: its block as last confirmed, and its firmware version.
  virtual const Configuration& Held() const = 0;
  // Where the keyboard's command interface is (a hidraw path, or the simulator's socket); empty
  // when there is none.
  virtual std::string Location() const = 0;

  // Applies edit to a copy of what the keyboard holds and writes what differs as the window's
  // Save would, each write confirmed; the window and keymap.bin then follow what was confirmed,
  // keeping the user's unsaved edits. Blocks the UI thread for the write. NoKeyboard when none
  // is ready.
  [[nodiscard]] virtual WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) = 0;
  // As Change, for one change of a stream that comes several times a second (an RGB program's
  // frames): the window follows each, but keymap.bin only once the stream has rested, and at the
  // program's end, instead of being rewritten whole for every change.
  [[nodiscard]] virtual WriteResult ChangeInStream(
      const std::function<void(DeviceStateBlock&)>& edit) = 0;
  // As Change, and the key assignments become store (an applied configuration's); when store is
  // null they stay.
  [[nodiscard]] virtual WriteResult ChangeWithAssignments(
      const std::function<void(DeviceStateBlock&)>& edit, const ActionStore* store) = 0;
  // Why keymap.bin did not take the last change (the file system's words); empty when it did.
  virtual std::string KeymapProblem() const = 0;

  // Reads the whole keyboard afresh into config (block and firmware version); all or nothing.
  virtual ReadResult ReadWhole(Configuration& config) = 0;
  virtual ReadResult ReadVersion(std::array<uint8_t, 4>& firmwareVersion) = 0;

  // observer is called on the UI thread whenever KeyboardReady() changes. One observer: a later
  // call replaces it, an empty one ends the watch.
  virtual void WatchReady(std::function<void(bool ready)> observer) = 0;
};

}  // namespace tarsel
