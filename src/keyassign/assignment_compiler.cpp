/*
 * Turns a key's pending assignment from the dialog into the action record, key-map entry and
 * enable bit the configuration keeps, and applies them. CompileAssignment and CompileKeyEnable
 * work on copies of the key's stored record and map entry, so the configuration is untouched until
 * ApplyAssignment writes record, entry and enable bit back. For a playable macro, ApplyAssignment
 * also calls PackMacroSlots with the library. The changed flag marks a key that now does something
 * other than its default. BasicFunctions and BasicFunctionCode look labels up in a fixed table
 * named in two languages.
 */
#include "keyassign/assignment_compiler.h"

#include <algorithm>

#include "config/key_table.h"
#include "config/utf_text.h"

namespace tarsel {
namespace {

// Host actions ask the keyboard to report the key; the record keeps this code beside the path.
constexpr KeyMapEntry kHostActionData = {3, 0, 0x23, 2};
// The first byte of a key-map entry holds the function type; entries built below put these values
// there.
constexpr uint8_t kHostActionType = static_cast<uint8_t>(FunctionType::HostAction);
constexpr uint8_t kMacroType = static_cast<uint8_t>(FunctionType::Macro);
constexpr uint8_t kConsumerType = static_cast<uint8_t>(FunctionType::Consumer);

// Each row holds an English label, a Chinese label and the four-byte entry; BasicFunctionCode
// matches only the label of the chosen language.
constexpr BasicFunction kBasicFunctions[] = {
    {u"Search", u"搜索", {0x00, 0xE3, 0x09, 0x00}},
    {u"Run", u"运行", {0x00, 0xE3, 0x15, 0x00}},
    {u"Media Player", u"多媒体播放器", {0x03, 0x00, 0x83, 0x01}},
    {u"Prev", u"上一曲", {0x03, 0x00, 0xB6, 0x00}},
    {u"Next", u"下一曲", {0x03, 0x00, 0xB5, 0x00}},
    {u"Play/Pause", u"播放/暂停", {0x03, 0x00, 0xCD, 0x00}},
    {u"Stop", u"停止", {0x03, 0x00, 0xB7, 0x00}},
    {u"Vol+", u"音量+", {0x03, 0x00, 0xE9, 0x00}},
    {u"Vol-", u"音量-", {0x03, 0x00, 0xEA, 0x00}},
    {u"Mute", u"静音", {0x03, 0x00, 0xE2, 0x00}},
    {u"New", u"新建", {0x00, 0xE0, 0x11, 0x00}},
    {u"Cut", u"剪切", {0x00, 0xE0, 0x1B, 0x00}},
    {u"Copy", u"复制", {0x00, 0xE0, 0x06, 0x00}},
    {u"Paste", u"粘贴", {0x00, 0xE0, 0x19, 0x00}},
    {u"Save", u"保存", {0x00, 0xE0, 0x16, 0x00}},
    {u"Print", u"打印", {0x00, 0xE0, 0x13, 0x00}},
    {u"Select All", u"全选", {0x00, 0xE0, 0x04, 0x00}},
    {u"Max", u"最大化", {0x00, 0xE2, 0x2C, 0x1B}},
    {u"Min", u"最小化", {0x00, 0xE2, 0x2C, 0x11}},
    {u"Computer", u"我的电脑", {0x03, 0x00, 0x94, 0x01}},
    {u"Task Management", u"任务管理器", {0x00, 0xE0, 0xE2, 0x4C}},
    {u"Homepage", u"浏览器-主页", {0x03, 0x00, 0x23, 0x02}},
    {u"Close", u"关闭窗口", {0x00, 0xE2, 0x3D, 0x00}},
};

KeyMapEntry& EntryOf(DeviceStateBlock& block, std::size_t k) {
  // The entry sits at the key's position in the map, not at index k.
  return block.keyMap[MapEntryIndex(KeyTable[k].position)];
}

void SetEnableBit(DeviceStateBlock& block, std::size_t k, bool enabled) {
  const uint8_t bit = KeyTable[k].enableBit;
  // Eight keys per byte, lowest bit first: enableBit 13 is bit 5 of byte 1.
  const uint8_t mask = uint8_t(1u << (bit % 8));
  if (enabled) {
    block.keyEnable[bit / 8] |= mask;
  } else {
    block.keyEnable[bit / 8] &= uint8_t(~mask);
  }
}

// Key code and path are left as they were.
void ClearRecord(ActionRecord& record) {
  record.kind = KindSingle;
  record.dataLength = 0;
  record.data.fill(0);
}

void SetFunctionCode(ActionRecord& record, const KeyMapEntry& code) {
  // Only the first bytes of data are overwritten; the rest keep their values.
  std::copy(code.begin(), code.end(), record.data.begin());
}

// Copies the path and its terminator, cut to the field's 255 code units; later bytes stay.
void StorePath(ActionRecord& record, std::u16string_view path) {
  WriteUtf16Field(record.path, path);
}

// A macro row the keyboard can play: one of its 32 slots, holding a named (hence packed) record.
bool IsPlayableMacro(int32_t index, const MacroLibrary& library) {
  if (index < 0 || index >= int32_t(kMacroSlotCount)) return false;
  // Every record from 0 through index must be named: index 2 with record 1 unnamed is not
  // playable.
  for (int32_t i = 0; i <= index; ++i) {
    if (!library.records[std::size_t(i)].IsNamed()) return false;
  }
  return true;
}

}  // namespace

std::span<const BasicFunction> BasicFunctions() {
  return kBasicFunctions;
}

// The first row whose label matches wins; an unknown label gives nullopt.
std::optional<KeyMapEntry> BasicFunctionCode(std::u16string_view label, Language language) {
  for (const BasicFunction& function : kBasicFunctions) {
    const std::u16string_view name = Pick(language, function.english, function.chinese);
    if (name == label) return function.code;
  }
  return std::nullopt;
}

KeyMapEntry SingleKeyEntry(uint8_t usage) {
  // Three usages become consumer entries with the usage in the third byte, 0x83 also gets 0x01 in
  // the fourth; any other usage is a plain entry.
  switch (usage) {
    case 0x83:
      return {kConsumerType, 0, 0x83, 0x01};
    case 0xCD:
    case 0xE9:
    case 0xEA:
      return {kConsumerType, 0, usage, 0};
    default:
      return {0, 0, usage, 0};
  }
}

std::optional<CompiledAssignment> CompileAssignment(std::size_t k, const PendingAssignment& pending,
                                                    const AssignmentInputs& inputs) {
  // An index past the key table compiles to nothing.
  if (k >= kKeyCount) return std::nullopt;
  const KeyTableEntry& key = KeyTable[k];
  CompiledAssignment out{k, inputs.config.store.records[k],
                         inputs.config.block.keyMap[MapEntryIndex(key.position)]};
  ActionRecord& record = out.record;
  KeyMapEntry& entry = out.entry;
  const KeyLabels& labels = inputs.labels;

  // Returns before the enable check at the end, so pending.keyEnabled is not read here.
  if (pending.count == kDefaultButtonCount) {
    ClearRecord(record);
    entry = key.defaultEntry;
    return out;  // enabled, not marked
  }

  // The count can exceed what was captured; dataLength never goes above kPendingKeyCount.
  const uint8_t capturedCount = uint8_t(std::min<uint32_t>(pending.count, kPendingKeyCount));
  switch (pending.kind) {
    case KindSingle:
      record.kind = KindSingle;
      record.data = pending.keys;
      record.dataLength = capturedCount;
      // Only a single captured key changes the entry; for other counts the record keeps the keys
      // but the entry stays as stored.
      if (pending.count != 1) break;
      if (pending.keys[0] == key.defaultKeyCode) {
        // The key back on its own function: nothing to remember, nothing to mark.
        ClearRecord(record);
        entry = key.defaultEntry;
      } else {
        out.changed = true;
        entry = SingleKeyEntry(labels.UsageOf(pending.keys[0]));
      }
      break;

    case KindCombine:
      record.kind = KindCombine;
      record.data = pending.keys;
      record.dataLength = capturedCount;
      // The entry takes the usages of the first three captured keys whatever the count; only a
      // count above one marks the key.
      entry = {0, labels.UsageOf(pending.keys[0]), labels.UsageOf(pending.keys[1]),
               labels.UsageOf(pending.keys[2])};
      out.changed = pending.count > 1;
      break;

    case KindMacro:
      record.kind = KindMacro;
      SetFunctionCode(record, {kMacroType, 1, uint8_t(pending.macroIndex & 0xFF), 0});
      // The record keeps the macro code even for an unplayable macro, whose entry then stays as
      // stored and is not marked.
      if (!IsPlayableMacro(pending.macroIndex, inputs.library)) break;
      entry = {kMacroType, 1, uint8_t(pending.macroIndex), 0};
      out.changed = true;
      out.packMacroSlots = true;
      break;

    case KindBasic:
      record.kind = KindBasic;
      // Marked even when the label is not found; the entry and data then keep their stored values.
      out.changed = true;
      if (const std::optional<KeyMapEntry> code =
              BasicFunctionCode(pending.functionLabel, inputs.language)) {
        entry = *code;
        SetFunctionCode(record, *code);
      }
      break;

    case KindPlaySound:
    case KindStartup:
    case KindOpenFile:
    case KindOpenFolder: {
      // The keyboard reports the key's own code; the host finds this record by it.
      const uint8_t reportedCode = record.keyCode;
      out.changed = true;
      record.kind = pending.kind;
      record.keyCode = key.defaultKeyCode;
      entry = {kHostActionType, 0, reportedCode, 0};
      SetFunctionCode(record, kHostActionData);
      StorePath(record, pending.hostPath);
      break;
    }

    case KindDefault:
      ClearRecord(record);
      entry = key.defaultEntry;
      break;

    default:
      break;
  }
  // Only a keyEnabled of exactly 1 enables the key.
  out.enabled = pending.keyEnabled == 1;
  // A disabled key does something other than its default, whatever it was assigned.
  if (!out.enabled) out.changed = true;
  return out;
}

std::optional<CompiledAssignment> CompileKeyEnable(std::size_t k, bool enabled,
                                                   const Configuration& config) {
  if (k >= kKeyCount) return std::nullopt;
  CompiledAssignment out{k, config.store.records[k],
                         config.block.keyMap[MapEntryIndex(KeyTable[k].position)]};
  out.enabled = enabled;
  // An enabled key is not marked, whatever its stored assignment.
  out.changed = !enabled;
  return out;
}

void ApplyAssignment(const CompiledAssignment& compiled, Configuration& config,
                     const MacroLibrary& library) {
  const std::size_t k = compiled.key;
  // Out-of-range keys leave the configuration untouched.
  if (k >= kKeyCount) return;
  config.store.records[k] = compiled.record;
  EntryOf(config.block, k) = compiled.entry;
  SetEnableBit(config.block, k, compiled.enabled);
  // Only a playable macro assignment sets packMacroSlots, so other assignments leave the block's
  // macro slots alone.
  if (compiled.packMacroSlots) PackMacroSlots(library, config.block);
}

}  // namespace tarsel
