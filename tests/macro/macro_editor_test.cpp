// The macro editor without a window: recording from time-stamped key events, capture insertion,
// the event-list commands, the macro list and the loop field.
#include "macro/macro_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/fake_key_capture.h"
#include "support/virtual_clock.h"

namespace tarsel {
namespace {

using testing::FakeKeyCapture;
using testing::VirtualClock;

// Key labels end in a space, so the row of a press of A reads "A  dn".
constexpr uint8_t kA = 0x41;
constexpr uint8_t kB = 0x42;

// Each test drives one editor wired to a fake key capture and a virtual clock. Open starts editing
// a library, and Working() returns the records being edited.
class MacroEditorTest : public ::testing::Test {
 protected:
  // A library with the named macros, each with loop count 1 and no events.
  static MacroLibrary Library(std::initializer_list<std::u16string> names) {
    MacroLibrary library{};
    // Names fill records from 0 in the given order.
    std::size_t r = 0;
    for (const std::u16string& name : names) {
      library.records[r].SetName(name);
      library.records[r].SetLoopCount(1);
      ++r;
    }
    return library;
  }

  // A key event that happened at the given millisecond.
  HookKeyOutcome Key(uint8_t key, bool release, KeyEventTime at, bool repeat = false) {
    // The event's own time travels in the hook parameter, so delays come from at and not from the
    // virtual clock.
    return editor_.OnHookKey(key, HookKeyParam({release, repeat, at}));
  }

  std::vector<uint8_t> Used(const EventString& events) const {
    return {events.begin(), events.begin() + EventStringLength(events)};
  }

  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> texts;
    for (const EventRow& row : editor_.EventRows()) texts.push_back(row.text);
    return texts;
  }

  // Loads one macro named M with the given display bytes and a device copy whose key bytes are the
  // usages.
  void OpenWithEvents(std::initializer_list<uint8_t> display) {
    MacroLibrary library = Library({u"M"});
    std::copy(display.begin(), display.end(), library.records[0].displayEvents.begin());
    library.records[0].deviceEvents = library.records[0].displayEvents;
    for (const MacroEvent& event : DecodeEvents(library.records[0].displayEvents)) {
      library.records[0].deviceEvents[event.position + 1] = labels_.UsageOf(event.key);
    }
    editor_.Open(library);
  }

  // A macro whose events leave only room bytes free: taps of A, 1 ms apart.
  void OpenLeavingRoom(std::size_t room) {
    MacroLibrary library = Library({u"M"});
    MacroRecord& record = library.records[0];
    // Writes alternating presses and releases of A at 1 ms, two bytes each, until fewer than room
    // + 2 bytes are left. With an even room, exactly room bytes stay free.
    for (std::size_t at = 0; at + 2 <= kEventStringSize - room; at += 2) {
      const bool release = (at / 2) % 2 == 1;
      record.displayEvents[at] = release ? 0x81 : 0x01;
      record.displayEvents[at + 1] = kA;
      record.deviceEvents[at] = record.displayEvents[at];
      record.deviceEvents[at + 1] = labels_.UsageOf(kA);
    }
    editor_.Open(library);
  }
  // The number of free bytes after the walk's end in record 0's display string.
  std::size_t Room() const {
    return kEventStringSize - EventStringLength(editor_.Working().records[0].displayEvents);
  }

  // Records press and release pairs of A with 10 ms between all events.
  void RecordPairs(int pairs, KeyEventTime& t) {
    // t advances 10 ms before each event, so every delay after the first is 10 ms and each event
    // stays two bytes.
    for (int i = 0; i < pairs; ++i) {
      Key(kA, false, t += 10);
      Key(kA, true, t += 10);
    }
  }

