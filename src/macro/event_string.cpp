/*
 * Encodes macro events as 2-byte short events (a flag holding the release bit and a delay up to
 * 126 ms, then the key) or 4-byte long events (the long mark with the release bit, the key, then
 * the delay's high and low byte), and edits a macro's device and display strings in step. Every
 * edit works at the same byte position in both strings. That holds because an event's length
 * depends only on its delay, so the two strings always share one layout. Row numbers map to byte
 * positions by counting one row per event, plus one more for each delay above 1 ms.
 */
#include "macro/event_string.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tarsel {
namespace {

// The release bit is masked off, so 0x7F and 0xFF both mark a long event; a short event's delay
// therefore tops out at 126.
bool IsLong(uint8_t flag) {
  return (flag & kLongDelayMark) == kLongDelayMark;
}

// Removes count bytes at position, pulling the rest forward and zero-filling the end.
void RemoveBytes(EventString& events, std::size_t position, std::size_t count) {
  // Example: removing 2 bytes at 4 from events at 0, 2, 4 and 6 moves the event at 6 to 4. The
  // zeroed tail leaves a 0 key byte, so EventStringLength stops after the new last event.
  std::copy(events.begin() + position + count, events.end(), events.begin() + position);
  std::fill(events.end() - count, events.end(), 0);
}

// Opens count zero bytes at position; bytes pushed past the end are lost, and whatever part of an
// event they belonged to is cleared so the string keeps only whole events.
void OpenBytes(EventString& events, std::size_t position, std::size_t count) {
  // The gap is zeroed until an event is written into it. Callers follow with TrimToWholeEvents to
  // clear whatever part of an event was cut at the end.
  std::copy_backward(events.begin() + position, events.end() - count, events.end());
  std::fill(events.begin() + position, events.begin() + position + count, 0);
}

void TrimToWholeEvents(EventString& events) {
  // A long event cut after its first two bytes still has a nonzero key, but EventStringLength
  // stops before it because it would run past the end; this clears that remnant.
  std::fill(events.begin() + EventStringLength(events), events.end(), 0);
}

void WriteEvent(EventString& events, std::size_t position, const EncodedEvent& event) {
  // Only the event's 2 or 4 bytes are overwritten; the bytes after it are untouched.
  std::copy_n(event.bytes.begin(), event.length, events.begin() + position);
}

std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// For each event-list row: whether it is a delay row, and the event it belongs to.
std::vector<std::pair<bool, std::size_t>> RowLayout(const EventString& events) {
  // Mirrors BuildEventRows without labels: an event whose delay is above 1 ms gets a delay row
  // before its key row, and both rows carry the event's byte position.
  std::vector<std::pair<bool, std::size_t>> rows;
  for (const MacroEvent& event : DecodeEvents(events)) {
    if (event.delay > 1) rows.emplace_back(true, event.position);
    rows.emplace_back(false, event.position);
  }
  return rows;
}

// Sets the delay of the event at position in one string; the caller has made room for growth.
void SetDelayIn(EventString& events, std::size_t position, uint16_t delay, bool wasLong) {
  // Key and release come from this string, so the device string keeps its usage and the display
  // string its key code.
  const bool release = events[position] & kReleaseFlag;
  const uint8_t key = events[position + 1];
  // The event first shrinks to short size, then grows again only if the new delay needs the long
  // form. Example: changing a long 500 ms delay to 300 ms removes 2 bytes and opens 2; changing a
  // short delay to 200 ms only opens 2.
  if (wasLong) RemoveBytes(events, position + 2, 2);
  const EncodedEvent encoded = EncodeEvent(key, release, delay);
  if (encoded.length == 4) OpenBytes(events, position + 2, 2);
  WriteEvent(events, position, encoded);
  TrimToWholeEvents(events);
}

}  // namespace

// Example: bytes 01 04 7F 05 01 F4 00 hold a short event at 0 and a long 500 ms event at 2, then a
// 0 key byte at 7, so the length is 6. An empty string gives 0.
std::size_t EventStringLength(const EventString& events) {
  std::size_t position = 0;
  while (position + 2 <= events.size() && events[position + 1] != 0) {
    const std::size_t length = IsLong(events[position]) ? 4 : 2;
    if (position + length > events.size()) break;
    position += length;
  }
  return position;
}

std::size_t EventStringRoom(const EventStrings& strings) {
  // Only the display string is measured; the device string has the same layout.
  return kEventStringSize - EventStringLength(strings.display);
}

