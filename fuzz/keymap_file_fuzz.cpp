// keymap.bin and profile files as read from disk: parsed as far as the bytes reach, checked for
// settings out of range, shown the way tarselctl shows them, its host-action paths split, and
// written back byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "cli/keymap_report.h"
#include "config/configuration.h"
#include "config/configuration_ranges.h"
#include "config/key_labels.h"
#include "config/keymap_file.h"
#include "keyassign/host_action.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const tarsel::KeyLabels labels = tarsel::KeyLabels::BuildKeyLabels();
  const std::span<const uint8_t> bytes(data, size);
  const bool actionsOnly = size % 2 == 1;
  auto config = std::make_unique<tarsel::Configuration>();
  tarsel::ParseKeymapBytes(bytes, config->block, config->store, actionsOnly);

  // Whatever was read is saved unchanged: a whole file round-trips exactly.
  const std::vector<uint8_t> saved = tarsel::SerializeKeymap(config->block, config->store);
  if (size == sizeof(tarsel::KeymapFile) && !actionsOnly &&
      !std::equal(saved.begin(), saved.end(), data)) {
    std::abort();
  }

  // The check a profile or an applied file passes before it is taken: a finding names a field.
  if (const auto problem = tarsel::FindFieldOutOfRange(bytes)) {
    if (tarsel::DescribeFieldOutOfRange(*problem).empty()) std::abort();
  }

  // What loading does next, then everything that shows or acts on what was loaded.
  tarsel::ResetKeyCodes(config->store);
  tarsel::DeriveWinLock(config->block);
  // Shown with its key assignments, and as a file of the configuration alone.
  const tarsel::ActionStore* store = size % 4 < 2 ? &config->store : nullptr;
  (void)tarsel::KeymapText(config->block, store, labels);
  (void)tarsel::KeymapJson(config->block, store, labels);
  for (const tarsel::ActionRecord& record : config->store.records) {
    (void)tarsel::SplitHostActionPath(tarsel::RecordPath(record));
  }
  for (unsigned code = 0; code < 256; ++code) {
    (void)tarsel::FindHostActionRecord(config->store, static_cast<uint8_t>(code));
  }
  return 0;
}