  const KeyLabels labels_ = KeyLabels::BuildKeyLabels();
  FakeKeyCapture capture_;
  VirtualClock clock_;
  MacroEditor editor_{labels_, capture_, clock_};
};

TEST_F(MacroEditorTest, DelaysComeFromTheEventsOwnTimesNotFromWhenTheyWereHandled) {
  editor_.Open(Library({u"Macro_001"}));
  // Recorded delays are off after Open, and this turns them on.
  editor_.ToggleDelays();
  ASSERT_EQ(editor_.ToggleRecording(), RecordToggle::Started);
  EXPECT_TRUE(capture_.installed);
  EXPECT_EQ(Key(kA, false, 1000), HookKeyOutcome::Recorded);
  clock_.Advance(std::chrono::seconds(3));  // the UI thread was busy; the events waited
  EXPECT_EQ(Key(kA, false, 1040, true), HookKeyOutcome::Ignored);  // auto-repeat
  EXPECT_EQ(Key(kA, false, 1080), HookKeyOutcome::Ignored);        // same row again
  // The release is 150 ms after the press at 1000, so it needs the long form. The ignored events
  // at 1040 and 1080 do not move the time base.
  EXPECT_EQ(Key(kA, true, 1150), HookKeyOutcome::Recorded);

  const MacroRecord& record = editor_.Working().records[0];
  EXPECT_EQ(Used(record.deviceEvents), (std::vector<uint8_t>{0x01, 0x04, 0xFF, 0x04, 0x00, 0x96}));
  EXPECT_EQ(Used(record.displayEvents), (std::vector<uint8_t>{0x01, 0x41, 0xFF, 0x41, 0x00, 0x96}));
  EXPECT_EQ(record.flags, 1);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"150 ms", u"A  up"}));
  // After recording, the last row is the selected one.
  EXPECT_EQ(editor_.SelectedEventRow(), 2u);
}

