// Turns the key-assignment dialog's choice into the key's action record and key-map entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/action_store.h"
#include "config/configuration.h"
#include "config/key_labels.h"
#include "config/language.h"
#include "macro/macro_library.h"

namespace tarsel {

// count value meaning the dialog's Default button was used, whatever the kind says.
inline constexpr uint32_t kDefaultButtonCount = 255;
inline constexpr std::size_t kPendingKeyCount = 255;

struct PendingAssignment {
  uint8_t kind = KindDefault;                    // an ActionKind
  uint32_t count = 0;                            // captured key codes, or kDefaultButtonCount
  std::array<uint8_t, kPendingKeyCount> keys{};  // key codes in the order pressed, zero-filled
  std::u16string functionLabel;                  // KindBasic: the function chosen in the tree
  int32_t macroIndex = -1;                       // KindMacro: row of the macro list; -1 none
  std::u16string hostPath;  // host kinds: file or folder; stored cut to 255 code units
  uint8_t keyEnabled = 1;   // 0 when the dialog's disable option is set
};

struct BasicFunction {
  std::u16string_view english;
  std::u16string_view chinese;
  KeyMapEntry code;
};

// The basic functions in the order of the function tree.
std::span<const BasicFunction> BasicFunctions();

// The function code of a basic function's name in the given language (that of the interface);
// the first equal name wins.
std::optional<KeyMapEntry> BasicFunctionCode(std::u16string_view label, Language language);

// What a single key sends: [0, 0, usage, 0], or a consumer entry for the media usages.
KeyMapEntry SingleKeyEntry(uint8_t usage);

// What compiling reads: the live configuration, the master macro library, the key label table
// and the interface language (the basic functions are chosen by their name in it).
struct AssignmentInputs {
  const Configuration& config;
  const MacroLibrary& library;
  const KeyLabels& labels;
  Language language = Language::English;
};

// One key's assignment as compiled: everything it changes, for the caller to apply and save.
struct CompiledAssignment {
  std::size_t key = 0;  // key index 0..107
  ActionRecord record;  // the key's new action record
  KeyMapEntry entry{};  // its new key-map entry
  bool enabled = true;  // its bit in the key-enable bitmap
  // Whether the keyboard picture marks the key as doing something of its own (the caller's
  // marker for the key is replaced by this).
  bool changed = false;
  // A macro the keyboard can play: the library's macros go into the block's macro slots.
  bool packMacroSlots = false;
};

// Compiles the dialog's choice for key index k against the live configuration, changing nothing.
// With the Default button the key gets its factory function and is enabled; otherwise its enable
// bit follows pending.keyEnabled. nullopt when k is not a key index.
std::optional<CompiledAssignment> CompileAssignment(std::size_t k, const PendingAssignment& pending,
                                                    const AssignmentInputs& inputs);

// Key k keeps its function and is enabled or disabled; a disabled key is marked changed. nullopt
// when k is not a key index.
std::optional<CompiledAssignment> CompileKeyEnable(std::size_t k, bool enabled,
                                                   const Configuration& config);

// Writes the compiled record, entry and enable bit into the live block and store, and packs the
// library's macros into the block's slots when the assignment asks for it. Saving is the
// caller's.
void ApplyAssignment(const CompiledAssignment& compiled, Configuration& config,
                     const MacroLibrary& library);

}  // namespace tarsel
