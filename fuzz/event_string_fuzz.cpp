// A macro's two event strings as a file holds them (any bytes), then the editor's commands on
// them: every walk stays inside the 190 bytes, and every event decoded lies within the string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/key_labels.h"
#include "macro/event_string.h"

namespace {

// Aborts if the length reported for the string exceeds its array, or if any decoded event's
// position plus length runs past that reported length.
void CheckWhole(const tarsel::EventString& events) {
  const std::size_t length = tarsel::EventStringLength(events);
  if (length > events.size()) std::abort();
  for (const tarsel::MacroEvent& event : tarsel::DecodeEvents(events)) {
    if (event.position + event.length > length) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Static, so the labels are built once per process and shared by every input.
  static const tarsel::KeyLabels labels = tarsel::KeyLabels::BuildKeyLabels();
  tarsel::EventStrings strings;
  std::size_t pos = 0;
  // Copies as many bytes as the array holds or as remain, whichever is fewer; on a short input the
  // rest stays as constructed.
  auto take = [&](tarsel::EventString& events) {
    const std::size_t n = std::min(events.size(), size - pos);
    std::copy(data + pos, data + pos + n, events.begin());
    pos += n;
  };
  take(strings.device);
  take(strings.display);

  // The rest: commands of five bytes each (command, row, key, delay low, delay high).
  for (; pos + 5 <= size; pos += 5) {
    // Only whole five-byte groups run, and trailing bytes are ignored. The command byte wraps
    // modulo 10, so 13 runs case 3 and 9 reaches the default.
    const uint8_t command = data[pos] % 10;
    const std::size_t row = data[pos + 1];
    const uint8_t key = data[pos + 2];
    const auto delay = static_cast<uint16_t>(data[pos + 3] | (data[pos + 4] << 8));
    // Rebuilt before each command because the previous one may have changed the strings; only case
    // 8 uses it.
    const std::vector<tarsel::EventRow> rows = tarsel::BuildEventRows(strings, labels);
    const std::optional<std::size_t> event = tarsel::RowToEvent(strings, row);
    switch (command) {
      case 0:
        (void)tarsel::InsertEventAtRow(strings, row, labels, key, delay & 1);
        break;
      case 1:
        (void)tarsel::DeleteRow(strings, row);
        break;
      case 2:
        (void)tarsel::InsertDelayAfterRow(strings, row);
        break;
      case 3:
        (void)tarsel::EditDelayRow(strings, row, delay);
        break;
      case 4:
        if (event && *event < tarsel::EventStringLength(strings.device)) {
          tarsel::RemoveEvent(strings, *event);
        }
        break;
      case 5:
        if (event && *event < tarsel::EventStringLength(strings.device)) {
          (void)tarsel::SetDelay(strings, *event, delay);
        }
        break;
      case 6:
        tarsel::NormaliseFirstEvent(strings);
        break;
      case 7: {
        // The low bit of delay is the flag and the other 15 bits the delay: 0x65 gives flag 1 and
        // delay 50. Row 255 with a length of 40 writes at 40.
        const std::size_t at =
            std::min<std::size_t>(row, tarsel::EventStringLength(strings.device));
        (void)tarsel::WriteEventAt(strings, at, labels, key, delay & 1, delay >> 1);
        break;
      }
      case 8:
        (void)tarsel::InsertBeforeRow(rows, row);
        (void)tarsel::InsertAfterRow(rows, row);
        break;
      default:
        if (event && *event < tarsel::EventStringLength(strings.device)) {
          tarsel::RemoveDelay(strings, *event);
        }
        break;
    }
    // Checked after each command, so an abort follows the command just run. The checks after the
    // loop also cover inputs too short for any command.
    CheckWhole(strings.device);
    CheckWhole(strings.display);
  }
  CheckWhole(strings.device);
  CheckWhole(strings.display);
  return 0;
}
