#include "keyassign_dialog/key_map_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/key_table.h"
#include "platform/messages.h"
#include "support/factory_configuration.h"
#include "support/fake_host.h"
#include "support/fake_key_source.h"
#include "support/fake_services.h"

namespace tarsel {
namespace {

using testing::DrawCall;
using testing::FakeDialogs;
using testing::FakeEditField;
using testing::FakeKeySource;
using testing::FakeWindowFactory;
using testing::FakeWindowHost;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightGrey{192, 192, 192};

// Client points of the dialog's buttons and of the Advance page's grid.
constexpr Point kClose{310, 9}, kTabSingle{40, 45}, kTabMacro{120, 45}, kTabBasic{200, 45},
    kTabAdvance{280, 45}, kTick{24, 255}, kDefault{170, 257}, kCancel{230, 257}, kSave{280, 257},
    kNowhere{160, 235};
constexpr Point Radio(int row) {
  return {20, HostRowTop(row) + 8};
}
constexpr Point Browse(int row) {
  return {270, HostRowTop(row) + 8};
}

std::size_t KeyIndexOf(uint8_t keyCode) {
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    if (KeyTable[k].defaultKeyCode == keyCode) return k;
  }
  return 0;
}

void SetPath(ActionRecord& record, std::u16string_view path) {
  record.path.fill(0);
  for (std::size_t i = 0; i < path.size(); ++i) {
    record.path[2 * i] = uint8_t(path[i] & 0xFF);
    record.path[2 * i + 1] = uint8_t(path[i] >> 8);
  }
}

// The dialog on a factory keyboard with two macros, opened on the A key unless a test says else.
class KeyMapDialogTest : public ::testing::Test {
 protected:
  KeyMapDialogTest() {
    testing::MakeFactoryConfiguration(*config);
    library->records[0].SetName(u"Macro_001");
    library->records[1].SetName(u"Macro_002");
    factory.backgroundSize = Size{326, 276};
  }

  CKeyMap& Dialog() {
    if (!dialog) {
      dialog = std::make_unique<CKeyMap>(KeyMapServices{factory, dialogs, keys, "/home/user"});
    }
    return *dialog;
  }
  ActionRecord& RecordOf(uint8_t keyCode) { return config->store.records[KeyIndexOf(keyCode)]; }

