// The keyboard picture: change markers, highlights, the key click into the key-assignment
// dialog, and the colour view of the DIY layouts.
#include <gtest/gtest.h>

#include <functional>

#include "content_fixture.h"
#include "lighting/color_view.h"
#include "mainwindow/keyboard_view.h"

namespace tarsel::testing {
namespace {

constexpr std::size_t kA = 63;  // "A"

// Returns a reference to the key's entry in the device block's key map, found through the key's
// table position, so writes land in the configuration itself.
KeyMapEntry& EntryOf(Configuration& c, std::size_t k) {
  return c.block.keyMap[MapEntryIndex(KeyTable[k].position)];
}

// Clears the key's enable bit. Bit n lives in byte n/8 at position n%8; bit 13, for example, is
// byte 1 with mask ~0x20.
void Disable(Configuration& c, std::size_t k) {
  const uint8_t bit = KeyTable[k].enableBit;
  c.block.keyEnable[bit / 8] &= uint8_t(~(1u << (bit % 8)));
}

// Each case edits a factory configuration and expects only its own key's mark to follow the edit.
// Macro kind 4 counts as changed whatever its slot, a lone modifier byte does not, and a disabled
// key counts unless it is Fn.
TEST(RecomputeKeyChanged, MarksWhatDiffersFromTheDefault) {
  struct Case {
    const char* what;
    std::size_t key;
    std::function<void(Configuration&)> edit;
    bool changed;
  } cases[] = {
      {"factory state", kA, [](Configuration&) {}, false},
      {"macro entry, even an empty slot", kA,
       [](Configuration& c) {
         EntryOf(c, kA) = {4, 0, 7, 0};
       },
       true},
      {"other main key", kA, [](Configuration& c) { EntryOf(c, kA)[2] = 0x05; }, true},
      {"modifier byte alone", kA, [](Configuration& c) { EntryOf(c, kA)[1] = 0xE0; }, false},
      {"record of another kind", kA,
       [](Configuration& c) { c.store.records[kA].kind = KindCombine; }, true},
      {"single key of its own code", kA,
       [](Configuration& c) {
         // A single-key record whose one data byte is the key's own code counts as unchanged. The
         // next case shows that another code, 0x42, counts as changed.
         ActionRecord& r = c.store.records[kA];
         r.data[0] = r.keyCode;
         r.dataLength = 1;
       },
       false},
      {"single key of another code", kA,
       [](Configuration& c) {
         c.store.records[kA].data[0] = 0x42;
         c.store.records[kA].dataLength = 1;
       },
       true},
      {"disabled key at its defaults", kA, [](Configuration& c) { Disable(c, kA); }, true},
      {"Fn, even disabled", kFnKeyIndex, [](Configuration& c) { Disable(c, kFnKeyIndex); }, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new factory configuration, so one case's edit never leaks into the next.
    auto config = std::make_unique<Configuration>();
    MakeFactoryConfiguration(*config);
    c.edit(*config);
    // The array starts all true, so any false afterwards was written by RecomputeKeyChanged and
    // not left over.
    std::array<bool, 255> changed{};
    changed.fill(true);
    RecomputeKeyChanged(*config, changed);
    EXPECT_EQ(changed[c.key], c.changed) << c.what;
    // Nothing else was touched by the edit.
    for (std::size_t k = 0; k < kKeyCount; ++k) {
      if (k != c.key) {
        EXPECT_FALSE(changed[k]) << c.what << " key " << k;
      }
    }
  }
}

class ContentKeyboardTest : public ContentTest {};

// Both A and Win are marked. The frame shows only A's highlight, at offset 63,107, and after the
// repaint Win's mark reads false.
TEST_F(ContentKeyboardTest, ChangedKeysAreLitButNeverTheWindowsKey) {
  Start();
  state().keyChanged[kA] = true;
  state().keyChanged[kWinKeyIndex] = true;
  host.Repaint();
  std::vector<std::pair<int, int>> lit;
  for (const DrawCall& c : host.lastFrame.calls) {
    if (c.kind == DrawCall::ImagePart && c.name == "kb_hl.png") lit.emplace_back(c.x, c.y);
  }
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{307 + 63, 211 + 107}}));
  EXPECT_FALSE(state().keyChanged[kWinKeyIndex]);
}

