/*
 * Checks the single-byte fields of a device state block, and the kind of each action record,
 * against the values they may hold, and reports the first one outside. A table gives each block
 * field its offset, labels, accepting test and range text, so the block check reads each byte at
 * its offset in table order. The byte-span check copies a file's bytes into a heap-allocated
 * keymap file. It checks the block first and the store only when the whole store is present.
 */
#include "config/configuration_ranges.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace tarsel {
namespace {

// Both bounds are inclusive: Within(10, 1, 10) is true.
constexpr bool Within(uint8_t value, uint8_t low, uint8_t high) {
  return value >= low && value <= high;
}

// The listed effects, and 15 and 16, which the lighting panel gives direction buttons although
// the list does not name them: a keyboard may report them.
constexpr bool IsKnownEffect(uint8_t code) {
  // Example: 7, 9, 14 and 50 are rejected, while 16 and 55 are accepted.
  return Within(code, 1, 6) || code == 8 || Within(code, 10, 13) || code == 15 || code == 16 ||
         Within(code, 51, 55);
}

// The kinds a stored record has; KindDefault exists only while the key dialog is open.
constexpr bool IsStoredKind(uint8_t kind) {
  // The range text "0-7, 255" reported by the store check is written by hand and has to follow
  // these constants.
  return kind <= KindOpenFolder || kind == KindNone;
}

// accepts is a plain function pointer, so the table's lambdas must not capture. allowed is the
// text that reports quote.
struct BlockField {
  std::string_view name;
  std::u16string_view english;
  std::u16string_view chinese;
  std::size_t offset;
  bool (*accepts)(uint8_t);
  std::string_view allowed;
};

// In the block's order, so the first field found is the first in the file.
constexpr BlockField kBlockFields[] = {
    {"reportRate", u"USB Report Rate", u"USB报告率", offsetof(DeviceStateBlock, reportRate),
     [](uint8_t v) { return Within(v, 0, 3); }, "0-3"},
    {"responseTime", u"Response Time", u"按键响应时间", offsetof(DeviceStateBlock, responseTime),
     [](uint8_t v) { return Within(v, 1, 10); }, "1-10"},
    {"effect", u"Effect", u"效果", offsetof(DeviceStateBlock, effect), IsKnownEffect,
     "1-6, 8, 10-13, 15, 16, 51-55"},
    {"speed", u"Speed", u"速度", offsetof(DeviceStateBlock, speed),
     [](uint8_t v) { return Within(v, 0, 9); }, "0-9"},
    {"brightness", u"Brightness", u"亮度", offsetof(DeviceStateBlock, brightness),
     [](uint8_t v) { return Within(v, 0, 50); }, "0-50"},
    {"colorChoice", u"Colour", u"颜色", offsetof(DeviceStateBlock, colorChoice),
     [](uint8_t v) { return Within(v, 1, 8); }, "1-8"},
    {"direction", u"Direction", u"方向", offsetof(DeviceStateBlock, direction),
     [](uint8_t v) { return Within(v, 1, 4); }, "1-4"},
    {"gameMode", u"Game Mode", u"游戏模式", offsetof(DeviceStateBlock, gameMode),
     [](uint8_t v) { return Within(v, 0, 1); }, "0-1"},
    {"winLock", u"Win Lock", u"Win Lock模式", offsetof(DeviceStateBlock, winLock),
     [](uint8_t v) { return Within(v, 0, 1); }, "0-1"},
};

}  // namespace

std::optional<FieldOutOfRange> FindFieldOutOfRange(const DeviceStateBlock& block) {
  // Each listed field is read as one byte at its offset in the block.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
  for (const BlockField& field : kBlockFields) {
    const uint8_t value = bytes[field.offset];
    if (!field.accepts(value)) {
      // record stays empty, which marks the problem as a block field.
      return FieldOutOfRange{field.name, field.english, field.chinese, value, field.allowed, {}};
    }
  }
  return std::nullopt;
}

std::optional<FieldOutOfRange> FindFieldOutOfRange(const ActionStore& store) {
  // Stops at the first bad record; its zero-based index is reported as record.
  for (std::size_t i = 0; i < store.records.size(); ++i) {
    const uint8_t kind = store.records[i].kind;
    if (!IsStoredKind(kind)) {
      return FieldOutOfRange{"kind", u"Key function", u"按键功能", kind, "0-7, 255", i};
    }
  }
  return std::nullopt;
}

std::optional<FieldOutOfRange> FindFieldOutOfRange(std::span<const uint8_t> fileBytes) {
  // Too few bytes for a block yields nothing, which callers cannot tell apart from a file with no
  // problem.
  if (fileBytes.size() < sizeof(DeviceStateBlock)) return std::nullopt;
  // A keymap file is about 200 KB, so it is allocated on the heap rather than the stack.
  auto file = std::make_unique<KeymapFile>();
  // Copying into the struct avoids reading fields through a possibly misaligned pointer into the
  // span.
  std::memcpy(&file->block, fileBytes.data(), sizeof(DeviceStateBlock));
  if (auto problem = FindFieldOutOfRange(file->block)) return problem;
  // A file that holds the block but only part of the store is judged on the block alone; bytes
  // past one keymap file are never looked at.
  if (fileBytes.size() < sizeof(KeymapFile)) return std::nullopt;
  // The store is taken to start right after the block, the same layout SerializeKeymap writes.
  std::memcpy(&file->store, fileBytes.data() + sizeof(DeviceStateBlock), sizeof(ActionStore));
  return FindFieldOutOfRange(file->store);
}

std::string DescribeFieldOutOfRange(const FieldOutOfRange& problem) {
  std::string text(problem.field);
  // The record number is the zero-based index counted by the store check.
  if (problem.record) text += " of action record " + std::to_string(*problem.record);
  return text + " is " + std::to_string(problem.value) + ", outside " +
         std::string(problem.allowed);
}

}  // namespace tarsel