  FakeWindowHost& Open(uint8_t keyCode = 0x41, Language language = Language::English) {
    // As the main window asks: the key's record and its enable bit from the configuration.
    const std::size_t k = KeyIndexOf(keyCode);
    const uint8_t bit = KeyTable[k].enableBit;
    const bool enabled = (config->block.keyEnable[bit / 8] >> (bit % 8)) & 1;
    Dialog().Open(nullptr, language, "/opt/tarsel/",
                  {uint8_t(k), keyCode, 0, config->store.records[k], enabled}, *library);
    return *factory.last;
  }
  void Click(Point p) { factory.last->Click(p.x, p.y); }
  std::optional<PendingAssignment> Finish() {
    return dialog->Close(factory.last->endResult.value_or(0));
  }
  bool Ended() const { return factory.last->endResult.has_value(); }
  FakeEditField& Edit(int id) { return *factory.last->edits.Find(id); }
  // A fresh paint pass.
  testing::RecordingCanvas Frame() {
    factory.last->Repaint();
    return factory.last->lastFrame;
  }

  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  std::unique_ptr<MacroLibrary> library = std::make_unique<MacroLibrary>();
  FakeWindowFactory factory;
  FakeDialogs dialogs;
  FakeKeySource keys;
  std::unique_ptr<CKeyMap> dialog;
};

TEST_F(KeyMapDialogTest, OpensOnThePageOfTheKeysRecord) {
  struct Case {
    const char* what;
    uint8_t kind;
    std::array<uint8_t, 4> data;
    uint8_t dataLength;
    KeyMapPage page;
    std::u16string single, combine;
    uint32_t count;
  };
  const Case cases[] = {
      {"nothing", KindNone, {}, 0, PageSingleCombine, u"", u"", 0},
      {"unknown kind", 200, {1, 2, 3, 4}, 4, PageSingleCombine, u"", u"", 0},
      {"single", KindSingle, {0x42}, 1, PageSingleCombine, u"B ", u"", 1},
      {"combine", KindCombine, {0xA2, 0, 0x58}, 2, PageSingleCombine, u"", u"LCtrl + X ", 2},
      {"macro", KindMacro, {4, 1, 1, 0}, 0, PageMacro, u"", u"", 0},
      {"macro, not a macro code", KindMacro, {3, 1, 1, 0}, 0, PageSingleCombine, u"", u"", 0},
      {"basic", KindBasic, {0x00, 0xE0, 0x06, 0x00}, 0, PageBasic, u"", u"", 0},
  };
  for (const Case& c : cases) {
    ActionRecord& record = RecordOf(0x41);
    record.kind = c.kind;
    record.data.fill(0);
    std::copy(c.data.begin(), c.data.end(), record.data.begin());
    record.dataLength = c.dataLength;
    Open();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Dialog().Page(), c.page);
    EXPECT_EQ(Dialog().Pending().kind, c.kind);
    EXPECT_EQ(Dialog().Pending().count, c.count);
    EXPECT_EQ(Edit(kSingleEditId).Text(), c.single);
    EXPECT_EQ(Edit(kCombineEditId).Text(), c.combine);
    EXPECT_EQ(Edit(kSingleEditId).IsVisible(), c.page == PageSingleCombine);
    EXPECT_TRUE(Edit(kSingleEditId).KeyCapture());
    EXPECT_EQ(Dialog().FunctionTree().IsVisible(), c.page == PageBasic);
    EXPECT_EQ(Dialog().MacroList().IsVisible(), c.page == PageMacro);
    if (c.page == PageMacro) {
      EXPECT_EQ(Dialog().MacroList().GetSelectedItem(), 1);
    }
    if (c.kind == KindBasic) {
      const VividTree& tree = Dialog().FunctionTree();
      EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), u"Copy");
      EXPECT_TRUE(tree.IsExpanded(tree.GetParentItem(tree.GetSelectedItem())));
    } else {
      EXPECT_EQ(Dialog().FunctionTree().GetSelectedItem(), VividTree::kNoItem);
    }
    // The capture field that was focused at the opening keeps its keys when the window gets the
    // focus for real.
    if (c.kind == KindCombine) {
      Edit(kSingleEditId).SetFocus();
      Edit(kCombineEditId).SetFocus();
      EXPECT_EQ(Dialog().Pending().count, 0u) << "moving between the fields starts anew";
    }
    (void)Finish();
  }
}

TEST_F(KeyMapDialogTest, BasicRecordIsShownInChineseToo) {
  RecordOf(0x41).kind = KindBasic;
  RecordOf(0x41).data = {0x00, 0xE0, 0x06, 0x00};
  Open(0x41, Language::Chinese);
  const VividTree& tree = Dialog().FunctionTree();
  EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), u"复制");
  EXPECT_EQ(tree.GetItemText(tree.GetParentItem(tree.GetSelectedItem())), u"快捷健");
}

TEST_F(KeyMapDialogTest, HostActionRecordOpensTheAdvancePageAndSavesTheSameAgain) {
  ActionRecord& record = RecordOf(0x1B);
  record.kind = KindStartup;
  SetPath(record, u"/usr/local/bin/launch-game");
  Open(0x1B);
  EXPECT_EQ(Dialog().Page(), PageAdvance);
  EXPECT_EQ(Dialog().HostState().hostRow, 1);
  EXPECT_EQ(Dialog().Pending().hostPath, u"/usr/local/bin/launch-game");
  const auto frame = Frame();
  const DrawCall* path = frame.FindText(u"../launch-game");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->x, 102);  // inside the path field
  EXPECT_EQ(path->y, HostRowTop(1) + 1);
  Click(kSave);
  const std::optional<PendingAssignment> pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, KindStartup);
  EXPECT_EQ(pending->hostPath, u"/usr/local/bin/launch-game");
}

