// Event strings: encoding, the walk, event-list rows and the editor's changes to both strings.
#include "macro/event_string.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tarsel {
namespace {

// Each test builds its strings through these helpers. labels_ supplies the mapping that turns a
// display key byte into the device byte, such as 0x41 to 0x04 and 0x42 to 0x05 in the expected
// bytes below.
class EventStringTest : public ::testing::Test {
 protected:
  // Both strings of a macro from its display bytes; the device string carries the usages.
  EventStrings FromDisplay(std::initializer_list<uint8_t> display) const {
    EventStrings strings;
    // The device string starts as a copy of the display bytes. Only each event's key byte, at
    // position + 1 for short and long events alike, is then replaced by its usage, so flag and
    // delay bytes are identical in both forms.
    std::copy(display.begin(), display.end(), strings.display.begin());
    strings.device = strings.display;
    for (const MacroEvent& event : DecodeEvents(strings.display)) {
      strings.device[event.position + 1] = labels_.UsageOf(event.key);
    }
    return strings;
  }

  static std::vector<uint8_t> Used(const EventString& events) {
    // Only the bytes the walk counts as events are kept, so the zero padding after them drops out
    // of comparisons.
    return {events.begin(), events.begin() + EventStringLength(events)};
  }

  std::vector<std::u16string> RowTexts(const EventStrings& strings) const {
    std::vector<std::u16string> texts;
    for (const EventRow& row : BuildEventRows(strings, labels_)) texts.push_back(row.text);
    return texts;
  }

  // The two strings hold the same events, differing only in the key bytes, and nothing after them.
  void ExpectInStep(const EventStrings& strings) const {
    const std::vector<MacroEvent> device = DecodeEvents(strings.device);
    const std::vector<MacroEvent> display = DecodeEvents(strings.display);
    ASSERT_EQ(device.size(), display.size());
    for (std::size_t i = 0; i < device.size(); ++i) {
      EXPECT_EQ(device[i].position, display[i].position);
      EXPECT_EQ(device[i].length, display[i].length);
      EXPECT_EQ(device[i].release, display[i].release);
      EXPECT_EQ(device[i].delay, display[i].delay);
      // The device key must be the usage of the display key, the same mapping FromDisplay applies.
      EXPECT_EQ(device[i].key, labels_.UsageOf(display[i].key));
    }
    // Past the walk's end both strings must be zero, so a shrinking edit cannot leave bytes that a
    // later walk would read as more events.
    for (const EventString* events : {&strings.device, &strings.display}) {
      EXPECT_TRUE(std::all_of(events->begin() + EventStringLength(*events), events->end(),
                              [](uint8_t b) { return b == 0; }));
    }
  }

  const KeyLabels labels_ = KeyLabels::BuildKeyLabels();
};

// Position 0 forces a 1 ms delay whatever the given 900. The second event's 150 ms is above the
// short range 0..126, so it takes the four-byte long form.
TEST_F(EventStringTest, RecordingWritesBothFormsAndTheFirstEventWaitsOneMillisecond) {
  EventStrings strings;
  // write.next is the byte offset just past the written event, and it becomes the position of the
  // next write.
  EventWrite write = WriteEventAt(strings, 0, labels_, 0x41, false, 900);
  EXPECT_EQ(write.result, EventEdit::Done);
  write = WriteEventAt(strings, write.next, labels_, 0x41, true, 150);
  // 2 bytes for the short press plus 4 for the long release.
  EXPECT_EQ(write.next, 6u);
  EXPECT_EQ(Used(strings.device), (std::vector<uint8_t>{0x01, 0x04, 0xFF, 0x04, 0x00, 0x96}));
  EXPECT_EQ(Used(strings.display), (std::vector<uint8_t>{0x01, 0x41, 0xFF, 0x41, 0x00, 0x96}));
}

TEST_F(EventStringTest, ShortAndLongEventsByDelay) {
  struct Case {
    bool release;
    uint16_t delay;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {false, 0, {0x00, 0x04}},
      {false, 126, {0x7E, 0x04}},
      {true, 126, {0xFE, 0x04}},
      {false, 127, {0x7F, 0x04, 0x00, 0x7F}},
      {true, 127, {0xFF, 0x04, 0x00, 0x7F}},
      {true, 60000, {0xFF, 0x04, 0xEA, 0x60}},
  };
  for (const Case& c : cases) {
    // A short event is two bytes: a flag byte holding the release bit 0x80 plus the delay 0..126,
    // then the key. From 127 on, the flag's low seven bits are 0x7F and two big-endian delay bytes
    // follow, e.g. 60000 = 0xEA60.
    const EncodedEvent encoded = EncodeEvent(0x04, c.release, c.delay);
    EXPECT_EQ(std::vector<uint8_t>(encoded.bytes.begin(), encoded.bytes.begin() + encoded.length),
              c.bytes)
        << c.delay;
    // Decoding the expected bytes back must give one event with the same release flag and delay,
    // so encoding and decoding agree.
    EventString events{};
    std::copy(c.bytes.begin(), c.bytes.end(), events.begin());
    const std::vector<MacroEvent> decoded = DecodeEvents(events);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].release, c.release);
    EXPECT_EQ(decoded[0].delay, c.delay);
  }
}

