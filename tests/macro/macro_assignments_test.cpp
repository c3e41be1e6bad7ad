// Keys assigned to macros follow them when the macro manager moved or deleted them.
#include "macro/macro_assignments.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/key_table.h"
#include "factory_settings.h"
#include "support/fake_key_capture.h"
#include "support/virtual_clock.h"

namespace tarsel {
namespace {

// Finds key k's entry in the key map through its KeyTable position.
KeyMapEntry& EntryOf(DeviceStateBlock& block, std::size_t k) {
  return block.keyMap[MapEntryIndex(KeyTable[k].position)];
}

// Key k plays macro slot, as the assignment compiler stores it.
void AssignMacro(DeviceStateBlock& block, ActionStore& store, std::size_t k, uint8_t slot) {
  // The action record and the key map entry both carry 4, 1, slot, so the test can check that both
  // follow a move.
  store.records[k].kind = KindMacro;
  store.records[k].data[0] = 4;
  store.records[k].data[1] = 1;
  store.records[k].data[2] = slot;
  EntryOf(block, k) = {4, 1, slot, 0};
}

// Macros a, b and c sit in slots 0..2. Deleting b leaves slot 1's macro with nowhere to go and
// moves c from slot 2 to slot 1.
TEST(MacroAssignmentsTest, KeysFollowMovedMacrosAndLoseDeletedOnes) {
  MacroLibrary library{};
  library.records[0].SetName(u"a");
  library.records[1].SetName(u"b");
  library.records[2].SetName(u"c");
  const KeyLabels labels = KeyLabels::BuildKeyLabels();
  testing::FakeKeyCapture capture;
  testing::VirtualClock clock;
  MacroEditor editor(labels, capture, clock);
  editor.Open(library);
  editor.SelectMacro(1);
  ASSERT_TRUE(editor.DeleteSelectedMacro());

  auto block = std::make_unique<DeviceStateBlock>(FactorySettings());
  auto store = std::make_unique<ActionStore>();
  AssignMacro(*block, *store, 10, 0);
  AssignMacro(*block, *store, 11, 1);
  AssignMacro(*block, *store, 12, 2);
  AssignMacro(*block, *store, 13, 7);  // a slot without a macro when the manager opened
  // This clears the whole byte holding key 11's enable bit, so the check below shows that losing
  // the macro turns the key back on.
  block->keyEnable[KeyTable[11].enableBit / 8] = 0;

  // The result is true because at least one assignment changed.
  EXPECT_TRUE(FollowMacroMoves(editor.SlotMoves(), *block, *store));
  EXPECT_EQ(EntryOf(*block, 10), (KeyMapEntry{4, 1, 0, 0}));
  // Key 11 played the deleted macro, so it gets its KeyTable default entry and a KindSingle
  // record.
  EXPECT_EQ(EntryOf(*block, 11), KeyTable[11].defaultEntry);
  EXPECT_EQ(store->records[11].kind, KindSingle);
  EXPECT_NE(block->keyEnable[KeyTable[11].enableBit / 8] & (1u << (KeyTable[11].enableBit % 8)),
            0u);
  EXPECT_EQ(EntryOf(*block, 12), (KeyMapEntry{4, 1, 1, 0}));
  EXPECT_EQ(store->records[12].data[2], 1);
  // Slot 7 held no macro at open, so key 13 keeps its assignment.
  EXPECT_EQ(EntryOf(*block, 13), (KeyMapEntry{4, 1, 7, 0}));
  EXPECT_EQ(store->records[13].kind, KindMacro);

  // Nothing moved: nothing changes.
  editor.Open(library);
  // Reopening resets the moves, so every slot maps to itself and nothing is reported.
  EXPECT_FALSE(FollowMacroMoves(editor.SlotMoves(), *block, *store));
}

}  // namespace
}  // namespace tarsel
