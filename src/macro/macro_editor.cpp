/*
 * Edits a working copy of the macro library, packed so that list row i is record i. The selected
 * macro's device and display strings live in strings_, and CommitCurrentMacro copies them back
 * into the record along with the name, loop count and delay flag. Keys arrive through OnHookKey
 * from the installed key capture, and a pending Insert Before/After capture takes priority over a
 * running recording. rowOrigins_ and openedOrigins_ keep the master slot each row came from, which
 * SlotMoves turns into moves for the keys to follow.
 */
#include "macro/macro_editor.h"

#include <algorithm>

namespace tarsel {
namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

std::u16string Decimal(unsigned value) {
  const std::string text = std::to_string(value);
  return {text.begin(), text.end()};
}

}  // namespace

MacroEditor::MacroEditor(const KeyLabels& labels, KeyCapture& capture, Clock& clock)
    : labels_(labels), capture_(capture), clock_(clock) {}

void MacroEditor::Open(const MacroLibrary& master) {
  // Any capture left over from earlier is removed before the state is rebuilt.
  StopCapture();
  recordButtonOn_ = delaysOn_ = loopsOn_ = false;
  lastRowText_.clear();
  // Named records are kept in order and packed from record 0, so row i is record i.
  working_ = MacroLibrary{};
  macroRows_.clear();
  rowOrigins_.clear();
  for (std::size_t r = 0; r < kMacroRecordCount; ++r) {
    if (!master.records[r].IsNamed()) continue;
    working_.records[macroRows_.size()] = master.records[r];
    macroRows_.push_back(master.records[r].Name());
    rowOrigins_.push_back(r);
  }
  // The origins at opening are kept apart so that SlotMoves can tell deleted macros from kept
  // ones.
  openedOrigins_ = rowOrigins_;
  selectedMacro_.reset();
  strings_ = {};
  eventRows_.clear();
  selectedEventRow_.reset();
  appendPos_ = 0;
  loopText_.clear();
  if (macroRows_.empty()) return;
  selectedMacro_ = 0;
  const MacroRecord& first = working_.records[0];
  loopsOn_ = first.LoopCount() > 1;
  ShowLoopCount(first.LoopCount());
  // Bit 0 of the record's flags is the delays switch.
  delaysOn_ = first.flags & 1;
  LoadMacroEvents(0);
}

// Each slot that held a named macro at opening is marked held. A row still present sets its
// origin's target to its current row, and a deleted macro's slot keeps no target. Example: slots
// 0, 3 and 5 open as rows 0-2; deleting row 1 gives slot 0 to 0, slot 5 to 1, and slot 3 held with
// no target. New macros have no origin and move nothing.
MacroSlotMoves MacroEditor::SlotMoves() const {
  MacroSlotMoves moves{};
  for (const std::optional<std::size_t>& origin : openedOrigins_) {
    if (origin && *origin < kMacroSlotCount) moves[*origin].held = true;
  }
  for (std::size_t row = 0; row < rowOrigins_.size() && row < kMacroSlotCount; ++row) {
    if (rowOrigins_[row] && *rowOrigins_[row] < kMacroSlotCount) {
      moves[*rowOrigins_[row]].to = uint8_t(row);
    }
  }
  return moves;
}

void MacroEditor::SelectMacro(std::optional<std::size_t> row) {
  // An out-of-range row clears the selection and leaves the event list as it was.
  if (row && *row >= macroRows_.size()) row.reset();
  selectedMacro_ = row;
  if (!row) return;
  eventRows_.clear();
  const MacroRecord& record = working_.records[*row];
  delaysOn_ = record.flags & 1;
  const uint16_t loops = record.LoopCount();
  loopsOn_ = loops > 1;
  // The field's change stores what it shows, so a count of 0 becomes 1 here.
  ShowLoopCount(loops == 0 ? 1 : loops);
  LoadMacroEvents(*row);
}

std::u16string MacroEditor::RenameMacro(std::size_t row, std::u16string_view name) {
  if (row >= macroRows_.size()) return {};
  // An empty name leaves the row unchanged; the return value is what the row shows.
  if (!name.empty()) {
    // What the record can hold is what the row shows.
    MacroRecord probe{};
    // A blank record serves as a probe, so the row text is exactly what SetName keeps and Name
    // returns.
    probe.SetName(name);
    macroRows_[row] = probe.Name();
    working_.records[row].SetName(macroRows_[row]);
  }
  return macroRows_[row];
}

