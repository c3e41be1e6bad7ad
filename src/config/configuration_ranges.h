// The settings of a configuration that only some values make sense for, and the first one that
// holds another value. A file that is not a configuration (random bytes of the right size) almost
// always has such a field; one this program wrote from a keyboard never does. Checked before a
// file is taken as the configuration, so that its values never reach the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/action_store.h"
#include "config/device_state_block.h"

namespace tarsel {

struct FieldOutOfRange {
  std::string_view field;            // the field's name: "effect", "responseTime", "kind" ...
  std::u16string_view englishLabel;  // what the window calls it: "Effect", "Response Time" ...
  std::u16string_view chineseLabel;
  uint8_t value = 0;
  std::string_view allowed;           // the values it may hold, as "1-10" or "0-7, 255"
  std::optional<std::size_t> record;  // the action record, for a field of one
};

// The first block field out of range, in the block's order.
std::optional<FieldOutOfRange> FindFieldOutOfRange(const DeviceStateBlock& block);
// The first action record whose kind is none of the kinds stored.
std::optional<FieldOutOfRange> FindFieldOutOfRange(const ActionStore& store);
// Over the bytes of a keymap-format file: the block, and the store when the bytes hold it whole.
// Bytes shorter than a block are not a configuration to check (nothing is reported).
std::optional<FieldOutOfRange> FindFieldOutOfRange(std::span<const uint8_t> fileBytes);

// One English line: "effect is 169, outside 1-6, 8, 10-13, 15, 16, 51-55" or
// "kind of action record 12 is 9, outside 0-7, 255".
std::string DescribeFieldOutOfRange(const FieldOutOfRange& problem);

}  // namespace tarsel