std::vector<MacroEvent> DecodeEvents(const EventString& events) {
  std::vector<MacroEvent> decoded;
  const std::size_t end = EventStringLength(events);
  for (std::size_t position = 0; position < end;) {
    MacroEvent event;
    event.position = position;
    event.release = events[position] & kReleaseFlag;
    event.key = events[position + 1];
    if (IsLong(events[position])) {
      event.length = 4;
      // The long delay is big-endian: bytes 01 2C give 300 ms.
      event.delay = uint16_t((events[position + 2] << 8) | events[position + 3]);
    } else {
      event.length = 2;
      event.delay = events[position] & 0x7F;
    }
    decoded.push_back(event);
    position += event.length;
  }
  return decoded;
}

EncodedEvent EncodeEvent(uint8_t key, bool release, uint16_t delay) {
  const uint8_t releaseBit = release ? kReleaseFlag : 0;
  // Example: a 50 ms press of key 4 becomes 32 04, and a 300 ms release becomes FF 04 01 2C. A
  // delay of 0 also takes the short form.
  if (delay <= kMaxShortDelay) return {{uint8_t(delay | releaseBit), key, 0, 0}, 2};
  return {{uint8_t(kLongDelayMark | releaseBit), key, uint8_t(delay >> 8), uint8_t(delay & 0xFF)},
          4};
}

EventWrite WriteEventAt(EventStrings& strings, std::size_t position, const KeyLabels& labels,
                        uint8_t keyCode, bool release, uint16_t delay) {
  const uint8_t usage = labels.UsageOf(keyCode);
  // A key without a usage cannot go in the device string, and a 0 key byte would end both strings.
  if (usage == 0 || keyCode == 0) return {EventEdit::KeyNotStorable, position};
  if (position == 0) delay = 1;
  const EncodedEvent device = EncodeEvent(usage, release, delay);
  // Both encodings have the same length, so this one check covers both strings. Nothing is written
  // on NoRoom, and position is returned unchanged.
  if (position + device.length > kEventStringSize) return {EventEdit::NoRoom, position};
  WriteEvent(strings.device, position, device);
  WriteEvent(strings.display, position, EncodeEvent(keyCode, release, delay));
  return {EventEdit::Done, position + device.length};
}

std::vector<EventRow> BuildEventRows(const EventStrings& strings, const KeyLabels& labels) {
  std::vector<EventRow> rows;
  for (const MacroEvent& event : DecodeEvents(strings.display)) {
    if (event.delay > 1) {
      rows.push_back({true, Ascii(std::to_string(event.delay) + " ms"), event.position});
    }
    std::u16string text(labels.LabelOf(event.key));
    text += event.release ? u" up" : u" dn";
    rows.push_back({false, std::move(text), event.position});
  }
  return rows;
}

std::optional<std::size_t> RowToEvent(const EventStrings& strings, std::size_t row) {
  // firstRow is each event's first row in turn. Example: events of 1 ms, 200 ms and 1 ms take rows
  // 0, 1-2 and 3. Row 1 gives the second event, row 2 is its key row and gives nothing, and row 4
  // gives the string's length.
  std::size_t firstRow = 0;
  for (const MacroEvent& event : DecodeEvents(strings.display)) {
    if (firstRow == row) return event.position;
    firstRow += event.delay > 1 ? 2 : 1;
    if (firstRow > row) return std::nullopt;
  }
  if (firstRow == row) return EventStringLength(strings.display);
  return std::nullopt;
}

EventEdit InsertEventAtRow(EventStrings& strings, std::size_t row, const KeyLabels& labels,
                           uint8_t keyCode, bool release) {
  const std::optional<std::size_t> position = RowToEvent(strings, row);
  if (!position) return EventEdit::NoEvent;
  const uint8_t usage = labels.UsageOf(keyCode);
  if (usage == 0 || keyCode == 0) return EventEdit::KeyNotStorable;
  // A 1 ms insertion needs only one short event. The display string's room stands for both
  // strings.
  if (EventStringRoom(strings) < kShortEventSize) return EventEdit::NoRoom;
  // Inserted events always wait 1 ms, so each takes exactly one row.
  const auto insert = [&](EventString& events, uint8_t key) {
    OpenBytes(events, *position, 2);
    WriteEvent(events, *position, EncodeEvent(key, release, 1));
    TrimToWholeEvents(events);
  };
  insert(strings.device, usage);
  insert(strings.display, keyCode);
  return EventEdit::Done;
}