TEST_F(MacroEditorTest, RecordedDelaysByCase) {
  struct Case {
    const char* what;
    bool delaysOn;
    bool firstIsRelease;
    KeyEventTime gap;
    std::vector<uint8_t> display;
  };
  const std::vector<Case> cases = {
      {"delay option off: 1 ms each", false, false, 300, {0x01, 0x41, 0x01, 0x42}},
      {"same millisecond: 0 ms, no row", true, false, 0, {0x01, 0x41, 0x00, 0x42}},
      {"first event is a release: 1 ms", true, true, 20, {0x81, 0x41, 0x14, 0x42}},
      {"126 ms stays short", true, false, 126, {0x01, 0x41, 0x7E, 0x42}},
      {"two minutes is 60000 ms", true, false, 120000, {0x01, 0x41, 0x7F, 0x42, 0xEA, 0x60}},
      // Times wrap around; a difference across the wrap is still the real one.
      {"across the time wrap", true, false, 200, {0x01, 0x41, 0x7F, 0x42, 0x00, 0xC8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor_.Open(Library({u"M"}));
    if (c.delaysOn) editor_.ToggleDelays();
    ASSERT_EQ(editor_.ToggleRecording(), RecordToggle::Started);
    // Only the wrap case starts 50 ms below kKeyEventTimeMask, so its second time wraps round to a
    // small value while the delay must still come out as 200.
    const KeyEventTime start = c.gap == 200 ? kKeyEventTimeMask - 50 : 5000;
    Key(kA, c.firstIsRelease, start);
    // Masking keeps the second time inside the range that event times use.
    Key(kB, false, (start + c.gap) & kKeyEventTimeMask);
    EXPECT_EQ(Used(editor_.Working().records[0].displayEvents), c.display);
    // Recording stops so the next Open starts clean; the expected bytes were checked before this
    // call.
    editor_.ToggleRecording();
  }
}

// A key still held when the recording ends is released there: played back, the macro never
// leaves a key pressed.
TEST_F(MacroEditorTest, KeysStillDownWhenTheRecordingEndsAreReleased) {
  struct Case {
    const char* what;
    void (*end)(MacroEditor&);
  };
  const std::vector<Case> cases = {
      {"Stop Recording", [](MacroEditor& e) { static_cast<void>(e.ToggleRecording()); }},
      {"OK while recording", [](MacroEditor& e) { e.PrepareOk(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    editor_.Open(Library({u"M"}));
    ASSERT_EQ(editor_.ToggleRecording(), RecordToggle::Started);
    // Both keys stay down. With delays off, each event is at 1 ms.
    Key(kA, false, 1000);
    Key(kB, false, 1100);
    c.end(editor_);
    EXPECT_FALSE(editor_.RecordButtonOn());
    EXPECT_FALSE(capture_.installed);
    // Releases of A and B are appended at 1 ms, in the order the keys went down.
    EXPECT_EQ(Used(editor_.Working().records[0].displayEvents),
              (std::vector<uint8_t>{0x01, 0x41, 0x01, 0x42, 0x81, 0x41, 0x81, 0x42}));
  }
}

TEST_F(MacroEditorTest, EventsWithoutTheirOwnTimeAreTimedOnArrival) {
  editor_.Open(Library({u"M"}));
  editor_.ToggleDelays();
  editor_.ToggleRecording();
  // A bare parameter of 0 carries no time, so the editor stamps the event from the virtual clock
  // when it arrives.
  editor_.OnHookKey(kA, 0);
  // 40.9 ms on the clock becomes a 40 ms delay because the fraction is dropped.
  clock_.Advance(std::chrono::microseconds(40900));
  editor_.OnHookKey(kA, kKeyReleasedFlag);
  EXPECT_EQ(Used(editor_.Working().records[0].displayEvents),
            (std::vector<uint8_t>{0x01, 0x41, 0xA8, 0x41}));  // 40 ms, released
}

TEST_F(MacroEditorTest, ThePressLimitEndsTheRecordingAndSaysSo) {
  editor_.Open(Library({u"M"}));
  editor_.ToggleDelays();
  editor_.ToggleRecording();
  KeyEventTime t = 100;
  // 36 pairs at 10 ms give 72 two-byte events: 144 bytes.
  RecordPairs(36, t);
  EXPECT_TRUE(editor_.RecordButtonOn());
  // The next press meets the press limit. It is refused, the recording stops, and the capture is
  // removed.
  EXPECT_EQ(Key(kB, false, t += 10), HookKeyOutcome::RecordingFull);
  EXPECT_FALSE(editor_.RecordButtonOn());
  EXPECT_FALSE(editor_.CaptureActive());
  EXPECT_FALSE(capture_.installed);
  // The length stays 144: the refused press adds nothing, and no key was still down to release.
  EXPECT_EQ(EventStringLength(editor_.Working().records[0].displayEvents), 144u);
  EXPECT_EQ(Key(kB, false, t += 10), HookKeyOutcome::Ignored);  // no longer recording
}

TEST_F(MacroEditorTest, NothingIsWrittenPastTheEndOfTheString) {
  editor_.Open(Library({u"M"}));
  editor_.ToggleDelays();
  editor_.ToggleRecording();
  // Presses stop at byte 144, but releases of held keys go on until the string is full.
  std::vector<uint8_t> keys;
  for (uint8_t k = 0x41; k <= 0x5A; ++k) keys.push_back(k);
  for (uint8_t k = 0x30; k <= 0x39; ++k) keys.push_back(k);
  keys.push_back(0x70);
  KeyEventTime t = 100;
  // At 200 ms apart, each press after the first is a four-byte event. That is 2 + 36 × 4 = 146
  // bytes for the 37 presses, all accepted.
  for (uint8_t k : keys) ASSERT_EQ(Key(k, false, t += 200), HookKeyOutcome::Recorded);
  HookKeyOutcome last = HookKeyOutcome::Recorded;
  // 44 bytes remain, enough for eleven four-byte releases. The twelfth finds the string full.
  for (std::size_t i = 0; i < keys.size() && last == HookKeyOutcome::Recorded; ++i) {
    last = Key(keys[i], true, t += 200);
  }
  EXPECT_EQ(last, HookKeyOutcome::RecordingFull);
  const MacroRecord& record = editor_.Working().records[0];
  EXPECT_EQ(EventStringLength(record.displayEvents), kEventStringSize);
  // The device string stops at the same length, so the two strings stay in step even when the
  // space runs out.
  EXPECT_EQ(EventStringLength(record.deviceEvents), EventStringLength(record.displayEvents));
  EXPECT_FALSE(editor_.RecordButtonOn());
}

TEST_F(MacroEditorTest, KeysWithoutAUsageAreNeitherRecordedNorCaptured) {
  uint8_t unusable = 0;
  // Scans codes 1..255 for the first whose usage is 0, and the test needs at least one.
  for (int code = 1; code < 256 && !unusable; ++code) {
    if (labels_.UsageOf(uint8_t(code)) == 0) unusable = uint8_t(code);
  }
  ASSERT_NE(unusable, 0);
  editor_.Open(Library({u"M"}));
  editor_.ToggleDelays();
  editor_.ToggleRecording();
  Key(kA, false, 1000);
  EXPECT_EQ(Key(unusable, false, 1010), HookKeyOutcome::Ignored);
  EXPECT_EQ(Key(unusable, true, 1020), HookKeyOutcome::Ignored);
  Key(kA, true, 1100);  // timed from the A press, not from the ignored keys
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"100 ms", u"A  up"}));

  // Ends the recording. A is already up, so nothing is appended.
  editor_.ToggleRecording();
  editor_.SelectEventRow(0);
  ASSERT_EQ(editor_.InsertBefore(), CaptureStart::Pending);
  EXPECT_EQ(Key(unusable, false, 2000), HookKeyOutcome::Ignored);
  // The release of the unusable key still ends the capture, with nothing inserted.
  EXPECT_EQ(Key(unusable, true, 2010), HookKeyOutcome::CaptureEnded);
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(MacroEditorTest, ACaptureThatCannotStartChangesNothing) {
  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  // The fake now refuses to install its capture.
  capture_.available = false;
  EXPECT_EQ(editor_.ToggleRecording(), RecordToggle::CaptureUnavailable);
  EXPECT_FALSE(editor_.RecordButtonOn());
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"A  up"}));
  EXPECT_EQ(EventStringLength(editor_.Working().records[0].displayEvents), 4u);
  editor_.SelectEventRow(0);
  // Insertion fails the same way and leaves no capture waiting.
  EXPECT_EQ(editor_.InsertAfter(), CaptureStart::CaptureUnavailable);
  EXPECT_FALSE(editor_.CapturePending());
}

