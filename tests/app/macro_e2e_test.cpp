// A macro from the keyboard to the keyboard: the program on the Qt adapter with the real key
// source records A pressed and released 150 ms later in the Macro Manager, OK stores it, the
// macro is assigned to a key and Save sends it to tarsel-kbdsim, whose macro slot then holds the
// bytes the slot format gives for that macro.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "adapters/qt/mouse_events.h"
#include "adapters/qt/wired_program.h"
#include "config/key_table.h"
#include "keyassign/assignment_compiler.h"
#include "qt/keys/qt_key_source.h"
#include "support/kbdsim_process.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

// The visible Macro Manager window (416 x 438), or nullptr.
QWidget* MacroManagerWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->size() == QSize(416, 438)) return w;
  }
  return nullptr;
}

void SendKey(QWidget& w, QEvent::Type type, quint64 timestamp) {
  QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  event.setTimestamp(timestamp);
  QCoreApplication::sendEvent(&w, &event);
  QApplication::processEvents();
}

TEST(MacroEndToEndTest, ARecordedMacroReachesTheKeyboardsMacroSlot) {
  SimFolder sim;
  KbdsimProcess keyboard{sim.Discovery(), sim.Root() / "kbdsim.log"};
  ASSERT_TRUE(keyboard.Ready());
  ProgramFolderWithSkins folder;
  QtKeySource keys;
  WiredProgram program(folder.path(), sim.Discovery(), {.keys = &keys});
  ASSERT_TRUE(program.WaitForKeyboard());
  Configuration& config = program.config();
  QWidget& main = program.Widget();

  // In the Macro Manager: New, delays on, record A down and up 150 ms apart (as the window system
  // stamped them), stop, OK.
  bool recorded = false;
  QTimer::singleShot(0, [&] {
    QWidget* manager = nullptr;
    if (!RunBesideSimulator([&] { return (manager = MacroManagerWindow()) != nullptr; })) return;
    Click(*manager, {40, 380});   // New
    Click(*manager, {375, 175});  // Record Delay between keystrokes
    Click(*manager, {300, 110});  // Start Recording
    SendKey(*manager, QEvent::KeyPress, 700000);
    SendKey(*manager, QEvent::KeyRelease, 700150);
    Click(*manager, {300, 110});  // Stop Recording
    recorded = true;
    Click(*manager, {300, 410});  // OK
  });
  Click(main, {100, 350});  // Macro Management; returns when the manager has closed
  ASSERT_TRUE(recorded);
  MacroLibrary stored{};
  ASSERT_EQ(LoadMacroFile(stored, folder.path()).outcome, MacroLoadOutcome::Loaded);
  ASSERT_EQ(stored.records[0].Name(), u"Macro_001");

  // The key-assignment dialog's result for "Macro_001" on the key Q, through the compiler.
  const std::size_t k = 16;
  PendingAssignment pending;
  pending.kind = KindMacro;
  pending.count = 1;
  pending.macroIndex = 0;
  const KeyLabels labels = KeyLabels::BuildKeyLabels();
  const std::optional<CompiledAssignment> compiled =
      CompileAssignment(k, pending, {config, stored, labels, Language::English});
  ASSERT_TRUE(compiled);
  ApplyAssignment(*compiled, config, stored);

  const std::size_t from = keyboard.Log().size();
  Click(main, {950, 620});  // Save
  const std::vector<LoggedReport> log = keyboard.Log();
  std::vector<uint8_t> slot;
  for (std::size_t i = from; i < log.size(); ++i) {
    const std::vector<uint8_t>& r = log[i].bytes;
    if (log[i].kind != "feature-set" || r.size() < 4 || r[1] != 0x11 || r[3] != 0) continue;
    for (std::size_t j = i + 1; j < log.size() && slot.size() < 192; ++j) {
      if (log[j].kind != "page-write") continue;
      slot.insert(slot.end(), log[j].bytes.end() - 64, log[j].bytes.end());
    }
    break;
  }
  // Loop count 1, high byte first; A (usage 04) pressed after 1 ms, released after 150 ms in
  // the long form (7F | release bit, usage, 00 96); then zeros.
  std::vector<uint8_t> expected(192, 0);
  const std::vector<uint8_t> head = {0x00, 0x01, 0x01, 0x04, 0xFF, 0x04, 0x00, 0x96};
  std::copy(head.begin(), head.end(), expected.begin());
  EXPECT_EQ(slot, expected);
  const KeyMapEntry entry = config.block.keyMap[MapEntryIndex(KeyTable[k].position)];
  EXPECT_EQ(entry, (KeyMapEntry{4, 1, 0, 0}));
}

}  // namespace
}  // namespace tarsel::testing
