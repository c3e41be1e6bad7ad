/*
 * Answers a client's keyboard calls against the app's main window: readiness and busyness come
 * from the window's flows, reads go straight to the opened keyboard once it is ready, and every
 * change goes through ChangeFor into the flows. The three change calls differ only in the
 * assignments store and the keymap timing they pass. With no window open, each call reports no
 * keyboard, an empty location or not busy.
 */
#include "app/program_keyboard_owner.h"

#include <memory>

#include "config/keymap_file.h"

namespace tarsel {

bool ProgramKeyboardOwner::KeyboardReady() const {
  // The window runs between the app's Open and Close only.
  return app_.window() != nullptr && app_.window()->flows().KeyboardRead();
}

bool ProgramKeyboardOwner::Busy() const {
  return app_.window() != nullptr && app_.window()->flows().KeyboardWorkUnderWay();
}

const Configuration& ProgramKeyboardOwner::Held() const {
  return app_.config();
}

std::string ProgramKeyboardOwner::Location() const {
  return KeyboardReady() ? keyboard_.Link().DevicePath() : "";
}

WriteResult ProgramKeyboardOwner::Change(const std::function<void(DeviceStateBlock&)>& edit) {
  return ChangeFor(edit, nullptr, KeymapTiming::AtOnce);
}

WriteResult ProgramKeyboardOwner::ChangeInStream(
    const std::function<void(DeviceStateBlock&)>& edit) {
  return ChangeFor(edit, nullptr, KeymapTiming::WhenQuiet);
}

WriteResult ProgramKeyboardOwner::ChangeWithAssignments(
    const std::function<void(DeviceStateBlock&)>& edit, const ActionStore* store) {
  return ChangeFor(edit, store, KeymapTiming::AtOnce);
}

WriteResult ProgramKeyboardOwner::ChangeFor(const std::function<void(DeviceStateBlock&)>& edit,
                                            const ActionStore* store, KeymapTiming timing) {
  // Cleared first, so KeymapProblem describes only the latest change and stays empty when the
  // keyboard is not ready.
  keymapProblem_.clear();
  if (!KeyboardReady()) {
    WriteResult none;
    none.status = WriteStatus::NoKeyboard;
    return none;
  }
  FileStatus file;
  WriteResult result = app_.window()->flows().ChangeForClient(edit, store, timing, file);
  // A failed keymap file write does not change result, which keeps the device write's outcome; the
  // problem reads as the file's path followed by its status in parentheses, such as "... (cannot
  // write: ...)".
  if (!file.ok()) {
    keymapProblem_ = KeymapFilePath(app_.window()->programFolder()).string() + " (" +
                     DescribeFileStatus(file) + ")";
  }
  return result;
}

ReadResult ProgramKeyboardOwner::ReadWhole(Configuration& config) {
  if (!KeyboardReady()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  return keyboard_.ReadConfiguration(config);
}

ReadResult ProgramKeyboardOwner::ReadVersion(std::array<uint8_t, 4>& firmwareVersion) {
  if (!KeyboardReady()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  return keyboard_.ReadVersion(firmwareVersion);
}

void ProgramKeyboardOwner::WatchReady(std::function<void(bool ready)> observer) {
  readyObserver_ = std::move(observer);
}

void ProgramKeyboardOwner::OnKeyboardEvent() {
  const bool ready = KeyboardReady();
  // readyTold_ starts false, so the observer hears nothing until the keyboard first becomes ready,
  // and then only on each flip.
  if (ready == readyTold_) return;
  readyTold_ = ready;
  if (readyObserver_) readyObserver_(ready);
}

}  // namespace tarsel