// keymap.bin holds A as KindBasic while memory holds KindSingle. The hook checks that the file's
// record is what the dialog runs on. The dialog's choice, a single key 0x42 with keyEnabled 0,
// becomes the usage of 0x42 in A's entry and clears A's enable bit. It goes to keymap.bin but not
// to the keyboard.
TEST_F(ContentKeyboardTest, KeyClickRunsTheDialogOnTheStoredRecordsAndCompilesItsChoice) {
  Start([](Configuration& c) { c.store.records[kA].kind = KindBasic; });
  config->store.records[kA].kind = KindSingle;  // differs from keymap.bin: reloaded before the run
  dialogPorts.onKeyDialog = [this] { EXPECT_EQ(config->store.records[kA].kind, KindBasic); };
  PendingAssignment single;
  single.kind = KindSingle;
  single.count = 1;
  single.keys[0] = 0x42;  // "B"
  single.keyEnabled = 0;
  dialogPorts.assignment = single;

  const Point a = KeyCentre(kA);
  host.Click(a.x, a.y);
  ASSERT_EQ(dialogPorts.keyRequests.size(), 1u);
  const KeyAssignmentRequest& r = dialogPorts.keyRequests[0];
  EXPECT_EQ(r.keyIndex, kA);
  EXPECT_EQ(r.keyCode, 0x41);
  EXPECT_EQ(r.usage, probe.keyLabels().UsageOf(0x41));
  EXPECT_EQ(state().hoveredKey, kA);

  EXPECT_EQ(EntryOf(*config, kA)[2], probe.keyLabels().UsageOf(0x42));
  EXPECT_TRUE(state().keyChanged[kA]);
  const uint8_t bit = KeyTable[kA].enableBit;
  // Reads A's enable bit with the same byte and shift that Disable uses; 0 means the key is off.
  EXPECT_EQ(block().keyEnable[bit / 8] >> (bit % 8) & 1, 0);
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Live));
  EXPECT_TRUE(device.calls.empty());  // the keyboard gets it with the next Save
}

// The cancelled run leaves keymap.bin and A's mark unchanged. Win and Fn open no dialog in the
// key-assignment view, so one request stays recorded and no key stays hovered.
TEST_F(ContentKeyboardTest, CancelledDialogChangesNothingAndWinFnOpenNothing) {
  Start();
  const std::vector<uint8_t> before = KeymapBytes();
  const Point a = KeyCentre(kA);
  host.Click(a.x, a.y);
  EXPECT_EQ(dialogPorts.keyRequests.size(), 1u);
  EXPECT_EQ(KeymapBytes(), before);
  EXPECT_FALSE(state().keyChanged[kA]);

  for (std::size_t k : {std::size_t{kWinKeyIndex}, std::size_t{kFnKeyIndex}}) {
    const Point p = KeyCentre(k);
    host.Click(p.x, p.y);
  }
  EXPECT_EQ(dialogPorts.keyRequests.size(), 1u);
  EXPECT_EQ(state().hoveredKey, kNoKey);
}

// Without keymap.bin there is nothing to reload from, so the in-memory KindMacro record reaches
// the dialog and is kept afterwards.
TEST_F(ContentKeyboardTest, KeyClickWithoutKeymapFileKeepsTheLiveRecords) {
  Start();
  config->store.records[kA].kind = KindMacro;
  std::filesystem::remove(folder.path() / kKeymapFileName);
  dialogPorts.onKeyDialog = [this] { EXPECT_EQ(config->store.records[kA].kind, KindMacro); };
  const Point a = KeyCentre(kA);
  host.Click(a.x, a.y);
  EXPECT_EQ(dialogPorts.keyRequests.size(), 1u);
  EXPECT_EQ(config->store.records[kA].kind, KindMacro);
  EXPECT_EQ(config->store.records[0].keyCode, KeyTable[0].defaultKeyCode);
}

