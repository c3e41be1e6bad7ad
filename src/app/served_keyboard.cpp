/*
 * Serves the keyboard to control clients through the app's main window: readiness and busyness
 * read the window's flows, whole and version reads go to the opened keyboard only when it is
 * ready, and changes are funnelled through ChangeFor. OnKeyboardEvent turns readiness into
 * observer calls only on change.
 */
#include "app/served_keyboard.h"

#include <memory>

#include "config/keymap_file.h"

namespace tarsel {

bool ServedKeyboard::KeyboardReady() const {
  // The window runs between the app's Open and Close only.
  return app_.window() != nullptr && app_.window()->flows().KeyboardRead();
}

bool ServedKeyboard::Busy() const {
  return app_.window() != nullptr && app_.window()->flows().KeyboardWorkUnderWay();
}

const Configuration& ServedKeyboard::Held() const {
  return app_.config();
}

std::string ServedKeyboard::Location() const {
  // An empty path means no ready keyboard, even when the device is attached but not yet read.
  return KeyboardReady() ? keyboard_.Link().DevicePath() : "";
}

WriteResult ServedKeyboard::Change(const std::function<void(DeviceStateBlock&)>& edit) {
  return ChangeFor(edit, nullptr, KeymapTiming::AtOnce);
}

WriteResult ServedKeyboard::ChangeInStream(const std::function<void(DeviceStateBlock&)>& edit) {
  return ChangeFor(edit, nullptr, KeymapTiming::WhenQuiet);
}

WriteResult ServedKeyboard::ChangeWithAssignments(
    const std::function<void(DeviceStateBlock&)>& edit, const ActionStore* store) {
  return ChangeFor(edit, store, KeymapTiming::AtOnce);
}

WriteResult ServedKeyboard::ChangeFor(const std::function<void(DeviceStateBlock&)>& edit,
                                      const ActionStore* store, KeymapTiming timing) {
  // Reset on every change call, so a keymap problem reported earlier does not linger.
  keymapProblem_.clear();
  if (!KeyboardReady()) {
    WriteResult none;
    none.status = WriteStatus::NoKeyboard;
    return none;
  }
  FileStatus file;
  WriteResult result = app_.window()->flows().ChangeForClient(edit, store, timing, file);
  // The keymap file's failure is kept apart from the device result: result may succeed while
  // keymapProblem_ names the file and its status.
  if (!file.ok()) {
    keymapProblem_ = KeymapFilePath(app_.window()->programFolder()).string() + " (" +
                     DescribeFileStatus(file) + ")";
  }
  return result;
}

ReadResult ServedKeyboard::ReadWhole(Configuration& config) {
  if (!KeyboardReady()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  return keyboard_.ReadConfiguration(config);
}

ReadResult ServedKeyboard::ReadVersion(std::array<uint8_t, 4>& firmwareVersion) {
  if (!KeyboardReady()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  return keyboard_.ReadVersion(firmwareVersion);
}

void ServedKeyboard::WatchReady(std::function<void(bool ready)> observer) {
  readyObserver_ = std::move(observer);
}

void ServedKeyboard::OnKeyboardEvent() {
  const bool ready = KeyboardReady();
  // Repeated events with unchanged readiness are swallowed; readyTold_ starting false means a
  // never-ready keyboard is never told.
  if (ready == readyTold_) return;
  readyTold_ = ready;
  if (readyObserver_) readyObserver_(ready);
}

}  // namespace tarsel