TEST_F(EventStringTest, TheWalkStopsAtAZeroKeyAndNeverRunsPastTheString) {
  EventString full{};
  // Flag byte 0 is a short press at 0 ms, so 95 two-byte events fill all 190 bytes.
  for (std::size_t i = 0; i < 190; i += 2) full[i + 1] = 0x04;  // 95 short events
  EXPECT_EQ(EventStringLength(full), 190u);

  EventString zeroKey{};
  // The second event's key byte is 0, so the walk stops after the first event and never reaches
  // the third pair.
  zeroKey = {0x01, 0x04, 0x05, 0x00, 0x01, 0x05};
  EXPECT_EQ(EventStringLength(zeroKey), 2u);

  // Damaged: a long event that would end past byte 190 is not part of the string.
  EventString damaged{};
  // Bytes 0..187 hold 94 short events. The 0x7F at 188 announces a four-byte event that would need
  // bytes 188..191.
  for (std::size_t i = 0; i < 188; i += 2) damaged[i + 1] = 0x04;
  damaged[188] = 0x7F;
  damaged[189] = 0x04;
  EXPECT_EQ(EventStringLength(damaged), 188u);
  EXPECT_EQ(DecodeEvents(damaged).size(), 94u);

  // With every byte 0x7F, each event is long with key 0x7F. 47 four-byte events take 188 bytes,
  // and a 48th would end at 192.
  EventString allLong;
  allLong.fill(0x7F);
  EXPECT_EQ(EventStringLength(allLong), 188u);
}

TEST_F(EventStringTest, RowsAndRowToEventFollowTheDelays) {
  // Events: an A press at 1 ms, a B press at 50 ms (0x32), and a D release at 300 ms (long,
  // 0x012C).
  const EventStrings strings = FromDisplay({0x01, 0x41, 0x32, 0x42, 0xFF, 0x44, 0x01, 0x2C});
  EXPECT_EQ(RowTexts(strings),
            (std::vector<std::u16string>{u"A  dn", u"50 ms", u"B  dn", u"300 ms", u"D  up"}));
  struct Case {
    std::size_t row;
    std::optional<std::size_t> position;
  };
  const Case cases[] = {{0, 0}, {1, 2},           {2, std::nullopt}, {3, 4}, {4, std::nullopt},
                        {5, 8}, {6, std::nullopt}};
  // RowToEvent gives the byte offset where the event starting at that row begins. Row 1, the 50 ms
  // row, maps to 2, the start of B's event. A key row right after its own delay row (2 and 4) has
  // none. Row 5, one past the last row, maps to the end at 8, and anything beyond that has none.
  for (const Case& c : cases) EXPECT_EQ(RowToEvent(strings, c.row), c.position) << c.row;

  // Delays of 0 and 1 ms have no delay row.
  EXPECT_EQ(RowTexts(FromDisplay({0x01, 0xF0, 0x00, 0x41, 0x81, 0xF0})),
            (std::vector<std::u16string>{u"MsLB dn", u"A  dn", u"MsLB up"}));
}