TEST_F(MacroEditorTest, RecordingNeedsASelectedMacroAndReplacesOnlyItsEvents) {
  editor_.Open(MacroLibrary{});
  // An empty library has no macro selected, so recording refuses and no capture is ever installed.
  EXPECT_EQ(editor_.ToggleRecording(), RecordToggle::NoMacroSelected);
  EXPECT_EQ(capture_.installs, 0);

  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  // Loops are switched on with a count of 7, so the checks below show that recording keeps the
  // name and loop count and replaces only the events.
  editor_.ToggleLoops();
  editor_.SetLoopText(u"7");
  editor_.ToggleRecording();
  Key(kB, false, 10);
  Key(kB, true, 20);
  editor_.ToggleRecording();
  EXPECT_FALSE(capture_.installed);
  const MacroRecord& record = editor_.Working().records[0];
  EXPECT_EQ(Used(record.displayEvents), (std::vector<uint8_t>{0x01, 0x42, 0x81, 0x42}));
  EXPECT_EQ(record.Name(), u"M");
  EXPECT_EQ(record.LoopCount(), 7);
}

TEST_F(MacroEditorTest, CaptureInsertsOnePressAndReleaseAndIgnoresRepeats) {
  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  editor_.SelectEventRow(0);
  ASSERT_EQ(editor_.InsertBefore(), CaptureStart::Pending);
  // B's press goes in before row 0 at once, at 1 ms.
  EXPECT_EQ(Key(kB, false, 10), HookKeyOutcome::Inserted);
  EXPECT_EQ(Key(kB, false, 40, true), HookKeyOutcome::Ignored);  // told as a repeat
  EXPECT_EQ(Key(kB, false, 70), HookKeyOutcome::Ignored);        // still held
  // Releasing the captured key inserts its release and removes the capture.
  EXPECT_EQ(Key(kB, true, 90), HookKeyOutcome::CaptureEnded);
  EXPECT_FALSE(capture_.installed);
  EXPECT_FALSE(editor_.CapturePending());
  EXPECT_EQ(Used(editor_.Working().records[0].displayEvents),
            (std::vector<uint8_t>{0x01, 0x42, 0x81, 0x42, 0x01, 0x41, 0x81, 0x41}));
  // With no capture pending, later keys are ignored.
  EXPECT_EQ(Key(kA, false, 100), HookKeyOutcome::Ignored);
}

