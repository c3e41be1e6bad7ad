// The profile manager window on the fake host: where it opens, what it draws, its buttons, its
// pop-up menu, renaming in place and dragging, with real files in a temporary folder.
#include "profiles_dialog/configure_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "config/keymap_file.h"
#include "platform/messages.h"
#include "support/fake_host.h"
#include "support/fake_services.h"
#include "support/file_bytes.h"
#include "support/idle_window.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::DrawCall;
using testing::FakeDialogs;
using testing::FakeWindowFactory;
using testing::FakeWindowHost;
using testing::IdleWindow;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Points in the window's client area: the first two list rows, the close box, and the New and
// Delete buttons. They assume the 264×630 background set in SetUp.
constexpr Point kFirstRow{100, 40};
constexpr Point kSecondRow{100, 55};
constexpr Point kCloseBox{255, 17};
constexpr Point kNewButton{40, 600};
constexpr Point kDeleteButton{210, 600};

class ConfigureDlgTest : public ::testing::Test {
 protected:
  // The window takes the background picture's size. The main window's size is what the placement
  // checks compare against.
  void SetUp() override {
    windows_.backgroundSize = Size{264, 630};
    mainHost_.clientSize = {1000, 645};
  }
  fs::path Configure() const { return ProfileFolderOf(temp_.path()); }
  // Writes whole-file-length profiles, each filled with its own byte value: 1, 2, 3 in the order
  // given.
  void Make(std::initializer_list<const char*> names) {
    fs::create_directories(Configure());
    uint8_t seed = 1;
    for (const char* name : names) {
      WriteAll(Configure() / (std::string(name) + ".bin"), std::vector<uint8_t>(206920, seed++));
    }
  }
  // Opens the window, lets script act as the user, and closes it by its close box when the
  // script has not ended it.
  int Run(const std::function<void(FakeWindowHost&, CConfigureDlg&)>& script,
          Language language = Language::English) {
    std::optional<int> ended;
    // whileModal runs inside dlg_.Run's modal loop, so the script acts while the window is open.
    // endResult is copied out before the window goes, and -1 means the window never ended.
    windows_.whileModal = [&](FakeWindowHost& host) {
      script(host, dlg_);
      if (!host.endResult) host.Click(kCloseBox.x, kCloseBox.y);
      ended = host.endResult;  // the window is gone once Run returns
    };
    const DialogOwner owner{mainHost_, language, temp_.path(), temp_.path()};
    dlg_.Run(owner, *config_);
    return ended.value_or(-1);
  }
  // Reads the list box's row texts, and gives nothing when no list exists.
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    const CTransparentListBox* list = dlg_.List();
    for (int i = 0; list && i < list->RowCount(); ++i) rows.push_back(list->RowText(i));
    return rows;
  }
  std::u16string SelectedText() const {
    const CTransparentListBox* list = dlg_.List();
    return list && list->Selected() >= 0 ? list->RowText(list->Selected()) : u"";
  }
  // Double-clicks a row, types a name over it and presses Enter.
  void RenameRow(FakeWindowHost& host, Point row, std::u16string_view name) {
    // A click selects the row. A double-click opens an editor filled with the selected name.
    // Releasing Enter commits the edit and removes the editor.
    host.Click(row.x, row.y);
    host.DoubleClick(row.x, row.y);
    testing::FakeEditField* editor = host.edits.focused;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Text(), SelectedText());
    editor->Type(name);
    editor->ReleaseEnter();
    EXPECT_EQ(host.edits.Count(), 0);
  }

  TempFolder temp_;
  FakeWindowFactory windows_;
  FakeDialogs dialogs_;
  IdleWindow mainWindow_;
  FakeWindowHost mainHost_{mainWindow_};
  std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
  CConfigureDlg dlg_{windows_, dialogs_, temp_.path(), "/home/user"};
};