TEST_F(EventStringTest, InsertBeforeTheFirstRowPutsTheCapturedKeyFirst) {
  EventStrings strings = FromDisplay({0x01, 0x41, 0x81, 0x41});
  // InsertBeforeRow of row 0 is row 0. The release is inserted one row later, right after the new
  // press.
  std::size_t row = *InsertBeforeRow(BuildEventRows(strings, labels_), 0);
  EXPECT_EQ(InsertEventAtRow(strings, row++, labels_, 0x42, false), EventEdit::Done);
  EXPECT_EQ(InsertEventAtRow(strings, row, labels_, 0x42, true), EventEdit::Done);
  // Both inserted events take 1 ms and the old first event keeps its 1 ms, so the result reads as
  // two taps in a row.
  EXPECT_EQ(Used(strings.display),
            (std::vector<uint8_t>{0x01, 0x42, 0x81, 0x42, 0x01, 0x41, 0x81, 0x41}));
  EXPECT_EQ(Used(strings.device),
            (std::vector<uint8_t>{0x01, 0x05, 0x81, 0x05, 0x01, 0x04, 0x81, 0x04}));
}

TEST_F(EventStringTest, InsertionRowsForTheSelectedRow) {
  // Rows: A dn, 50 ms, B dn, 300 ms, D up.
  const std::vector<EventRow> rows =
      BuildEventRows(FromDisplay({0x01, 0x41, 0x32, 0x42, 0xFF, 0x44, 0x01, 0x2C}), labels_);
  struct Case {
    std::size_t selected;
    std::optional<std::size_t> before;
    std::optional<std::size_t> after;
  };
  const Case cases[] = {
      {0, 0, 1},  // first row
      {1, 1, 3},  // a delay row: before its event, after its key row
      {2, 1, 3},  // a key row with a delay: before the delay
      {4, 3, 5},  // the last row: after it is the end
      {5, std::nullopt, std::nullopt},
  };
  // Before and after are row indexes in the same numbering RowToEvent uses, so a delay row and its
  // key row share one insertion point on each side.
  for (const Case& c : cases) {
    EXPECT_EQ(InsertBeforeRow(rows, c.selected), c.before) << c.selected;
    EXPECT_EQ(InsertAfterRow(rows, c.selected), c.after) << c.selected;
  }
}

TEST_F(EventStringTest, LeftClickAfterTheLastRowAppendsPressAndRelease) {
  EventStrings strings = FromDisplay({0x01, 0x41, 0x81, 0x41});
  // InsertAfterRow of the last row (1) is 2, the end. The release follows at row 3.
  const std::size_t row = *InsertAfterRow(BuildEventRows(strings, labels_), 1);
  ASSERT_EQ(InsertEventAtRow(strings, row, labels_, 0xF0, false), EventEdit::Done);
  ASSERT_EQ(InsertEventAtRow(strings, row + 1, labels_, 0xF0, true), EventEdit::Done);
  EXPECT_EQ(Used(strings.display),
            (std::vector<uint8_t>{0x01, 0x41, 0x81, 0x41, 0x01, 0xF0, 0x81, 0xF0}));
  EXPECT_EQ(RowTexts(strings).back(), u"MsLB up");
  ExpectInStep(strings);
}

// A full string loses nothing: an event pushed off its end could be the release of a key the
// macro pressed, which would then stay down when the macro ends.
TEST_F(EventStringTest, AFullStringRefusesInsertionsAndKeepsEveryEvent) {
  // 93 short events and a long one at the end: 190 bytes.
  EventStrings shortTail;
  EventStrings longTail;
  // Bytes 0..185 of both strings take 93 short presses of A at 1 ms; only the tails below differ.
  for (std::size_t i = 0; i < 186; i += 2) {
    shortTail.display[i] = longTail.display[i] = 0x01;
    shortTail.display[i + 1] = longTail.display[i + 1] = 0x41;
  }
  // shortTail ends with two more short events: 95 events, 190 bytes.
  shortTail.display[186] = 0x01;
  shortTail.display[187] = 0x42;
  shortTail.display[188] = 0x81;
  shortTail.display[189] = 0x43;
  // longTail ends with one four-byte release of D at 300 ms (0x012C), which also reaches byte 190.
  longTail.display[186] = 0xFF;
  longTail.display[187] = 0x44;
  longTail.display[188] = 0x01;
  longTail.display[189] = 0x2C;
  // This is the same key-byte rewrite as FromDisplay, applied to both tails.
  for (EventStrings* strings : {&shortTail, &longTail}) {
    strings->device = strings->display;
    for (const MacroEvent& event : DecodeEvents(strings->display)) {
      strings->device[event.position + 1] = labels_.UsageOf(event.key);
    }
    EXPECT_EQ(EventStringRoom(*strings), 0u);
    const EventStrings before = *strings;
    // end is one past the last row, the append point. A 300 ms delay row makes it differ between
    // the tails.
    const std::size_t end = BuildEventRows(*strings, labels_).size();
    for (std::size_t row : {std::size_t{0}, end}) {
      EXPECT_EQ(InsertEventAtRow(*strings, row, labels_, 0x5A, false), EventEdit::NoRoom);
      EXPECT_EQ(strings->display, before.display);
      EXPECT_EQ(strings->device, before.device);
    }
  }
  // One event's room takes one more short event, at the start, and then no more.
  RemoveEvent(shortTail, 0);
  EXPECT_EQ(EventStringRoom(shortTail), 2u);
  // The release at row 0 takes 1 ms and fills the string again without the last event being pushed
  // off.
  EXPECT_EQ(InsertEventAtRow(shortTail, 0, labels_, 0x5A, true), EventEdit::Done);
  EXPECT_EQ(EventStringLength(shortTail.display), 190u);
  EXPECT_EQ(shortTail.display[189], 0x43) << "the last event stays";
  EXPECT_EQ(InsertEventAtRow(shortTail, 0, labels_, 0x5A, false), EventEdit::NoRoom);
  ExpectInStep(shortTail);
}