TEST_F(KeyMapDialogTest, TickBoxFollowsTheEnableBitAndDefaultOverridesIt) {
  const std::size_t k = KeyIndexOf(0x41);
  const uint8_t bit = KeyTable[k].enableBit;
  config->block.keyEnable[bit / 8] &= uint8_t(~(1u << (bit % 8)));
  Open();
  EXPECT_EQ(Dialog().TickState(), 1u);
  EXPECT_EQ(Dialog().Pending().keyEnabled, 0);
  const auto frame = Frame();
  const DrawCall* tick = frame.FindImage("Enable.png");
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->x, 19);
  EXPECT_EQ(tick->y, 251);

  // The tick box answers 5 pixels around it; Default ends with OK and count 255 whatever it shows.
  Click({15, 247});
  EXPECT_EQ(Dialog().TickState(), 0u);
  Click(kTick);
  Click(kTabMacro);
  Click(kDefault);
  ASSERT_TRUE(Ended());
  const std::optional<PendingAssignment> pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->count, kDefaultButtonCount);
}

TEST_F(KeyMapDialogTest, SingleAndCombineCapture) {
  Open();
  ASSERT_TRUE(Dialog().HookInstalled());
  EXPECT_EQ(keys.mode, KeyCaptureMode::PressesOnly);

  Edit(kSingleEditId).SetFocus();
  keys.Press(0x51);
  keys.Press(0x1B);  // Escape is a key like any other here
  EXPECT_EQ(Dialog().Pending().kind, KindSingle);
  EXPECT_EQ(Dialog().Pending().keys[0], 0x1B);
  EXPECT_EQ(Dialog().Pending().count, 1u);
  EXPECT_EQ(Edit(kSingleEditId).Text(), u"Esc ");
  EXPECT_FALSE(Ended()) << "Escape never closes the dialog";

  Edit(kCombineEditId).SetFocus();
  EXPECT_EQ(Edit(kSingleEditId).Text(), u"") << "the other field is emptied";
  for (uint8_t key : {0x51, 0x57, 0x45}) keys.Press(key);
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"Q + W + E ");
  // A held key repeats, but stays one key of the combination.
  keys.PostAt(0x45, false, 100, true);
  factory.last->PumpAll();
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"Q + W + E ");
  keys.Press(0x52);  // a fourth key starts a new combination
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"R ");
  EXPECT_EQ(Dialog().Pending().count, 1u);
  EXPECT_EQ(Dialog().Pending().keys[0], 0x52);
  EXPECT_EQ(Dialog().Pending().keys[1], 0);

  // Keys the keyboard cannot send (no HID usage) are refused, in both fields.
  keys.Press(0xAD);
  keys.Press(0x0D);  // Enter is taken
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"R + Enter ");
  Edit(kSingleEditId).SetFocus();
  keys.Press(0xAD);
  EXPECT_EQ(Dialog().Pending().count, 0u);
  EXPECT_EQ(Edit(kSingleEditId).Text(), u"");
  EXPECT_FALSE(Ended());

  keys.Press(0x42);
  Click(kSave);
  const std::optional<PendingAssignment> pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, KindSingle);
  EXPECT_EQ(pending->count, 1u);
  EXPECT_EQ(pending->keys[0], 0x42);
  EXPECT_EQ(pending->keyEnabled, 1);
  EXPECT_FALSE(keys.Installed()) << "the capture ends with the dialog";
}

TEST_F(KeyMapDialogTest, CombineDeleteAllFromItsMenu) {
  FakeWindowHost& host = Open();
  Edit(kCombineEditId).SetFocus();
  keys.Press(0xA2);
  keys.Press(0x43);
  host.menuAnswers.push_back(std::nullopt);
  EXPECT_TRUE(Edit(kCombineEditId).RightClick());
  ASSERT_EQ(host.menus.size(), 1u);
  EXPECT_EQ(host.menus[0].items.at(0).text, u"Delete All");
  EXPECT_EQ(Dialog().Pending().count, 2u) << "a dismissed menu changes nothing";
  host.menuAnswers.push_back(kCommandDeleteAll);
  Edit(kCombineEditId).RightClick();
  EXPECT_EQ(Dialog().Pending().count, 0u);
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"");
  EXPECT_FALSE(Edit(kSingleEditId).RightClick()) << "the Single field keeps the edit's own menu";
}

