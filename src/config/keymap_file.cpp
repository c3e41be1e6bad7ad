/*
 * Reads and writes keymap.bin as the raw bytes of the device state block followed by the action
 * store. Loading reads at most one keymap file's worth of bytes, copies what is present over the
 * live pair and stamps the key codes. Only a file that is truly absent is recreated. Saving writes
 * either the live pair or the saved copies by atomic replacement. LoadKeymapAtStartup empties the
 * store before loading and takes the saved copies after it.
 */
#include "config/keymap_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "config/atomic_file.h"

namespace tarsel {
namespace {

// The raw memcpy reads and writes below are only valid while both records stay trivially copyable.
static_assert(std::is_trivially_copyable_v<DeviceStateBlock>);
static_assert(std::is_trivially_copyable_v<ActionStore>);

// Copies as many leading bytes of the record as the input holds; returns the bytes consumed.
template <typename Record>
std::size_t FillPrefix(std::span<const uint8_t> bytes, Record& record) {
  // With short input, the bytes of record past n keep their previous values.
  const std::size_t n = std::min(bytes.size(), sizeof(Record));
  std::memcpy(&record, bytes.data(), n);
  return n;
}

}  // namespace

std::filesystem::path KeymapFilePath(const std::filesystem::path& programFolder) {
  return programFolder / kKeymapFileName;
}

void ParseKeymapBytes(std::span<const uint8_t> bytes, DeviceStateBlock& block, ActionStore& store,
                      bool actionsOnly) {
  // This is computed even with actionsOnly, so the store is always read from the position after
  // the block. Input shorter than a block gives an empty subspan and leaves the store untouched.
  const std::size_t blockBytes = std::min(bytes.size(), sizeof(DeviceStateBlock));
  if (!actionsOnly) FillPrefix(bytes.first(blockBytes), block);
  FillPrefix(bytes.subspan(blockBytes), store);
}

std::vector<uint8_t> SerializeKeymap(const DeviceStateBlock& block, const ActionStore& store) {
  std::vector<uint8_t> bytes(sizeof(KeymapFile));
  std::memcpy(bytes.data(), &block, sizeof(block));
  std::memcpy(bytes.data() + sizeof(block), &store, sizeof(store));
  return bytes;
}

KeymapLoadResult LoadKeymapFile(Configuration& config, const std::filesystem::path& programFolder,
                                bool actionsOnly) {
  const std::filesystem::path path = KeymapFilePath(programFolder);
  std::vector<uint8_t> bytes;
  const FileStatus read = ReadFilePrefix(path, sizeof(KeymapFile), bytes);
  if (read.ok()) {
    ParseKeymapBytes(bytes, config.block, config.store, actionsOnly);
    // Runs after parsing so that the file's bytes cannot overwrite the stamped key codes.
    ResetKeyCodes(config.store);
    return {KeymapLoadOutcome::Loaded, {}};
  }
  // Only a file that is really absent is a first run; anything else in the way is kept as it is.
  std::error_code error;
  // Both checks must agree before the file counts as absent: the read failed with ENOENT, and the
  // path does not exist.
  const bool absent = read.systemError == ENOENT && !std::filesystem::exists(path, error);
  if (!absent) return {KeymapLoadOutcome::NotLoaded, read};

  // Only the store is emptied; the new file records the current live block.
  config.store = ActionStore{};
  const FileStatus written =
      ReplaceFileAtomically(path, SerializeKeymap(config.block, config.store));
  if (!written.ok()) return {KeymapLoadOutcome::NotCreated, written};
  return {KeymapLoadOutcome::Created, {}};
}

FileStatus SaveKeymapFile(const Configuration& config, const std::filesystem::path& programFolder,
                          KeymapSource source) {
  // Saved writes the copies the keyboard last confirmed instead of the live pair.
  const bool saved = source == KeymapSource::Saved;
  return ReplaceFileAtomically(KeymapFilePath(programFolder),
                               SerializeKeymap(saved ? config.savedBlock : config.block,
                                               saved ? config.savedStore : config.store));
}

KeymapLoadResult LoadKeymapAtStartup(Configuration& config,
                                     const std::filesystem::path& programFolder) {
  // Emptied first so that any part of the store a short file does not cover starts out empty; the
  // block is not reset.
  config.store = ActionStore{};
  const KeymapLoadResult result = LoadKeymapFile(config, programFolder, false);
  // Runs again whatever the load's outcome, so a store left empty by a failed load still gets its
  // key codes.
  ResetKeyCodes(config.store);
  // Taken last, so the saved pair matches exactly what was loaded and stamped.
  config.TakeSavedBlockCopy();
  config.TakeSavedActionsCopy();
  return result;
}

}  // namespace tarsel