TEST_F(EventStringTest, AKeyWithoutAUsageIsRefusedSoTheStringsStayInStep) {
  EventStrings strings = FromDisplay({0x01, 0x41, 0x81, 0x41});
  const EventStrings before = strings;
  // Key 0x01 comes back as KeyNotStorable from both the row insertion and the recording write, and
  // neither string changes.
  EXPECT_EQ(InsertEventAtRow(strings, 1, labels_, 0x01, false), EventEdit::KeyNotStorable);
  EXPECT_EQ(WriteEventAt(strings, 4, labels_, 0x01, false, 1).result, EventEdit::KeyNotStorable);
  EXPECT_EQ(strings.device, before.device);
  EXPECT_EQ(strings.display, before.display);
}

TEST_F(EventStringTest, DeletingRows) {
  struct Case {
    const char* what;
    std::vector<uint8_t> display;
    std::size_t row;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      // The first event goes; the next one, 300 ms later, becomes first at 1 ms.
      {"first event",
       {0x01, 0x41, 0xFF, 0x41, 0x01, 0x2C, 0x01, 0x42},
       0,
       {0x81, 0x41, 0x01, 0x42}},
      // A delay row: the key event stays, at 1 ms.
      {"long delay",
       {0x01, 0x41, 0xFF, 0x41, 0x01, 0x2C, 0x01, 0x42},
       1,
       {0x01, 0x41, 0x81, 0x41, 0x01, 0x42}},
      {"short delay", {0x01, 0x41, 0x32, 0x42}, 1, {0x01, 0x41, 0x01, 0x42}},
      // The key row of an event with a delay removes the whole event.
      {"key row", {0x01, 0x41, 0xFF, 0x41, 0x01, 0x2C, 0x01, 0x42}, 2, {0x01, 0x41, 0x01, 0x42}},
      {"last row", {0x01, 0x41, 0x81, 0x41}, 1, {0x01, 0x41}},
  };
  // Each case derives its device string the same way FromDisplay does. After DeleteRow, the two
  // strings must still be in step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventStrings strings;
    std::copy(c.display.begin(), c.display.end(), strings.display.begin());
    strings.device = strings.display;
    for (const MacroEvent& event : DecodeEvents(strings.display)) {
      strings.device[event.position + 1] = labels_.UsageOf(event.key);
    }
    EXPECT_EQ(DeleteRow(strings, c.row), EventEdit::Done);
    EXPECT_EQ(Used(strings.display), c.expected);
    ExpectInStep(strings);
  }
  EventStrings strings = FromDisplay({0x01, 0x41});
  // A string with one event has only row 0, so row 1 names no event.
  EXPECT_EQ(DeleteRow(strings, 1), EventEdit::NoEvent);
}