TEST_F(KeyMapDialogTest, WithoutKeyCaptureTheDialogStillWorks) {
  keys.works = false;
  Open();
  EXPECT_FALSE(Dialog().HookInstalled());
  Edit(kSingleEditId).SetFocus();
  keys.Press(0x41);  // nothing arrives
  EXPECT_EQ(Dialog().Pending().keys[0], 0);
  EXPECT_EQ(Edit(kSingleEditId).Text(), u"");
  Click(kTabMacro);
  Click(kSave);
  const std::optional<PendingAssignment> pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, KindDefault);
  EXPECT_EQ(keys.removals, 0) << "a capture that never started is not removed";
}

TEST_F(KeyMapDialogTest, SaveOnEachPage) {
  // Single/Combine with nothing captured: the key's own function.
  Open();
  Click(kSave);
  EXPECT_EQ(Finish()->kind, KindDefault);

  // Macro without a line: the default and an enabled key, whatever the tick.
  Open();
  Click(kTabMacro);
  Click(kTick);
  Click(kSave);
  std::optional<PendingAssignment> pending = Finish();
  EXPECT_EQ(pending->kind, KindDefault);
  EXPECT_EQ(pending->keyEnabled, 1);

  // Macro with a line picked by a click on the list.
  Open();
  Click(kTabMacro);
  Click({60, kMacroListPlace.y + VividTree::kItemHeight + 5});
  Click(kTick);
  Click(kSave);
  pending = Finish();
  EXPECT_EQ(pending->kind, KindMacro);
  EXPECT_EQ(pending->macroIndex, 1);
  EXPECT_EQ(pending->keyEnabled, 0);

  // Basic: a category is refused with a message and the dialog stays; a plain item is taken.
  Open();
  Click(kTabBasic);
  EXPECT_EQ(Dialog().FunctionTree().GetItemText(Dialog().FunctionTree().GetSelectedItem()),
            u"Search");
  for (int i = 0; i < 2; ++i) keys.Press(0x28);  // down to "Media"
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"Please select Sub item");
  EXPECT_FALSE(Ended());
  keys.Press(0x27);  // open "Media"
  keys.Press(0x27);  // to "Media Player"
  keys.Press(0x28);  // "Prev"
  Click(kSave);
  pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, KindBasic);
  EXPECT_EQ(pending->functionLabel, u"Prev");
}

TEST_F(KeyMapDialogTest, DoubleClickingACategoryOfTheTreeOpensAndClosesIt) {
  FakeWindowHost& host = Open();
  Click(kTabBasic);
  const VividTree& tree = Dialog().FunctionTree();
  VividTree::Item media = VividTree::kNoItem;
  for (VividTree::Item item : tree.VisibleItems()) {
    if (tree.GetItemText(item) == u"Media") media = item;
  }
  ASSERT_NE(media, VividTree::kNoItem);
  const Rect row = *tree.GetItemTextRect(media);
  const int paints = host.paintCount;
  host.DoubleClick(row.left + 20, row.top + 5);
  EXPECT_TRUE(tree.IsExpanded(media));
  EXPECT_GT(host.paintCount, paints);
  host.DoubleClick(row.left + 20, row.top + 5);
  EXPECT_FALSE(tree.IsExpanded(media));
  (void)Finish();
}

// A held key that the window system repeats without saying so stays one key of a combination.
TEST_F(KeyMapDialogTest, AKeyAlreadyInTheCombinationIsNotAddedAgain) {
  Open();
  Edit(kCombineEditId).SetFocus();
  for (uint8_t key : {0x41, 0x41, 0x41, 0x42, 0x42}) keys.Press(key);
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"A + B ");
  EXPECT_EQ(Dialog().Pending().count, 2u);
  keys.Press(0x43);
  keys.Press(0x41);  // a full combination starts afresh with any key
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"A ");
  (void)Finish();
}