bool MacroEditor::NewMacro() {
  // false means nothing was added.
  if (macroRows_.size() >= kMaxNamedMacros) return false;
  const std::u16string name = NewMacroName(macroRows_);
  const std::size_t index = macroRows_.size();
  macroRows_.push_back(name);
  rowOrigins_.push_back(std::nullopt);
  selectedMacro_ = index;
  // Records from the new one's place on move up one; the last record is dropped.
  auto& records = working_.records;
  // The new macro goes right after the last named record, so only unnamed records shift.
  if (index + 1 < kMacroRecordCount) {
    std::copy_backward(records.begin() + index, records.end() - 1, records.end());
  }
  records[index] = MacroRecord{};
  eventRows_.clear();
  selectedEventRow_.reset();
  strings_ = {};
  appendPos_ = 0;
  lastRowText_.clear();
  recordButtonOn_ = false;
  delaysOn_ = false;
  records[index].SetName(name);
  // The name is set after the shift, and ShowLoopCount(1) writes a count of 1 into the
  // now-selected new record.
  ShowLoopCount(1);
  StopCapture();
  loopsOn_ = false;
  return true;
}

bool MacroEditor::DeleteSelectedMacro() {
  if (!selectedMacro_) return false;
  const std::size_t s = *selectedMacro_;
  const std::size_t count = macroRows_.size();
  macroRows_.erase(macroRows_.begin() + std::ptrdiff_t(s));
  rowOrigins_.erase(rowOrigins_.begin() + std::ptrdiff_t(s));
  eventRows_.clear();
  selectedEventRow_.reset();
  // Later records move down one; the last named one is then free.
  auto& records = working_.records;
  // Example: with 4 named macros, deleting row 1 moves records 2-3 to 1-2, and record 3 is cleared
  // next.
  std::copy(records.begin() + std::ptrdiff_t(s) + 1, records.end(),
            records.begin() + std::ptrdiff_t(s));
  records[count - 1] = MacroRecord{};
  records.back() = MacroRecord{};
  strings_ = {};
  appendPos_ = 0;
  selectedMacro_.reset();
  // The row that took the deleted one's place is selected, or the new last row when the last was
  // deleted; SelectMacro reloads its events.
  if (!macroRows_.empty()) SelectMacro(std::min(s, macroRows_.size() - 1));
  StopCapture();
  recordButtonOn_ = false;
  return true;
}

void MacroEditor::ToggleDelays() {
  delaysOn_ = !delaysOn_;
}

void MacroEditor::ToggleLoops() {
  loopsOn_ = !loopsOn_;
  // Turning loops off also writes a count of 1 to the selected record.
  if (!loopsOn_) ShowLoopCount(1);
}

void MacroEditor::ShowLoopCount(uint16_t count) {
  loopText_ = Decimal(count);
  // The count is written into the selected record as well as shown.
  if (selectedMacro_) working_.records[*selectedMacro_].SetLoopCount(count);
}

const std::u16string& MacroEditor::SetLoopText(std::u16string_view text) {
  std::u16string digits;
  for (char16_t c : text) {
    // Non-digits are dropped, and digits beyond kLoopTextDigits are ignored; the cleaned text is
    // returned for display.
    if (IsDigit(c) && digits.size() < kLoopTextDigits) digits.push_back(c);
  }
  loopText_ = std::move(digits);
  if (selectedMacro_) working_.records[*selectedMacro_].SetLoopCount(LoopValue());
  return loopText_;
}

uint16_t MacroEditor::LoopValue() const {
  unsigned value = 0;
  // The value is clamped at every step, so a large number stops at 65535. Empty text gives 0.
  for (char16_t c : loopText_) value = std::min(value * 10 + unsigned(c - u'0'), 0xFFFFu);
  return uint16_t(value);
}

void MacroEditor::SelectEventRow(std::optional<std::size_t> row) {
  if (row && *row >= eventRows_.size()) row.reset();
  selectedEventRow_ = row;
}

void MacroEditor::LoadMacroEvents(std::size_t record) {
  strings_.device = working_.records[record].deviceEvents;
  strings_.display = working_.records[record].displayEvents;
  // appendPos_ points past the last whole event, where recording appends.
  appendPos_ = EventStringLength(strings_.display);
  selectedEventRow_.reset();
  RebuildRows();
}

