// MacroDefine.bin as read from disk: parsed as far as the bytes reach, every macro's events
// decoded into the editor's rows, and the library shown the way tarselctl shows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "cli/macro_report.h"
#include "config/key_labels.h"
#include "macro/event_string.h"
#include "macro/macro_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const tarsel::KeyLabels labels = tarsel::KeyLabels::BuildKeyLabels();
  auto library = std::make_unique<tarsel::MacroLibrary>();
  tarsel::ParseMacroBytes(std::span<const uint8_t>(data, size), *library);
  for (const tarsel::MacroRecord& record : library->records) {
    if (!record.IsNamed()) continue;
    (void)record.Name();
    tarsel::EventStrings strings{record.deviceEvents, record.displayEvents};
    (void)tarsel::BuildEventRows(strings, labels);
  }
  (void)tarsel::MacroLibraryText(*library, labels);
  (void)tarsel::MacroLibraryJson(*library, labels);
  return 0;
}