// Under effect 53 the click writes colour page 2. Esc's red lands in bytes 20..23 of that page as
// 0,255,0,0, and no file is written.
TEST_F(ContentKeyboardTest, ColourViewColoursKeysOfTheCurrentLayout) {
  Start([](Configuration& c) { c.block.effect = 53; });
  state().colorEditView = true;
  dialogs.colourAnswer = Rgb{255, 0, 0};
  const Point esc = KeyCentre(0);
  host.Click(esc.x, esc.y);
  const ColorPage& page = block().colorPages[2];
  EXPECT_EQ((std::array<uint8_t, 4>{page[20], page[21], page[22], page[23]}),
            (std::array<uint8_t, 4>{0, 255, 0, 0}));
  EXPECT_EQ(KeymapBytes(), Serialized(KeymapSource::Saved));  // no file written by the click

  // Esc's label is drawn in its own colour at 329,236 with height 10. The key is filled 25x26 at
  // 322,228 and framed 28x29 at 320,226 as the hovered key. No highlight picture is drawn in this
  // view.
  const RecordingCanvas& f = host.lastFrame;
  const DrawCall* label = f.FindText(u"Esc");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ((Point{label->x, label->y}), (Point{302 + 27, 206 + 30}));
  EXPECT_EQ(label->colour, (Rgb{255, 0, 0}));
  EXPECT_EQ(label->height, 10);
  bool filled = false, framed = false;
  for (const DrawCall& c : f.calls) {
    filled |= c.kind == DrawCall::Fill && c.x == 322 && c.y == 228 && c.width == 25 &&
              c.height == 26 && c.colour == (Rgb{255, 0, 0});
    framed |=
        c.kind == DrawCall::Frame && c.x == 320 && c.y == 226 && c.width == 28 && c.height == 29;
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(framed);  // the clicked key is the one under the pointer
  EXPECT_EQ(f.IndexOf("kb_hl.png"), -1);

  // Win and Fn can be coloured here; black takes a key's colour and label away.
  for (std::size_t k : {std::size_t{kWinKeyIndex}, std::size_t{kFnKeyIndex}}) {
    // Unlike the key-assignment view, clicking Win or Fn here colours them on page 2.
    const Point p = KeyCentre(k);
    host.Click(p.x, p.y);
    EXPECT_EQ(KeyColor(block(), 2, k), (Rgb{255, 0, 0})) << k;
  }
  // After Esc is coloured black its label disappears, while the red Win keeps its label.
  dialogs.colourAnswer = Rgb{0, 0, 0};
  host.Click(esc.x, esc.y);
  EXPECT_EQ(host.lastFrame.FindText(u"Esc"), nullptr);
  EXPECT_NE(host.lastFrame.FindText(u"Win"), nullptr);

  // Cancelling the chooser leaves the colour.
  dialogs.colourAnswer.reset();
  // With colourAnswer reset the chooser returns no colour, and Win keeps its red.
  const Point win = KeyCentre(kWinKeyIndex);
  host.Click(win.x, win.y);
  EXPECT_EQ(KeyColor(block(), 2, kWinKeyIndex), (Rgb{255, 0, 0}));
}

TEST_F(ContentKeyboardTest, EachLayoutKeepsItsOwnColours) {
  // A gets different colours on page 0, used by DIY1 (effect 51), and page 1, used by DIY2. List
  // rows 11 and 12 pick them at y 173 + row*20 + 5.
  Start([](Configuration& c) {
    c.block.effect = 51;
    SetKeyColor(c.block, 0, kA, {1, 2, 3});
    SetKeyColor(c.block, 1, kA, {4, 5, 6});
  });
  state().colorEditView = true;
  host.Repaint();
  const auto fillOfA = [this]() -> std::optional<Rgb> {
    for (const DrawCall& c : host.lastFrame.calls) {
      if (c.kind == DrawCall::Fill && c.x == 307 + 63 && c.y == 211 + 107) return c.colour;
    }
    return std::nullopt;
  };
  EXPECT_EQ(fillOfA(), (Rgb{1, 2, 3}));
  host.Click(100, 165);
  host.Click(100, 173 + 12 * 20 + 5);  // DIY2
  EXPECT_EQ(fillOfA(), (Rgb{4, 5, 6}));
  host.Click(100, 165);
  host.Click(100, 173 + 11 * 20 + 5);  // DIY1 again
  EXPECT_EQ(fillOfA(), (Rgb{1, 2, 3}));

  // A non-DIY effect with the colour view left on shows neither colours nor highlights, and key
  // clicks do nothing.
  block().effect = 2;
  // Effect 2 is not a DIY layout. The fill at A's place is gone and no highlight is drawn, even
  // with colorEditView still set.
  host.Repaint();
  EXPECT_EQ(fillOfA(), std::nullopt);
  EXPECT_EQ(host.lastFrame.IndexOf("kb_hl.png"), -1);
  dialogs.colourAnswer = Rgb{9, 9, 9};
  const Point a = KeyCentre(kA);
  host.Click(a.x, a.y);
  // An empty colourInitials shows the chooser never opened, and no key request shows the key
  // dialog never ran either.
  EXPECT_TRUE(dialogs.colourInitials.empty());
  EXPECT_TRUE(dialogPorts.keyRequests.empty());
}

}  // namespace
}  // namespace tarsel::testing