TEST_F(EventStringTest, EditingADelayGrowsOrShrinksTheEvent) {
  // B at 100 ms is short. Editing its delay row to 200 makes it a four-byte event, which moves B's
  // release two bytes later; 126 brings it back to two bytes.
  EventStrings strings =
      FromDisplay({0x01, 0x41, 0x64, 0x42, 0x81, 0x42});  // B pressed after 100 ms
  ASSERT_EQ(RowTexts(strings)[1], u"100 ms");
  EXPECT_EQ(EditDelayRow(strings, 1, 200), EventEdit::Done);
  EXPECT_EQ(Used(strings.display),
            (std::vector<uint8_t>{0x01, 0x41, 0x7F, 0x42, 0x00, 0xC8, 0x81, 0x42}));
  ExpectInStep(strings);
  EXPECT_EQ(EditDelayRow(strings, 1, 126), EventEdit::Done);
  EXPECT_EQ(Used(strings.display), (std::vector<uint8_t>{0x01, 0x41, 0x7E, 0x42, 0x81, 0x42}));
  EXPECT_EQ(EditDelayRow(strings, 2, 300), EventEdit::NoEvent);  // a key row

  // In a full string no delay can grow, since that would push the last event out.
  EventStrings full;
  // 95 short presses of A at 5 ms fill 190 bytes. Only the first is set to 1 ms, so every other
  // event has its own delay row.
  for (std::size_t i = 0; i < 190; i += 2) {
    full.display[i] = 0x05;
    full.display[i + 1] = 0x41;
  }
  full.display[0] = 0x01;
  full.device = full.display;
  const EventStrings before = full;
  // The rows are the first event's key row, then a delay row and a key row for each of the other
  // 94 events: 189 rows, so size - 2 is the last delay row.
  const std::size_t lastDelayRow = BuildEventRows(full, labels_).size() - 2;
  // 500 needs the long form, which is two bytes more than a full string has free.
  EXPECT_EQ(EditDelayRow(full, lastDelayRow, 500), EventEdit::NoRoom);
  EXPECT_EQ(full.display, before.display);
  EXPECT_EQ(EditDelayRow(full, 1, 500), EventEdit::NoRoom);
  EXPECT_EQ(full.display, before.display);
  EXPECT_EQ(EditDelayRow(full, 1, 100), EventEdit::Done) << "one that stays short can change";
  EXPECT_EQ(DecodeEvents(full.display).size(), 95u);
}

TEST_F(EventStringTest, InsertDelayGivesTheNextEventFiftyMilliseconds) {
  EventStrings strings = FromDisplay({0x01, 0x41, 0xFF, 0x41, 0x01, 0x2C, 0x01, 0x42});
  // Rows: A dn, 300 ms, A up, B dn.
  EXPECT_EQ(InsertDelayAfterRow(strings, 1), EventEdit::OnDelayRow);
  EXPECT_EQ(InsertDelayAfterRow(strings, 3), EventEdit::NoEvent);  // the last row
  EXPECT_EQ(InsertDelayAfterRow(strings, 0), EventEdit::Done);     // replaces the 300 ms
  // 0xB2 is the release bit 0x80 plus 50 (0x32), so the 300 ms long release shrinks to a short
  // one.
  EXPECT_EQ(Used(strings.display), (std::vector<uint8_t>{0x01, 0x41, 0xB2, 0x41, 0x01, 0x42}));
  // Row 2 is the A release. B's 1 ms delay after it becomes 50, which adds a row.
  EXPECT_EQ(InsertDelayAfterRow(strings, 2), EventEdit::Done);
  EXPECT_EQ(RowTexts(strings),
            (std::vector<std::u16string>{u"A  dn", u"50 ms", u"A  up", u"50 ms", u"B  dn"}));
  ExpectInStep(strings);
}

TEST_F(EventStringTest, NormaliseFirstEventKeepsPressOrRelease) {
  EventStrings strings = FromDisplay({0xFF, 0x41, 0x01, 0x2C, 0x05, 0x42});
  // The first event's delay becomes 1 ms and its release bit stays, so the long 300 ms release
  // becomes the short 0x81. The later event's 5 ms is untouched.
  NormaliseFirstEvent(strings);
  EXPECT_EQ(Used(strings.display), (std::vector<uint8_t>{0x81, 0x41, 0x05, 0x42}));
  ExpectInStep(strings);
  EventStrings empty;
  // An empty string stays all zeros.
  NormaliseFirstEvent(empty);
  EXPECT_EQ(empty.display, EventString{});
}

}  // namespace
}  // namespace tarsel