// Some window systems repeat a held key as presses without releases, unmarked: a second press of a
// key still down is a repeat, also when another key went down in between.
TEST_F(MacroEditorTest, APressOfAKeyStillDownIsARepeatHoweverItIsTold) {
  editor_.Open(Library({u"M"}));
  editor_.ToggleRecording();
  EXPECT_EQ(Key(kA, false, 10), HookKeyOutcome::Recorded);
  EXPECT_EQ(Key(kB, false, 20), HookKeyOutcome::Recorded);
  EXPECT_EQ(Key(kA, false, 30), HookKeyOutcome::Ignored);
  EXPECT_EQ(Key(kA, true, 40), HookKeyOutcome::Recorded);
  EXPECT_EQ(Key(kB, true, 50), HookKeyOutcome::Recorded);
  EXPECT_EQ(Key(kA, false, 60), HookKeyOutcome::Recorded) << "a new press after the release";
  EXPECT_EQ(Rows(),
            (std::vector<std::u16string>{u"A  dn", u"B  dn", u"A  up", u"B  up", u"A  dn"}));
}

// A capture puts in a key's press only with room for its release too, and the release that ends
// it lets go every key it pressed, so no key stays down when the macro ends.
TEST_F(MacroEditorTest, CaptureNeverLeavesAKeyDownNorPushesEventsOut) {
  // Ctrl and C pressed, C released: both go up.
  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  // Inserting after row 1, the A release, appends at the end.
  editor_.SelectEventRow(1);
  ASSERT_EQ(editor_.InsertAfter(), CaptureStart::Pending);
  // 0xA2 shows as LCtrl in the rows.
  EXPECT_EQ(Key(0xA2, false, 10), HookKeyOutcome::Inserted);
  EXPECT_EQ(Key(0x43, false, 20), HookKeyOutcome::Inserted);
  // C's release ends the capture: C up goes in, followed by the still-held LCtrl up.
  EXPECT_EQ(Key(0x43, true, 30), HookKeyOutcome::CaptureEnded);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"A  up", u"LCtrl  dn", u"C  dn",
                                                 u"C  up", u"LCtrl  up"}));

  // Room for one key: its press goes in; a second key of a chord finds no room, and the capture
  // ends with the first key's release.
  OpenLeavingRoom(4);
  // Four free bytes hold B's press and the two bytes its release needs.
  const MacroRecord before = editor_.Working().records[0];
  editor_.SelectEventRow(0);
  ASSERT_EQ(editor_.InsertBefore(), CaptureStart::Pending);
  EXPECT_EQ(Key(kB, false, 10), HookKeyOutcome::Inserted);
  // C's press would need two bytes for itself and two for its release. The capture ends instead,
  // and B's release takes the last two bytes.
  EXPECT_EQ(Key(0x43, false, 20), HookKeyOutcome::CaptureFull);
  EXPECT_FALSE(editor_.CapturePending());
  EXPECT_FALSE(capture_.installed);
  EXPECT_EQ(Rows()[0], u"B  dn");
  EXPECT_EQ(Rows()[1], u"B  up");
  EXPECT_EQ(Room(), 0u);
  const EventString& display = editor_.Working().records[0].displayEvents;
  // The string had 186 used bytes and four free ones before the capture, and all 186 now sit four
  // bytes later.
  EXPECT_TRUE(
      std::equal(before.displayEvents.begin(), before.displayEvents.end() - 4, display.begin() + 4))
      << "every earlier event is still there";

  // No room for a key and its release: nothing starts, nothing changes.
  for (std::size_t room : {std::size_t{0}, std::size_t{2}}) {
    // Room 0 or 2 cannot hold a press together with its release.
    OpenLeavingRoom(room);
    editor_.SelectEventRow(0);
    const MacroRecord full = editor_.Working().records[0];
    EXPECT_EQ(editor_.InsertBefore(), CaptureStart::MacroFull);
    EXPECT_EQ(editor_.InsertAfter(), CaptureStart::MacroFull);
    EXPECT_FALSE(capture_.installed);
    EXPECT_EQ(editor_.InsertMouse(MouseButtonKey::Left, MouseAction::Click), EventEdit::NoRoom)
        << "a click goes in whole or not at all";
    EXPECT_EQ(editor_.Working().records[0].displayEvents, full.displayEvents);
    EXPECT_EQ(editor_.Working().records[0].deviceEvents, full.deviceEvents);
  }
  // A single press or release still fits in two bytes.
  EXPECT_EQ(editor_.InsertMouse(MouseButtonKey::Left, MouseAction::Up), EventEdit::Done);
  // The loop's last pass left room 2, which the single Up has just filled.
  EXPECT_EQ(Room(), 0u);
}