TEST_F(KeyMapDialogTest, BasicRefusalInChinese) {
  Open(0x41, Language::Chinese);
  Click(kTabBasic);
  keys.Press(0x28);
  keys.Press(0x28);
  Click(kSave);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"请选择子项");
  keys.Press(0x24);  // back to "搜索": a function of its own
  Click(kSave);
  EXPECT_EQ(Finish()->functionLabel, u"搜索");
}

TEST_F(KeyMapDialogTest, TabChangesThenCancelOrCloseGiveNothing) {
  ActionRecord& record = RecordOf(0x1B);
  record.kind = KindCombine;
  record.data = {};
  record.data[0] = 0xA2;
  record.data[1] = 0x43;
  record.dataLength = 2;
  for (Point end : {kCancel, kClose}) {
    Open(0x1B);
    Click(kTabAdvance);
    Click(kTabSingle);
    Click(end);
    ASSERT_TRUE(Ended());
    EXPECT_FALSE(Finish());
  }
  Open(0x1B);
  EXPECT_FALSE(Dialog().OnCloseRequest());
  EXPECT_FALSE(Finish());
  // The next opening still shows the combination.
  Open(0x1B);
  EXPECT_EQ(Edit(kCombineEditId).Text(), u"LCtrl + C ");
  Click(kSave);
  const std::optional<PendingAssignment> pending = Finish();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->kind, KindCombine);
  EXPECT_EQ(pending->count, 2u);
}

TEST_F(KeyMapDialogTest, AdvancePagePickersAndWhatSaveGives) {
  const std::string startup = "/usr/games/start-game";
  struct Step {
    Point click;
    std::optional<std::string> pickerAnswer;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    uint8_t kind;
    std::u16string path;
  };
  const std::string tooLong = "/" + std::string(255, 'a');  // 256 units
  const std::string longest = "/" + std::string(254, 'a');  // 255 units
  const Case cases[] = {
      {"entering only", {}, KindDefault, u""},
      {"a radio click only", {{Radio(2), {}}}, KindDefault, u""},
      {"a program", {{Browse(1), startup}}, KindStartup, u"/usr/games/start-game"},
      {"a program, then another row's radio: no path, no host action",
       {{Browse(1), startup}, {Radio(2), {}}},
       KindDefault,
       u""},
      {"a cancelled picker keeps the earlier choice",
       {{Browse(1), startup}, {Browse(0), std::nullopt}},
       KindStartup,
       u"/usr/games/start-game"},
      {"a folder without a file-system path keeps the earlier choice",
       {{Browse(1), startup}, {Browse(3), ""}},
       KindStartup,
       u"/usr/games/start-game"},
      {"a folder", {{Browse(3), "/srv/share"}}, KindOpenFolder, u"/srv/share"},
      {"a path too long for the record is refused",
       {{Browse(1), startup}, {Browse(2), tooLong}},
       KindStartup,
       u"/usr/games/start-game"},
      {"the longest path that fits",
       {{Browse(2), longest}},
       KindOpenFile,
       u"/" + std::u16string(254, u'a')},
      {"a name that is not UTF-8 is refused", {{Browse(0), "/music/\xff.mp3"}}, KindDefault, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.shown.clear();
    Open();
    Click(kTabAdvance);
    EXPECT_EQ(Dialog().Pending().kind, KindDefault) << "entering the page";
    for (const Step& step : c.steps) {
      dialogs.fileAnswer = step.pickerAnswer;
      Click(step.click);
    }
    Click(kSave);
    const std::optional<PendingAssignment> pending = Finish();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->kind, c.kind);
    if (IsHostActionKind(c.kind)) {
      EXPECT_EQ(pending->hostPath, c.path);
    }
  }
}