// For each language the window opens at the background's size, one pixel up and left of the main
// window's top-left corner, with the rows sorted ignoring case and nothing selected. The first
// seven draw calls are fixed. Closing by the close box makes Run return 1.
TEST_F(ConfigureDlgTest, OpensOverTheMainWindowListingTheFolderAndDrawsInItsLanguage) {
  Make({"work", "Game", "arena"});
  for (const Language language : {Language::English, Language::Chinese}) {
    const bool chinese = language == Language::Chinese;
    EXPECT_EQ(Run(
                  [&](FakeWindowHost& host, CConfigureDlg&) {
                    EXPECT_EQ(host.clientSize, (Size{264, 630}));
                    const Rect main = mainHost_.ScreenRect();
                    EXPECT_EQ(host.movedTo, (Point{main.left - 1, main.top - 1}));
                    EXPECT_EQ(host.state, ShowState::Normal);
                    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"arena", u"Game", u"work"}));
                    EXPECT_EQ(SelectedText(), u"");

                    host.Repaint();
                    const std::vector<DrawCall>& calls = host.lastFrame.calls;
                    ASSERT_GE(calls.size(), 7u);
                    const struct {
                      DrawCall::Kind kind;
                      std::string picture;
                      std::u16string text;
                      int x, y, height;
                    } expected[] = {
                        {DrawCall::Image, "Config.png", u"", 0, 0, 0},
                        {DrawCall::Text, "", chinese ? u"配置" : u"Profile", 10, 10, 15},
                        {DrawCall::Image, "button-close-normal.png", u"", 247, 10, 0},
                        {DrawCall::Image, "New.png", u"", 13, 575, 0},
                        {DrawCall::Text, "", chinese ? u"新建" : u"New", 30, 578, 16},
                        {DrawCall::Image, "Delete.png", u"", 183, 575, 0},
                        {DrawCall::Text, "", chinese ? u"删除" : u"Delete", 200, 578, 16},
                    };
                    for (std::size_t i = 0; i < std::size(expected); ++i) {
                      const auto& e = expected[i];
                      EXPECT_EQ(calls[i].kind, e.kind) << i;
                      EXPECT_EQ(calls[i].name, e.picture) << i;
                      EXPECT_EQ(calls[i].text, e.text) << i;
                      EXPECT_EQ(calls[i].x, e.x) << i;
                      EXPECT_EQ(calls[i].y, e.y) << i;
                      if (e.kind == DrawCall::Text) {
                        EXPECT_EQ(calls[i].height, e.height) << i;
                        EXPECT_EQ(calls[i].colour, (Rgb{255, 255, 255})) << i;
                      }
                    }
                    // The rows come after the window's own pictures.
                    bool rowDrawn = false;
                    // Row text may appear anywhere after the seven fixed calls.
                    for (std::size_t i = 7; i < calls.size(); ++i) {
                      rowDrawn = rowDrawn || calls[i].text == u"arena";
                    }
                    EXPECT_TRUE(rowDrawn);
                  },
                  language),
              1);
  }
  EXPECT_EQ(dlg_.List(), nullptr);  // nothing of the window outlives its run
}

// Run makes the missing Configure folder, and New selects the row it adds.
TEST_F(ConfigureDlgTest, AMissingConfigureFolderIsMadeAndNewFillsIt) {
  Run([&](FakeWindowHost& host, CConfigureDlg&) {
    EXPECT_TRUE(fs::is_directory(Configure()));
    EXPECT_TRUE(Rows().empty());
    host.Click(kNewButton.x, kNewButton.y);
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Profile_1"});
    EXPECT_EQ(SelectedText(), u"Profile_1");
  });
  EXPECT_EQ(ReadAll(Configure() / "Profile_1.bin"), std::vector<uint8_t>(10060, 0));
}