TEST_F(MacroEditorTest, InsertAfterADelayRowGoesAfterItsKeyRow) {
  // A dn, 50 ms, B dn, 300 ms, D up
  OpenWithEvents({0x01, 0x41, 0x32, 0x42, 0xFF, 0x44, 0x01, 0x2C});
  // Row 1 is B's 50 ms delay row, and InsertAfter goes after B's key row, so the capture lands
  // between B dn and the 300 ms row.
  editor_.SelectEventRow(1);
  ASSERT_EQ(editor_.InsertAfter(), CaptureStart::Pending);
  Key(kA, false, 1);
  // Captured events go in at 1 ms and add no delay rows.
  Key(kA, true, 2);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"50 ms", u"B  dn", u"A  dn", u"A  up",
                                                 u"300 ms", u"D  up"}));
}

TEST_F(MacroEditorTest, ACaptureDuringARecordingEndsBoth) {
  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  // The recording takes a tap of A. InsertBefore then reuses the capture the recording installed.
  editor_.ToggleRecording();
  Key(kA, false, 10);
  Key(kA, true, 20);
  editor_.SelectEventRow(0);
  ASSERT_EQ(editor_.InsertBefore(), CaptureStart::Pending);
  EXPECT_EQ(capture_.installs, 1);  // the recording's capture serves
  Key(kB, false, 30);
  // Ending the capture also ends the recording and removes the single capture.
  EXPECT_EQ(Key(kB, true, 40), HookKeyOutcome::CaptureEnded);
  EXPECT_FALSE(editor_.RecordButtonOn());
  EXPECT_FALSE(capture_.installed);
}

TEST_F(MacroEditorTest, MouseCommandsInsertAfterTheSelectedEvent) {
  OpenWithEvents({0x01, 0x41, 0x81, 0x41});
  editor_.SelectEventRow(1);
  // A click is a press and a release of 0xF0 at 1 ms, written as 0xF0 in both strings.
  EXPECT_EQ(editor_.InsertMouse(MouseButtonKey::Left, MouseAction::Click), EventEdit::Done);
  EXPECT_EQ(Used(editor_.Working().records[0].displayEvents),
            (std::vector<uint8_t>{0x01, 0x41, 0x81, 0x41, 0x01, 0xF0, 0x81, 0xF0}));
  EXPECT_EQ(Used(editor_.Working().records[0].deviceEvents),
            (std::vector<uint8_t>{0x01, 0x04, 0x81, 0x04, 0x01, 0xF0, 0x81, 0xF0}));
  EXPECT_EQ(Rows().back(), u"MsLB up");

  editor_.SelectEventRow(0);
  // A middle-button Up on its own, inserted after row 0, becomes row 1.
  editor_.InsertMouse(MouseButtonKey::Middle, MouseAction::Up);
  EXPECT_EQ(Rows()[1], u"MsMB up");
  editor_.SelectEventRow(std::nullopt);
  // With no event selected there is no insertion point.
  EXPECT_EQ(editor_.InsertMouse(MouseButtonKey::Right, MouseAction::Down), EventEdit::NoEvent);
}