TEST_F(KeyMapDialogTest, AdvancePageMessagesAndPickerSettings) {
  Open();
  Click(kTabAdvance);
  dialogs.fileAnswer = "";
  Click(Browse(3));
  EXPECT_EQ(dialogs.lastTitle, u"modification path");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, u"Please select a folder\n");
  dialogs.fileAnswer = "/" + std::string(300, 'b');
  Click(Browse(1));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_NE(dialogs.shown[1].text.find(u"255"), std::u16string::npos);
  // The program picker: its own type and every file, starting at home.
  ASSERT_EQ(dialogs.lastFilters.size(), 2u);
  EXPECT_EQ(dialogs.lastFilters[0].description, u"exe Files(*.exe)");
  EXPECT_EQ(dialogs.lastFilters[0].patterns, std::vector<std::string>{"*.exe"});
  EXPECT_EQ(dialogs.lastFilters[1].patterns, std::vector<std::string>{"*"});
  EXPECT_EQ(dialogs.lastStartFolder, "/home/user");
  // The folder picker starts at home too, not where the last picker was left.
  dialogs.lastStartFolder.clear();
  dialogs.fileAnswer = std::nullopt;
  Click(Browse(3));
  EXPECT_EQ(dialogs.lastTitle, u"modification path");
  EXPECT_EQ(dialogs.lastStartFolder, "/home/user");
  (void)Finish();
}

// The file pickers' entry for every file is named in the interface language, like the rest of
// the dialog.
TEST_F(KeyMapDialogTest, ThePickersEveryFileEntryIsInTheInterfaceLanguage) {
  const struct {
    Language language;
    std::u16string everyFile;
  } cases[] = {{Language::English, u"All files"}, {Language::Chinese, u"所有文件"}};
  for (const auto& c : cases) {
    Open(0x41, c.language);
    Click(kTabAdvance);
    dialogs.fileAnswer = std::nullopt;
    for (int row : {0, 1, 2}) {
      dialogs.lastFilters.clear();
      Click(Browse(row));
      ASSERT_EQ(dialogs.lastFilters.size(), 2u) << row;
      EXPECT_EQ(dialogs.lastFilters[1].description, c.everyFile) << row;
      EXPECT_EQ(dialogs.lastFilters[1].patterns, std::vector<std::string>{"*"});
    }
    (void)Finish();
  }
}

// Every text of the Advance page fits its place in both languages: the labels end before the path
// field, a path stays inside the field (clear of the browse button) on one line, a line break in
// it shown as a mark.
TEST_F(KeyMapDialogTest, AdvancePageTextsFitTheirPlaces) {
  constexpr int kFieldLeft = 101, kBrowseLeft = 256;
  for (Language language : {Language::English, Language::Chinese}) {
    SetPath(RecordOf(0x41), u"/home/user/" + std::u16string(200, u'x') + u"\nsecond line.mp3");
    RecordOf(0x41).kind = KindPlaySound;
    Open(0x41, language);
    const testing::RecordingCanvas frame = Frame();
    int labels = 0;
    bool pathSeen = false;
    for (const DrawCall& call : frame.calls) {
      if (call.kind == DrawCall::ImagePart && call.name == "Advanced.png") {
        EXPECT_GE(call.x, kFieldLeft) << "the field leaves the labels their room";
      }
      if (call.kind != DrawCall::Text || call.y < HostRowTop(0) || call.y > HostRowTop(3) + 1) {
        continue;
      }
      ASSERT_GT(call.width, 0) << "every text there is fitted";
      if (call.x < kFieldLeft) {
        ++labels;
        EXPECT_LE(call.x + call.width, kFieldLeft);
      } else {
        pathSeen = true;
        EXPECT_LT(call.x + call.width, kBrowseLeft);
        EXPECT_EQ(call.text.find(u'\n'), std::u16string::npos);
        EXPECT_NE(call.text.find(u'\u21B5'), std::u16string::npos);
      }
    }
    EXPECT_EQ(labels, 4);
    EXPECT_TRUE(pathSeen);
    (void)Finish();
  }
  EXPECT_EQ(VisibleControls(u"a\tb\rc\x7F"), u"a\u2409b\u21B5c\u2421");
}