TEST_F(ConfigureDlgTest, DeleteButtonAsksAndKeepsTheLastProfile) {
  Make({"Game", "Work"});
  Run([&](FakeWindowHost& host, CConfigureDlg&) {
    host.Click(kSecondRow.x, kSecondRow.y);
    ASSERT_EQ(SelectedText(), u"Work");
    // The single Ok answers the delete question. The second Delete, on the last profile, shows
    // only the keep message and asks nothing, so two messages are shown in all.
    dialogs_.answers = {MessageBoxResult::Ok};
    host.Click(kDeleteButton.x, kDeleteButton.y);
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Game"});
    host.Click(kFirstRow.x, kFirstRow.y);
    host.Click(kDeleteButton.x, kDeleteButton.y);
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Game"});
  });
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[0].text, u"Delete current profile ?");
  EXPECT_EQ(dialogs_.shown[1].text, u"Please keep a profile\n");
  EXPECT_FALSE(fs::exists(Configure() / "Work.bin"));
  EXPECT_TRUE(fs::exists(Configure() / "Game.bin"));
}

TEST_F(ConfigureDlgTest, RightClickOnTheListOffersTheCommandsInTheLanguage) {
  Make({"Game"});
  const std::vector<uint8_t> stored = ReadAll(Configure() / "Game.bin");
  Run(
      [&](FakeWindowHost& host, CConfigureDlg& dlg) {
        host.Click(kFirstRow.x, kFirstRow.y);
        host.menuAnswers = {kCommandLoadProfile};
        // A reset fileAnswer stands for a cancelled picker, so the chosen Load reads and writes
        // nothing.
        dialogs_.fileAnswer.reset();  // the picker is cancelled
        // The menu opens at the click's screen position, in Chinese, and keeps Game selected.
        dlg.OnMouseDown(MouseButton::Right, 120, 300);
        dlg.OnMouseUp(MouseButton::Right, 120, 300);
        ASSERT_EQ(host.menus.size(), 1u);
        const std::vector<MenuItem>& items = host.menus[0].items;
        const std::vector<std::pair<std::u16string, int>> expected{
            {u"新建", kCommandNewProfile},    {u"复制", kCommandCopyProfile},
            {u"保存", kCommandSaveProfile},   {u"加载", kCommandLoadProfile},
            {u"删除", kCommandDeleteProfile}, {u"应用程序...", kCommandProfileApplications}};
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
          EXPECT_EQ(items[i].text, expected[i].first);
          EXPECT_EQ(items[i].commandId, expected[i].second);
        }
        EXPECT_EQ(host.menus[0].screenPoint, ScreenPoint(host, {120, 300}));
        EXPECT_EQ(SelectedText(), u"Game");

        // Off the list there is no menu.
        dlg.OnMouseDown(MouseButton::Right, 100, 600);
        EXPECT_EQ(host.menus.size(), 1u);
      },
      Language::Chinese);
  EXPECT_EQ(ReadAll(Configure() / "Game.bin"), stored);  // the cancelled Load wrote nothing
  EXPECT_TRUE(dialogs_.shown.empty());
}

// The pickers open in the home folder, not in the folder of the program's own files.
TEST_F(ConfigureDlgTest, TheLoadAndExportPickersStartInTheHomeFolder) {
  // A reset fileAnswer cancels the picker. lastStartFolder records where the picker opened, which
  // must be the home folder given to the dialog, not temp_.
  Make({"Game"});
  for (const int command : {kCommandLoadProfile, kCommandSaveProfile}) {
    dialogs_.lastStartFolder.clear();
    Run([&](FakeWindowHost& host, CConfigureDlg& dlg) {
      host.Click(kFirstRow.x, kFirstRow.y);
      host.menuAnswers = {command};
      dialogs_.fileAnswer.reset();
      dlg.OnMouseDown(MouseButton::Right, kFirstRow.x, kFirstRow.y);
      dlg.OnMouseUp(MouseButton::Right, kFirstRow.x, kFirstRow.y);
    });
    EXPECT_EQ(dialogs_.lastStartFolder, "/home/user") << command;
  }
}