void RemoveEvent(EventStrings& strings, std::size_t position) {
  // The length is read from the display string and removed from both strings, relying on their
  // shared layout.
  const std::size_t length = IsLong(strings.display[position]) ? 4 : 2;
  RemoveBytes(strings.device, position, length);
  RemoveBytes(strings.display, position, length);
}

void RemoveDelay(EventStrings& strings, std::size_t position) {
  const bool wasLong = IsLong(strings.display[position]);
  SetDelayIn(strings.device, position, 1, wasLong);
  SetDelayIn(strings.display, position, 1, wasLong);
}

EventEdit SetDelay(EventStrings& strings, std::size_t position, uint16_t delay) {
  const bool wasLong = IsLong(strings.display[position]);
  const bool willBeLong = delay > kMaxShortDelay;
  // Growing in a full string would push its last events out; keep it as it is.
  if (willBeLong && !wasLong && EventStringRoom(strings) < kShortEventSize) {
    return EventEdit::NoRoom;
  }
  // Shrinking from long to short frees 2 bytes, so only growth is checked above.
  SetDelayIn(strings.device, position, delay, wasLong);
  SetDelayIn(strings.display, position, delay, wasLong);
  return EventEdit::Done;
}

void NormaliseFirstEvent(EventStrings& strings) {
  if (EventStringLength(strings.display) == 0) return;
  // If the first event was long, this also frees 2 bytes.
  RemoveDelay(strings, 0);
}

EventEdit DeleteRow(EventStrings& strings, std::size_t row) {
  const std::vector<MacroEvent> events = DecodeEvents(strings.display);
  std::size_t firstRow = 0;
  for (const MacroEvent& event : events) {
    const bool hasDelayRow = event.delay > 1;
    if (hasDelayRow && row == firstRow) {
      RemoveDelay(strings, event.position);
    } else if (row == firstRow + (hasDelayRow ? 1 : 0)) {
      RemoveEvent(strings, event.position);
    } else {
      firstRow += hasDelayRow ? 2 : 1;
      continue;
    }
    // Deleting the first event makes the next one first, and its delay must drop to 1 ms.
    NormaliseFirstEvent(strings);
    return EventEdit::Done;
  }
  return EventEdit::NoEvent;
}

EventEdit InsertDelayAfterRow(EventStrings& strings, std::size_t row) {
  const auto rows = RowLayout(strings.display);
  // The selected row needs a row after it, where the next event begins.
  if (row + 1 >= rows.size()) return EventEdit::NoEvent;
  if (rows[row].first) return EventEdit::OnDelayRow;
  // After a key row, row+1 is the next event's first row. If that event already has a delay, the
  // delay is replaced by 50 ms.
  const std::optional<std::size_t> position = RowToEvent(strings, row + 1);
  // A position equal to the length would mean the end of the string, which has no event to delay.
  if (!position || *position >= EventStringLength(strings.display)) return EventEdit::NoEvent;
  const EventEdit result = SetDelay(strings, *position, kInsertedDelay);
  if (result == EventEdit::Done) NormaliseFirstEvent(strings);
  return result;
}

EventEdit EditDelayRow(EventStrings& strings, std::size_t row, uint16_t delay) {
  const auto rows = RowLayout(strings.display);
  // rows[row].second is the byte position of the event the delay belongs to.
  if (row >= rows.size() || !rows[row].first) return EventEdit::NoEvent;
  const EventEdit result = SetDelay(strings, rows[row].second, delay);
  if (result == EventEdit::Done) NormaliseFirstEvent(strings);
  return result;
}

std::optional<std::size_t> InsertBeforeRow(const std::vector<EventRow>& rows,
                                           std::size_t selected) {
  if (selected >= rows.size()) return std::nullopt;
  // A delay row is already its event's first row, so inserting there goes before the delay.
  if (selected == 0 || rows[selected].isDelay) return selected;
  // A key row whose event has a delay row inserts before that delay row, so the new event goes
  // ahead of the whole event and the delay stays with it.
  if (rows[selected - 1].isDelay) return selected - 1;
  return selected;
}

std::optional<std::size_t> InsertAfterRow(const std::vector<EventRow>& rows, std::size_t selected) {
  if (selected >= rows.size()) return std::nullopt;
  // The last row inserts at the row count, which RowToEvent maps to the end of the string.
  if (selected + 1 == rows.size()) return rows.size();
  // A delay row is followed by its own key row, which is skipped to reach the next event's first
  // row.
  return selected + (rows[selected].isDelay ? 2 : 1);
}

}  // namespace tarsel
