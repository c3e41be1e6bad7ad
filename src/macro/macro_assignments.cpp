/*
 * Walks every key in the key table and follows macro moves for each key whose action record or
 * key-map entry plays a macro. A macro that moved gets the new slot written into its slot byte; a
 * deleted macro resets the key. The record at index k and the key-map entry found through the
 * key's position describe the same key, so both are updated together. Only slots marked held are
 * touched.
 */
#include "macro/macro_assignments.h"

#include "config/key_table.h"

namespace tarsel {
namespace {

constexpr uint8_t kMacroType = static_cast<uint8_t>(FunctionType::Macro);
constexpr std::size_t kSlotByte = 2;  // [type, 1, slot, 0] in the key map and the record

}  // namespace

bool FollowMacroMoves(const MacroSlotMoves& moves, DeviceStateBlock& block, ActionStore& store) {
  bool changed = false;
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    const KeyTableEntry& key = KeyTable[k];
    KeyMapEntry& entry = block.keyMap[MapEntryIndex(key.position)];
    ActionRecord& record = store.records[k];
    const bool recordIsMacro = record.kind == KindMacro;
    const bool entryIsMacro = entry[0] == kMacroType;
    if (!recordIsMacro && !entryIsMacro) continue;
    // When both play a macro, the record's slot is used and both are rewritten from it.
    const uint8_t slot = recordIsMacro ? record.data[kSlotByte] : entry[kSlotByte];
    if (slot >= moves.size()) continue;  // never a slot the keyboard plays
    if (!moves[slot].held) continue;
    const std::optional<uint8_t> to = moves[slot].to;
    // A deleted macro has no target, which never equals slot, so it falls through to the reset
    // below.
    if (to == slot) continue;
    changed = true;
    if (to) {
      if (recordIsMacro) record.data[kSlotByte] = *to;
      if (entryIsMacro) entry[kSlotByte] = *to;
      continue;
    }
    if (recordIsMacro) {
      record.kind = KindSingle;
      record.dataLength = 0;
      record.data.fill(0);
    }
    // The key-map entry is reset even when only the record played the macro.
    entry = key.defaultEntry;
    const uint8_t bit = key.enableBit;
    // Example: enableBit 13 sets mask 0x20 in keyEnable[1].
    block.keyEnable[bit / 8] |= uint8_t(1u << (bit % 8));
  }
  return changed;
}

}  // namespace tarsel