TEST_F(MacroEditorTest, DeleteAndInsertDelayKeepTheFirstEventAtOneMillisecond) {
  // A dn, 300 ms, B dn
  OpenWithEvents({0x01, 0x41, 0x7F, 0x42, 0x01, 0x2C});
  editor_.SelectEventRow(0);
  // B was a four-byte press at 300 ms (0x012C). Deleting A makes B first at 1 ms, in the two-byte
  // form.
  EXPECT_EQ(editor_.DeleteEvent(), EventEdit::Done);
  EXPECT_EQ(Used(editor_.Working().records[0].displayEvents), (std::vector<uint8_t>{0x01, 0x42}));
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"B  dn"}));

  OpenWithEvents({0x01, 0x41, 0x01, 0x42, 0x81, 0x42});
  editor_.SelectEventRow(0);
  // The delay of the event after row 0 becomes 50 ms.
  EXPECT_EQ(editor_.InsertDelay(), EventEdit::Done);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"50 ms", u"B  dn", u"B  up"}));
  editor_.SelectEventRow(1);
  EXPECT_EQ(editor_.InsertDelay(), EventEdit::OnDelayRow);
  EXPECT_EQ(editor_.DeleteEvent(), EventEdit::Done);  // the delay only
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"A  dn", u"B  dn", u"B  up"}));
}

// Row 1 is B's 100 ms delay. 200 takes the long form, 70000 is cut to 60000 (0xEA60), and both 1
// and 0 store 2 ms, a delay that keeps its own row.
TEST_F(MacroEditorTest, EditedDelaysAreLimitedAndChangeTheEventsForm) {
  struct Case {
    uint32_t typed;
    std::vector<uint8_t> display;
  };
  // A dn, 100 ms, B dn, B up
  const std::vector<Case> cases = {
      {200, {0x01, 0x41, 0x7F, 0x42, 0x00, 0xC8, 0x01, 0x42}},
      {70000, {0x01, 0x41, 0x7F, 0x42, 0xEA, 0x60, 0x01, 0x42}},
      {1, {0x01, 0x41, 0x02, 0x42, 0x01, 0x42}},
      {0, {0x01, 0x41, 0x02, 0x42, 0x01, 0x42}},  // a text that is no number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenWithEvents({0x01, 0x41, 0x64, 0x42, 0x01, 0x42});
    EXPECT_EQ(editor_.EditDelay(1, c.typed), EventEdit::Done);
    EXPECT_EQ(Used(editor_.Working().records[0].displayEvents), c.display);
    // The device string grows and shrinks with the display string.
    EXPECT_EQ(Used(editor_.Working().records[0].deviceEvents).size(), c.display.size());
  }
}

TEST_F(MacroEditorTest, NewNamesTheFirstFreeNumberAndStopsAtThirtyTwo) {
  editor_.Open(Library({u"Macro_001", u"Macro_003"}));
  // Numbers 1 and 3 are taken, so 2 is the first free one. The new macro is stored in record 2,
  // after the two named ones, and becomes the selection.
  ASSERT_TRUE(editor_.NewMacro());
  EXPECT_EQ(editor_.MacroRows().back(), u"Macro_002");
  EXPECT_EQ(editor_.SelectedMacro(), 2u);
  EXPECT_EQ(editor_.Working().records[2].Name(), u"Macro_002");
  EXPECT_EQ(editor_.Working().records[2].LoopCount(), 1);
  EXPECT_EQ(editor_.LoopText(), u"1");
  while (editor_.MacroRows().size() < kMaxNamedMacros) ASSERT_TRUE(editor_.NewMacro());
  // At the limit NewMacro refuses and adds nothing.
  EXPECT_FALSE(editor_.NewMacro());
  EXPECT_EQ(MacroNames(editor_.Working()).size(), kMaxNamedMacros);
}