void MacroEditor::RebuildRows() {
  eventRows_ = BuildEventRows(strings_, labels_);
  // A selection past the shortened list moves to its last row, or clears when the list is empty.
  if (selectedEventRow_ && *selectedEventRow_ >= eventRows_.size()) {
    selectedEventRow_ = eventRows_.empty() ? std::nullopt : std::optional(eventRows_.size() - 1);
  }
}

RecordToggle MacroEditor::ToggleRecording() {
  if (recordButtonOn_) {
    // Still recording while the capture ends: a release the key source held back arrives then.
    StopCapture();
    // Held keys get their releases before recordButtonOn_ is cleared and the macro is committed.
    ReleaseKeysStillDown();
    recordButtonOn_ = false;
    CommitCurrentMacro();
    return RecordToggle::Stopped;
  }
  if (!selectedMacro_) return RecordToggle::NoMacroSelected;
  if (!hookActive_) {
    // Without captured keys a recording would only erase the macro.
    if (!capture_.Install()) return RecordToggle::CaptureUnavailable;
    hookActive_ = true;
  }
  recordButtonOn_ = true;
  capturePending_ = false;
  recordedDown_.clear();
  // A new recording replaces the macro's events in both strings_ and the record.
  strings_ = {};
  appendPos_ = 0;
  lastRowText_.clear();
  eventRows_.clear();
  selectedEventRow_.reset();
  MacroRecord& record = working_.records[*selectedMacro_];
  record.deviceEvents.fill(0);
  record.displayEvents.fill(0);
  return RecordToggle::Started;
}

HookKeyOutcome MacroEditor::OnHookKey(uint8_t keyCode, intptr_t lParam) {
  const HookKeyEvent event = ParseHookKeyParam(lParam);
  // The hook's own time is preferred, and the clock is used when the event carries none.
  const KeyEventTime now = event.time.value_or(KeyEventTimeOf(clock_.Now()));
  HookKeyOutcome outcome = HookKeyOutcome::Ignored;
  if (capturePending_) {
    outcome = Capture(keyCode, event);
  } else if (hookActive_ && recordButtonOn_) {
    outcome = Record(keyCode, event, now);
  }
  // The macro is committed after every key, whatever the outcome, so the working record matches
  // strings_.
  CommitCurrentMacro();
  return outcome;
}

uint16_t MacroEditor::MeasureDelay(KeyEventTime now) {
  // The delay is the time since the last timed event, capped at kMaxDelay, and the baseline then
  // moves to now.
  const uint32_t elapsed = KeyEventTimeBetween(lastEventTime_, now);
  lastEventTime_ = now;
  return uint16_t(std::min<uint32_t>(elapsed, kMaxDelay));
}

HookKeyOutcome MacroEditor::Record(uint8_t keyCode, const HookKeyEvent& event, KeyEventTime now) {
  // A key without a usage would end the keyboard's string early; a held key's repeats are one
  // press.
  if (labels_.UsageOf(keyCode) == 0 || keyCode == 0) return HookKeyOutcome::Ignored;
  if (event.repeat && !event.release) return HookKeyOutcome::Ignored;
  // A second press of a key still held is the window system repeating it, however it was told.
  const auto down = std::find(recordedDown_.begin(), recordedDown_.end(), keyCode);
  if (!event.release && down != recordedDown_.end()) return HookKeyOutcome::Ignored;
  // Releasing a recorded key frees it; a release of a key never recorded as pressed still goes on.
  if (event.release && down != recordedDown_.end()) recordedDown_.erase(down);
  std::u16string text(labels_.LabelOf(keyCode));
  text += event.release ? u" up" : u" dn";
  uint16_t delay = 0;
  // A release always measures a delay. The first press of a recording only sets the baseline, and
  // later presses measure unless they repeat the last row.
  if (event.release) {
    delay = MeasureDelay(now);
  } else if (eventRows_.empty()) {
    lastEventTime_ = now;
  } else if (text != lastRowText_) {
    delay = MeasureDelay(now);
  }
  // An event with the same key and direction as the last row is dropped, so two identical rows
  // never follow each other.
  if (text == lastRowText_) return HookKeyOutcome::Ignored;
  // Presses stop once appendPos_ reaches kRecordPressLimit, while releases are still written past
  // it.
  if (!event.release && appendPos_ >= kRecordPressLimit) {
    EndRecording();
    return HookKeyOutcome::RecordingFull;
  }
  // With delays off, or on the first row, the event waits 1 ms and gets no delay row.
  const bool timed = delaysOn_ && !eventRows_.empty();
  const EventWrite write =
      WriteEventAt(strings_, appendPos_, labels_, keyCode, event.release, timed ? delay : 1);
  // A write refused for lack of room ends the recording, and the held keys still get their
  // releases tried.
  if (write.result != EventEdit::Done) {
    EndRecording();
    return HookKeyOutcome::RecordingFull;
  }
  appendPos_ = write.next;
  if (!event.release) recordedDown_.push_back(keyCode);
  lastRowText_ = std::move(text);
  RebuildRows();
  // The newest row is selected.
  selectedEventRow_ = eventRows_.size() - 1;
  return HookKeyOutcome::Recorded;
}