TEST(HostPathDisplayTest, ShortensLongPathsAtTheLastSeparator) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"/home/u/a.mp3", u"/home/u/a.mp3"},        // 13 characters: in full
      {u"/home/u/ab.mp3", u"../ab.mp3"},           // 14: shortened
      {u"/music/albums/", u"../albums/"},          // a final '/' is not the one
      {u"abcdefghijklmnop", u"abcdefghijklmnop"},  // no separator: in full
      {u"", u""},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(ShortenHostPath(path), shown) << "path";
}

TEST_F(KeyMapDialogTest, PaintsCaptionTabsAndPageInBothLanguages) {
  for (Language language : {Language::English, Language::Chinese}) {
    dialog.reset();
    Open(0x41, language);
    const bool chinese = language == Language::Chinese;
    auto frame = Frame();
    const DrawCall* caption = frame.FindText(chinese ? u"当前按键:A " : u"Current Key:A ");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->x, 2);
    EXPECT_EQ(caption->y, 2);
    const DrawCall* selected = frame.FindText(chinese ? u"单键/组合键" : u"Single/Combine");
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->colour, kWhite);
    EXPECT_EQ(frame.FindText(chinese ? u"宏" : u"Macro")->colour, kLightGrey);
    EXPECT_EQ(frame.FindText(chinese ? u"取消" : u"Cancel")->x, chinese ? 218 : 213);
    EXPECT_EQ(frame.FindImage("cursor.png")->x, 35);
    EXPECT_NE(frame.FindText(chinese ? u"组合键" : u"Combine"), nullptr);

    Click(kTabAdvance);
    auto advance = Frame();
    EXPECT_EQ(advance.FindImage("cursor.png")->x, 280);
    EXPECT_NE(advance.FindText(chinese ? u"打开目录" : u"Open Folder"), nullptr);
    EXPECT_EQ(advance.FindImage("Macro_BK.png")->y, 66);
    // The caption is drawn before the page, the bottom row after it.
    EXPECT_LT(advance.IndexOf("Macro_BK.png"), advance.IndexOf("Disable.png"));
    (void)Finish();
  }
}

TEST_F(KeyMapDialogTest, HoverAndDrag) {
  FakeWindowHost& host = Open();
  Dialog().OnMouseMove(kSave.x, kSave.y, false);
  EXPECT_EQ(Dialog().Regions()[kKeyMapSave].state, 1u);
  Click(kTick);  // ticked: state 1, and it stays when the pointer leaves
  Dialog().OnMouseMove(kNowhere.x, kNowhere.y, false);
  for (int r = 0; r < int(kKeyMapRegionCount); ++r) {
    EXPECT_EQ(Dialog().Regions()[r].state, r == kKeyMapTick ? 1u : 0u) << r;
  }
  // The browse button under the pointer on the Advance page.
  Click(kTabAdvance);
  Dialog().OnMouseMove(Browse(2).x, Browse(2).y, false);
  const auto frame = Frame();
  const DrawCall* pressed = frame.FindImage("view02.png");
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->y, HostRowTop(2));

  // Pressed on no button and moved: the window follows; pressed on a button: it does not.
  Dialog().OnMouseDown(MouseButton::Left, kNowhere.x, kNowhere.y);
  Dialog().OnMouseMove(kNowhere.x + 5, kNowhere.y, true);
  EXPECT_EQ(host.systemMoves, 1);
  Dialog().OnMouseUp(MouseButton::Left, kNowhere.x + 5, kNowhere.y);
  Dialog().OnMouseDown(MouseButton::Left, kCancel.x, kCancel.y);
  Dialog().OnMouseMove(kCancel.x + 1, kCancel.y, true);
  EXPECT_EQ(host.systemMoves, 1);
  (void)Finish();
}

TEST_F(KeyMapDialogTest, OnlyAClickThatBeganInTheDialogActs) {
  Open();
  Dialog().OnMouseUp(MouseButton::Left, kSave.x, kSave.y);
  EXPECT_FALSE(Ended()) << "the release of the click that opened the dialog";
  Click(kSave);
  EXPECT_TRUE(Ended());
  (void)Finish();
}

}  // namespace
}  // namespace tarsel
