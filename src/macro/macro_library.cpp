/*
 * Keeps the macro library as one fixed block of bytes that goes whole to MacroDefine.bin and back:
 * a load empties the block, copies in as much of the file as there is, and on a first start writes
 * an empty file. Records are used from record 0 up to the first free one, and that same run gives
 * the macro list's names and the keyboard slots they are packed into. Each slot gets the loop
 * count high byte first, then the device event bytes.
 */
#include "macro/macro_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "config/atomic_file.h"
#include "config/utf_text.h"

namespace tarsel {

// The library is copied with memcpy and written through a byte pointer, which is only valid for a
// trivially copyable type.
static_assert(std::is_trivially_copyable_v<MacroLibrary>);

std::u16string MacroRecord::Name() const {
  return ReadUtf16Field(name);
}

// Zeroing first means a shorter new name leaves no units of the old one behind its terminator.
void MacroRecord::SetName(std::u16string_view text) {
  name.fill(0);
  WriteUtf16Field(name, text);
}

std::filesystem::path MacroFilePath(const std::filesystem::path& programFolder) {
  return programFolder / kMacroFileName;
}

// A short file fills only the first records; the rest keep what the library held. LoadMacroFile
// has zeroed them, so there they stay empty.
void ParseMacroBytes(std::span<const uint8_t> bytes, MacroLibrary& library) {
  std::memcpy(&library, bytes.data(), std::min(bytes.size(), sizeof(MacroLibrary)));
}

// Reads at most sizeof(MacroLibrary) bytes, so anything longer in the file is ignored.
MacroLoadResult LoadMacroFile(MacroLibrary& library, const std::filesystem::path& programFolder) {
  library = MacroLibrary{};
  const std::filesystem::path path = MacroFilePath(programFolder);
  std::vector<uint8_t> bytes;
  const FileStatus read = ReadFilePrefix(path, sizeof(MacroLibrary), bytes);
  if (read.ok()) {
    ParseMacroBytes(bytes, library);
    return {MacroLoadOutcome::Loaded, {}};
  }
  // Only a file that is really absent is a first start; anything else in the way is kept.
  std::error_code error;
  // A read failure other than ENOENT, or a path that exists but could not be read, is reported
  // without writing, so that file is never replaced by an empty library.
  if (read.systemError != ENOENT || std::filesystem::exists(path, error)) {
    return {MacroLoadOutcome::NotLoaded, read};
  }
  // The empty library just set up is what gets written.
  const FileStatus written = SaveMacroFile(library, programFolder);
  if (!written.ok()) return {MacroLoadOutcome::NotLoaded, written};
  return {MacroLoadOutcome::Created, {}};
}

FileStatus SaveMacroFile(const MacroLibrary& library, const std::filesystem::path& programFolder) {
  // The in-memory layout is the file format, so the whole block is written as it stands.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&library);
  return ReplaceFileAtomically(MacroFilePath(programFolder), {bytes, sizeof(MacroLibrary)});
}

std::vector<std::u16string> MacroNames(const MacroLibrary& library) {
  std::vector<std::u16string> names;
  for (const MacroRecord& record : library.records) {
    // The list stops at the first free record, so named records after a free one are not listed.
    if (!record.IsNamed()) break;
    names.push_back(record.Name());
  }
  return names;
}

MacroSlot PackMacroSlot(const MacroRecord& record) {
  MacroSlot slot{};
  const uint16_t loops = record.LoopCount();
  // The record stores the count little-endian, but the slot takes it high byte first. For example,
  // 300 (0x012C) gives slot[0] = 0x01 and slot[1] = 0x2C.
  slot[0] = uint8_t(loops >> 8);
  slot[1] = uint8_t(loops & 0xFF);
  std::copy(record.deviceEvents.begin(), record.deviceEvents.end(), slot.begin() + 2);
  return slot;
}

std::size_t PackMacroSlots(const MacroLibrary& library, DeviceStateBlock& block) {
  std::size_t packed = 0;
  // Stops at the first free record or after kMacroSlotCount slots, whichever comes first. Slots
  // beyond that are not touched.
  while (packed < kMacroSlotCount && library.records[packed].IsNamed()) {
    block.macroSlots[packed] = PackMacroSlot(library.records[packed]);
    ++packed;
  }
  return packed;
}

// Tries the numbers from 1 upward and returns the first name not given. For example, with
// "Macro_001" and "Macro_002" taken, it returns "Macro_003".
std::u16string NewMacroName(std::span<const std::u16string> existingNames) {
  for (int number = 1;; ++number) {
    // The prefix pads the number to three digits: 7 gives "Macro_007" and 42 gives "Macro_042".
    const char* prefix = number < 10 ? "Macro_00" : number < 99 ? "Macro_0" : "Macro_";
    const std::string text = prefix + std::to_string(number);
    const std::u16string candidate(text.begin(), text.end());
    if (std::find(existingNames.begin(), existingNames.end(), candidate) == existingNames.end()) {
      return candidate;
    }
  }
}

}  // namespace tarsel