void MacroEditor::EndRecording() {
  StopCapture();
  ReleaseKeysStillDown();
  recordButtonOn_ = false;
}

void MacroEditor::ReleaseKeysStillDown() {
  // A key held when the recording ends is released there: the macro never leaves a key down.
  std::vector<uint8_t> down;
  down.swap(recordedDown_);
  const KeyEventTime now = KeyEventTimeOf(clock_.Now());
  // recordedDown_ is emptied first because each Record call erases its key from it, so the loop
  // walks a local vector.
  for (uint8_t key : down) static_cast<void>(Record(key, HookKeyEvent{true, false, now}, now));
}

HookKeyOutcome MacroEditor::Capture(uint8_t keyCode, const HookKeyEvent& event) {
  const bool storable = keyCode != 0 && labels_.UsageOf(keyCode) != 0;
  const bool held =
      std::find(capturedDown_.begin(), capturedDown_.end(), keyCode) != capturedDown_.end();
  // Any release ends the capture, even of a key pressed before the capture started.
  if (event.release) return EndCapture(keyCode, HookKeyOutcome::CaptureEnded);
  // Repeats of a held key would push the macro's own events off its end.
  if (!storable || event.repeat || held) return HookKeyOutcome::Ignored;
  // This press goes in only with room for it and for the release of every key the capture
  // pressed, this one included: no key may stay pressed when the macro ends.
  if (EventStringRoom(strings_) < kShortEventSize * (capturedDown_.size() + 2)) {
    return EndCapture(0, HookKeyOutcome::CaptureFull);
  }
  // Each press goes at captureRow_ and the row then advances, so keys held together land in press
  // order.
  if (InsertEventAtRow(strings_, captureRow_, labels_, keyCode, false) != EventEdit::Done) {
    return HookKeyOutcome::Ignored;
  }
  capturedDown_.push_back(keyCode);
  ++captureRow_;
  RebuildRows();
  return HookKeyOutcome::Inserted;
}

HookKeyOutcome MacroEditor::EndCapture(uint8_t releasedKey, HookKeyOutcome outcome) {
  std::vector<uint8_t> down = std::move(capturedDown_);
  // The first release ends the capture, and with it a recording that was running.
  StopCapture();
  recordButtonOn_ = false;
  const auto first = std::find(down.begin(), down.end(), releasedKey);
  // The key whose release ended the capture moves to the front so that its release comes first.
  // With A, B and C down and B released, the order is B, A, C.
  if (first != down.end()) std::rotate(down.begin(), first, first + 1);
  for (uint8_t key : down) {
    // A release that cannot be inserted does not advance the row.
    if (InsertEventAtRow(strings_, captureRow_, labels_, key, true) == EventEdit::Done) {
      ++captureRow_;
    }
  }
  RebuildRows();
  return outcome;
}

void MacroEditor::StopCapture() {
  // The capture is removed only if it was installed; the flags are cleared either way.
  if (hookActive_) capture_.Remove();
  hookActive_ = false;
  capturePending_ = false;
  capturedDown_.clear();
}

CaptureStart MacroEditor::StartCapture(std::size_t row) {
  // Room is needed for at least one press and its release.
  if (EventStringRoom(strings_) < 2 * kShortEventSize) return CaptureStart::MacroFull;
  if (!hookActive_) {
    if (!capture_.Install()) return CaptureStart::CaptureUnavailable;
    hookActive_ = true;
  }
  captureRow_ = row;
  capturePending_ = true;
  capturedDown_.clear();
  return CaptureStart::Pending;
}

