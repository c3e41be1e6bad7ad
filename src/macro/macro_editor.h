// The macro manager's editing state, without a window: the working library, the macro list and
// the event list of the selected macro, recording from captured keys, capture insertion and the
// event-list commands. The window shows what this holds and turns its outcomes into messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/key_labels.h"
#include "macro/event_string.h"
#include "macro/macro_library.h"
#include "platform/clock.h"
#include "platform/key_source.h"

namespace tarsel {

// Recording stops taking presses once the next one would start at this byte.
inline constexpr std::size_t kRecordPressLimit = 144;
inline constexpr std::size_t kLoopTextDigits = 3;
inline constexpr uint16_t kMinEditedDelay = 2;

// Starts and stops the capture of key events for the editor's window.
class KeyCapture {
 public:
  virtual ~KeyCapture() = default;
  // True when key events will arrive.
  [[nodiscard]] virtual bool Install() = 0;
  virtual void Remove() = 0;
};

enum class RecordToggle : uint8_t {
  Started = 0,
  Stopped = 1,
  NoMacroSelected = 2,     // the user must pick a macro first
  CaptureUnavailable = 3,  // keys cannot be captured; nothing changed
};

enum class CaptureStart : uint8_t {
  Pending = 0,             // the next key pressed and released goes in
  NothingSelected = 1,     // no macro or no row; nothing happens
  CaptureUnavailable = 2,  // keys cannot be captured; nothing changed
  MacroFull = 3,           // no room for a key's press and release; nothing changed
};

enum class HookKeyOutcome : uint8_t {
  Ignored = 0,        // a repeat, a key the keyboard cannot store, or no recording or capture
  Recorded = 1,       // appended to the selected macro
  Inserted = 2,       // inserted by a capture that goes on until a key is released
  CaptureEnded = 3,   // the release that completes a capture; capture stopped
  RecordingFull = 4,  // the macro is full; recording stopped by itself
  CaptureFull = 5,    // no room for this press and its release; the capture ended with the
                      // releases of the keys it had inserted
};

enum class MouseButtonKey : uint8_t { Left = 0xF0, Right = 0xF1, Middle = 0xF2 };
enum class MouseAction : uint8_t { Down, Up, Click };

class MacroEditor {
 public:
  MacroEditor(const KeyLabels& labels, KeyCapture& capture, Clock& clock);

  // A fresh start from the master library: named records in order, the first one selected.
  void Open(const MacroLibrary& master);
  const MacroLibrary& Working() const { return working_; }
  // Macros of the master library that moved or were deleted since Open.
  MacroSlotMoves SlotMoves() const;

  // The macro list.
  const std::vector<std::u16string>& MacroRows() const { return macroRows_; }
  std::optional<std::size_t> SelectedMacro() const { return selectedMacro_; }
  // A selection change of the macro list: the macro's options and events are shown.
  void SelectMacro(std::optional<std::size_t> row);
  // A row renamed in place. An empty name would mark the record free in the middle of the
  // library, so the old name stays; returns the name the row keeps.
  std::u16string RenameMacro(std::size_t row, std::u16string_view name);
  // New: false when the library already holds the most macros the keyboard can play.
  bool NewMacro();
  // Delete after the user confirmed: false when no macro is selected.
  bool DeleteSelectedMacro();

  // Options.
  bool DelaysOn() const { return delaysOn_; }
  bool LoopsOn() const { return loopsOn_; }
  void ToggleDelays();
  void ToggleLoops();
  const std::u16string& LoopText() const { return loopText_; }
  // Typed or pasted text of the loop field: digits only, at most three. Stores the count in the
  // selected macro whatever the loop option is. Returns the text the field should show.
  const std::u16string& SetLoopText(std::u16string_view text);

  // The event list of the selected macro.
  const std::vector<EventRow>& EventRows() const { return eventRows_; }
  std::optional<std::size_t> SelectedEventRow() const { return selectedEventRow_; }
  void SelectEventRow(std::optional<std::size_t> row);
  const EventStrings& Strings() const { return strings_; }

  // Recording and capture.
  bool RecordButtonOn() const { return recordButtonOn_; }
  bool CaptureActive() const { return hookActive_; }
  bool CapturePending() const { return capturePending_; }
  RecordToggle ToggleRecording();
  // A captured key event (WM_HOOK_KEY). Events without their own time are timed on arrival.
  HookKeyOutcome OnHookKey(uint8_t keyCode, intptr_t lParam);
  // An in-place edit starts in one of the lists, or the window stops for another reason.
  void StopCapture();

  // Event-list commands on the selected row.
  CaptureStart InsertBefore();
  CaptureStart InsertAfter();
  EventEdit InsertMouse(MouseButtonKey button, MouseAction action);
  EventEdit InsertDelay();
  EventEdit DeleteEvent();
  // A delay row edited in place; the value is limited to 2..60000 here as well.
  EventEdit EditDelay(std::size_t row, uint32_t delay);

  // Stores the shown macro (name, loop count, delay option, events) in its record.
  void CommitCurrentMacro();
  // OK: capture ends, the loop count of the selected macro is taken from the field when the loop
  // option is on.
  void PrepareOk();

 private:
  void LoadMacroEvents(std::size_t record);
  void RebuildRows();
  uint16_t MeasureDelay(KeyEventTime now);
  HookKeyOutcome Record(uint8_t keyCode, const HookKeyEvent& event, KeyEventTime now);
  HookKeyOutcome Capture(uint8_t keyCode, const HookKeyEvent& event);
  // Ends a capture: the key let go goes up first, then every other key the capture pressed.
  HookKeyOutcome EndCapture(uint8_t releasedKey, HookKeyOutcome outcome);
  CaptureStart StartCapture(std::size_t row);
  void EndRecording();
  void ReleaseKeysStillDown();
  uint16_t LoopValue() const;
  // The field shows a count set by the program (which may exceed three digits) and stores it.
  void ShowLoopCount(uint16_t count);

  const KeyLabels& labels_;
  KeyCapture& capture_;
  Clock& clock_;

  MacroLibrary working_{};
  std::vector<std::u16string> macroRows_;
  // For each row, the record the macro had when the editor opened (none for new macros).
  std::vector<std::optional<std::size_t>> rowOrigins_;
  std::vector<std::optional<std::size_t>> openedOrigins_;
  std::optional<std::size_t> selectedMacro_;

  EventStrings strings_{};
  std::vector<EventRow> eventRows_;
  std::optional<std::size_t> selectedEventRow_;
  std::size_t appendPos_ = 0;
  std::u16string lastRowText_;
  KeyEventTime lastEventTime_ = 0;

  std::u16string loopText_;
  bool hookActive_ = false;
  bool recordButtonOn_ = false;
  bool delaysOn_ = false;
  bool loopsOn_ = false;
  bool capturePending_ = false;
  std::size_t captureRow_ = 0;
  std::vector<uint8_t> capturedDown_;  // keys pressed during the current capture, in order
  std::vector<uint8_t> recordedDown_;  // keys whose press was recorded and release not yet
};

}  // namespace tarsel
