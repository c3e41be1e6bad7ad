// Report descriptors as a HID node reports them: parsed without reading past their end, and the
// answers the transport takes from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const tarsel::ReportDescriptorInfo info =
      tarsel::ParseReportDescriptor(std::span<const uint8_t>(data, size));
  bool anyId = false;
  for (const tarsel::TopLevelCollection& collection : info.collections) {
    for (uint8_t id : collection.inputReportIds) {
      if (id == 0) std::abort();  // report id 0 is no report id
      anyId = true;
    }
  }
  if (anyId && !info.usesReportIds) std::abort();
  // The fourth collection's ids are among all the descriptor's.
  if (info.FourthCollectionHasInputReportId(4) && !info.HasInputReportId(4)) std::abort();
  return 0;
}