CaptureStart MacroEditor::InsertBefore() {
  if (!selectedMacro_ || !selectedEventRow_) return CaptureStart::NothingSelected;
  const std::optional<std::size_t> row = InsertBeforeRow(eventRows_, *selectedEventRow_);
  if (!row) return CaptureStart::NothingSelected;
  return StartCapture(*row);
}

CaptureStart MacroEditor::InsertAfter() {
  if (!selectedMacro_ || !selectedEventRow_) return CaptureStart::NothingSelected;
  const std::optional<std::size_t> row = InsertAfterRow(eventRows_, *selectedEventRow_);
  if (!row) return CaptureStart::NothingSelected;
  return StartCapture(*row);
}

EventEdit MacroEditor::InsertMouse(MouseButtonKey button, MouseAction action) {
  if (!selectedMacro_ || !selectedEventRow_ || *selectedEventRow_ >= eventRows_.size()) {
    return EventEdit::NoEvent;
  }
  const std::size_t s = *selectedEventRow_;
  // b is the row after the selected event, which also skips the key row when a delay row is
  // selected.
  const std::size_t b = eventRows_[s].isDelay ? s + 2 : s + 1;
  // The mouse button's value is used directly as the key code.
  const uint8_t key = uint8_t(button);
  // A click goes in whole or not at all.
  if (action == MouseAction::Click && EventStringRoom(strings_) < 2 * kShortEventSize) {
    return EventEdit::NoRoom;
  }
  EventEdit result = EventEdit::Done;
  if (action == MouseAction::Down || action == MouseAction::Click) {
    result = InsertEventAtRow(strings_, b, labels_, key, false);
  }
  if (action == MouseAction::Up) result = InsertEventAtRow(strings_, b, labels_, key, true);
  if (action == MouseAction::Click && result == EventEdit::Done) {
    // The press went in at b with 1 ms and takes one row, so the release goes at b+1.
    result = InsertEventAtRow(strings_, b + 1, labels_, key, true);
  }
  capturePending_ = false;
  CommitCurrentMacro();
  RebuildRows();
  return result;
}

EventEdit MacroEditor::InsertDelay() {
  if (!selectedMacro_ || !selectedEventRow_) return EventEdit::NoEvent;
  const EventEdit result = InsertDelayAfterRow(strings_, *selectedEventRow_);
  // These two results leave the strings unchanged, so there is no commit or rebuild.
  if (result == EventEdit::OnDelayRow || result == EventEdit::NoEvent) return result;
  capturePending_ = false;
  CommitCurrentMacro();
  RebuildRows();
  return result;
}

EventEdit MacroEditor::DeleteEvent() {
  if (!selectedMacro_ || !selectedEventRow_) return EventEdit::NoEvent;
  const EventEdit result = DeleteRow(strings_, *selectedEventRow_);
  capturePending_ = false;
  CommitCurrentMacro();
  RebuildRows();
  return result;
}

EventEdit MacroEditor::EditDelay(std::size_t row, uint32_t delay) {
  // Delays out of range are clamped to kMinEditedDelay..kMaxDelay rather than refused.
  const uint16_t value = uint16_t(std::clamp<uint32_t>(delay, kMinEditedDelay, kMaxDelay));
  const EventEdit result = EditDelayRow(strings_, row, value);
  capturePending_ = false;
  CommitCurrentMacro();
  RebuildRows();
  return result;
}

void MacroEditor::CommitCurrentMacro() {
  if (!selectedMacro_) return;
  MacroRecord& record = working_.records[*selectedMacro_];
  // An empty row name leaves the record's stored name as it is.
  if (!macroRows_[*selectedMacro_].empty()) record.SetName(macroRows_[*selectedMacro_]);
  // With loops off, the record always gets a count of 1.
  record.SetLoopCount(loopsOn_ ? LoopValue() : 1);
  record.flags = delaysOn_ ? 1 : 0;
  record.deviceEvents = strings_.device;
  record.displayEvents = strings_.display;
}

void MacroEditor::PrepareOk() {
  // OK during a recording ends it as Stop Recording does, releases included.
  if (recordButtonOn_) static_cast<void>(ToggleRecording());
  StopCapture();
  recordButtonOn_ = false;
  // With loops on, the count from the field is written once more, after any stop-recording commit.
  if (loopsOn_ && selectedMacro_) working_.records[*selectedMacro_].SetLoopCount(LoopValue());
}

}  // namespace tarsel