TEST_F(ConfigureDlgTest, DoubleClickRenamesInPlaceAndATakenNameComesBack) {
  Make({"Game", "Work"});
  const std::vector<uint8_t> game = ReadAll(Configure() / "Game.bin");
  Run([&](FakeWindowHost& host, CConfigureDlg& dlg) {
    RenameRow(host, kFirstRow, u"Zen");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Work", u"Zen"}));
    EXPECT_EQ(SelectedText(), u"Zen");

    // Escape drops what was typed.
    host.DoubleClick(kSecondRow.x, kSecondRow.y);
    ASSERT_NE(host.edits.focused, nullptr);
    host.edits.focused->Type(u"Other");
    host.edits.focused->ReleaseEscape();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Work", u"Zen"}));
    EXPECT_FALSE(dlg.List()->IsEditing());

    // Work is now row 1. "Zen" is taken, so the rename is dropped without a message box and both
    // rows stay.
    RenameRow(host, kFirstRow, u"Zen");  // Work to a taken name
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Work", u"Zen"}));
    EXPECT_EQ(host.endResult, std::nullopt);  // Enter did not end the window
    // 13 is the Enter key code. Neither the Enter that ends an edit nor a later one ends the
    // window.
    dlg.OnKeyDown(13);
    EXPECT_EQ(host.endResult, std::nullopt);
  });
  EXPECT_EQ(ReadAll(Configure() / "Zen.bin"), game);
  EXPECT_TRUE(fs::exists(Configure() / "Work.bin"));
  EXPECT_FALSE(fs::exists(Configure() / "Game.bin"));
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ConfigureDlgTest, DraggingOffTheListMovesTheWindow) {
  Make({"Game"});
  Run([&](FakeWindowHost& host, CConfigureDlg& dlg) {
    // A drag that starts on a list row does not move the window.
    dlg.OnMouseDown(MouseButton::Left, kFirstRow.x, kFirstRow.y);
    dlg.OnMouseMove(kFirstRow.x, kFirstRow.y + 5, true);
    dlg.OnMouseUp(MouseButton::Left, kFirstRow.x, kFirstRow.y + 5);
    EXPECT_EQ(host.systemMoves, 0);
    // A press outside the list, followed by a move with the button held, starts one system move of
    // the window.
    dlg.OnMouseDown(MouseButton::Left, 120, 20);
    dlg.OnMouseMove(125, 22, true);
    EXPECT_EQ(host.systemMoves, 1);
  });
}

}  // namespace
}  // namespace tarsel

namespace tarsel {
namespace {

TEST_F(ConfigureDlgTest, AnApplicationACopyOrRenameNowGivesAnotherProfileIsTold) {
  Make({"Game", "Work"});
  // Game's list holds hl2_linux, so a copy of Game carries the same application.
  std::ofstream(Configure() / "Game.apps") << "hl2_linux\n";
  Run([&](FakeWindowHost& host, CConfigureDlg& dlg) {
    host.Click(kFirstRow.x, kFirstRow.y);  // Game
    host.menuAnswers = {kCommandCopyProfile};
    dlg.OnMouseDown(MouseButton::Right, 120, 300);
    // "Copy of  Game" sorts before "Game", so it takes hl2_linux, and the new conflict is told
    // once.
    ASSERT_EQ(Rows(), (std::vector<std::u16string>{u"Copy of  Game", u"Game", u"Work"}));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              u"\u201Chl2_linux\u201D is listed by \u201C"
              u"Copy of  Game\u201D and \u201CGame\u201D; "
              u"\u201C"
              u"Copy of  Game\u201D comes first in name order and is applied.\n");
    // Renamed past Game, the copy gives it back: a new pair, told again.
    RenameRow(host, kFirstRow, u"Later");
    // Renamed to "Later", the copy now sorts after Game. Game takes hl2_linux back, and that new
    // pair is told again.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_NE(dialogs_.shown[1].text.find(u"\u201CGame\u201D comes first"), std::u16string::npos);
    // Nothing new: nothing said.
    host.Click(kSecondRow.x, kSecondRow.y);
    host.menuAnswers = {kCommandNewProfile};
    dlg.OnMouseDown(MouseButton::Right, 120, 300);
    EXPECT_EQ(dialogs_.shown.size(), 2u);
  });
}

}  // namespace
}  // namespace tarsel