TEST_F(MacroEditorTest, DeleteShiftsLaterMacrosDownAndSelectsTheSamePlace) {
  editor_.Open(Library({u"a", u"b", u"c"}));
  editor_.SelectMacro(1);
  // Deleting b moves c down to record 1 and clears record 2. The selection stays at index 1, which
  // is now c.
  ASSERT_TRUE(editor_.DeleteSelectedMacro());
  EXPECT_EQ(MacroNames(editor_.Working()), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_EQ(editor_.SelectedMacro(), 1u);
  EXPECT_FALSE(editor_.Working().records[2].IsNamed());
  ASSERT_TRUE(editor_.DeleteSelectedMacro());  // the last row: the new last row is selected
  EXPECT_EQ(editor_.SelectedMacro(), 0u);
  ASSERT_TRUE(editor_.DeleteSelectedMacro());
  // With no macros left, nothing is selected and the event list is empty.
  EXPECT_FALSE(editor_.SelectedMacro().has_value());
  EXPECT_TRUE(editor_.EventRows().empty());
  EXPECT_FALSE(editor_.DeleteSelectedMacro());

  // Slot 0 held a macro at open and now has no target, because it was deleted. Slot 3 held
  // nothing.
  const MacroSlotMoves moves = editor_.SlotMoves();
  EXPECT_TRUE(moves[0].held && !moves[0].to);
  EXPECT_FALSE(moves[3].held);
}

TEST_F(MacroEditorTest, RenamesKeepAnEmptyNameOutAndCutLongOnes) {
  editor_.Open(Library({u"a", u"b"}));
  // An empty name is refused, and the old name is returned.
  EXPECT_EQ(editor_.RenameMacro(0, u""), u"a");
  EXPECT_EQ(editor_.Working().records[0].Name(), u"a");
  const std::u16string longName(300, u'x');
  // The 300 units are cut to kMacroNameUnits - 1.
  EXPECT_EQ(editor_.RenameMacro(1, longName), std::u16string(kMacroNameUnits - 1, u'x'));
  EXPECT_EQ(editor_.Working().records[1].Name().size(), kMacroNameUnits - 1);
  // Record 2 was never named and stays equal to a default record.
  EXPECT_TRUE(editor_.Working().records[2].name == MacroRecord{}.name);
}

TEST_F(MacroEditorTest, TheLoopFieldTakesThreeDigitsAndShowsWhatTheRecordHolds) {
  MacroLibrary library = Library({u"a", u"b"});
  // A stored loop count of 0 shows as 0, with loops off.
  library.records[0].SetLoopCount(0);
  editor_.Open(library);
  EXPECT_EQ(editor_.LoopText(), u"0");
  EXPECT_FALSE(editor_.LoopsOn());
  // Selecting away and back with loops off rewrites the record's count to 1.
  editor_.SelectMacro(1);
  editor_.SelectMacro(0);
  EXPECT_EQ(editor_.LoopText(), u"1");
  EXPECT_EQ(editor_.Working().records[0].LoopCount(), 1);

  editor_.ToggleLoops();
  // Only digits are kept, and only the first three, so -12a3456 becomes 123.
  EXPECT_EQ(editor_.SetLoopText(u"-12a3456"), u"123");
  EXPECT_EQ(editor_.Working().records[0].LoopCount(), 123);
  editor_.SetLoopText(u"");
  // An empty field is committed as 0 on OK.
  editor_.PrepareOk();
  EXPECT_EQ(editor_.Working().records[0].LoopCount(), 0);
  editor_.ToggleLoops();  // off: the field shows 1 and the macro plays once
  EXPECT_EQ(editor_.LoopText(), u"1");
  EXPECT_EQ(editor_.Working().records[0].LoopCount(), 1);
}

}  // namespace
}  // namespace tarsel
