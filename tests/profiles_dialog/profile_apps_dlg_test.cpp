// The list of a profile's applications on the fake host: opened from the profile manager's menu,
// adding by picker and by typed name, editing, removing, refusals and a conflict told.
#include "profiles_dialog/profile_apps_dlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "profiles/profile_apps.h"
#include "profiles_dialog/configure_dlg.h"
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
using testing::TempFolder;

// Click points in the dialog's own coordinates, inside the 264×630 background that SetUp gives
// every fake window; if a control moves in the dialog, these must move with it.
constexpr Point kFirstRow{100, 40};
constexpr Point kCloseBox{255, 17};
constexpr Point kAddButton{40, 600};
constexpr Point kRemoveButton{210, 600};

class ProfileAppsDlgTest : public ::testing::Test {
 protected:
  // Game and Work exist as profile .bin files in the profile folder, so the dialog has a real
  // profile to open. Game sorting before Work by name is what the conflict test relies on.
  void SetUp() override {
    windows_.backgroundSize = Size{264, 630};
    fs::create_directories(configure_);
    for (const char* name : {"Game", "Work"}) {
      testing::WriteAll(configure_ / (std::string(name) + ".bin"), std::vector<uint8_t>(10060, 1));
    }
  }
  // The script runs as the fake host's modal loop inside dlg_.Run. If the script has not ended the
  // dialog, the close box is clicked afterwards, so every call returns. The dialog always opens on
  // profile Work, owned by ownerHost_, whose screen rect the placement test reads.
  void Run(const std::function<void(FakeWindowHost&)>& script,
           Language language = Language::English) {
    // Capturing by reference is enough because whileModal is only called while dlg_.Run, and so
    // this Run call, is still on the stack.
    windows_.whileModal = [&](FakeWindowHost& host) {
      script(host);
      if (!host.endResult) host.Click(kCloseBox.x, kCloseBox.y);
    };
    const DialogOwner owner{ownerHost_, language, temp_.path(), temp_.path()};
    dlg_.Run(owner, u"Work");
  }
  // Reads the live list control. After the dialog closes, List() is null, so outside Run this
  // returns no rows.
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    const CTransparentListBox* list = dlg_.List();
    for (int i = 0; list && i < list->RowCount(); ++i) rows.push_back(list->RowText(i));
    return rows;
  }
  // The Add button opens a menu, so the fake host is told to pick the typed-name item before the
  // click. Enter then confirms the new row. The ASSERT leaves only this helper on failure, not the
  // test.
  void TypeNew(FakeWindowHost& host, std::u16string_view name) {
    host.menuAnswers = {kCommandAddAppName};
    host.Click(kAddButton.x, kAddButton.y);
    ASSERT_NE(host.edits.focused, nullptr);
    host.edits.focused->Type(name);
    host.edits.focused->ReleaseEnter();
  }

  // Members are built in declaration order. configure_ and apps_ derive from temp_'s path, and
  // dlg_ is built from windows_, dialogs_ and configure_, so each must stay below what it uses.
  TempFolder temp_;
  fs::path configure_ = ProfileFolderOf(temp_.path());
  fs::path apps_ = configure_ / "Work.apps";
  FakeWindowFactory windows_;
  FakeDialogs dialogs_;
  IdleWindow owner_;
  FakeWindowHost ownerHost_{owner_};
  // "/home/user" is the folder the file picker must start in, as the first test checks through
  // lastStartFolder.
  CProfileAppsDlg dlg_{windows_, dialogs_, configure_, "/home/user"};
};

// Starting file: one comment line and emacs. The comment line survives every rewrite. The typed "
// supertux2 " comes back trimmed, and the expected file shows that the row Remove took away was
// the picked game, not the edited vim.
TEST_F(ProfileAppsDlgTest, AddsByPickerAndByNameEditsAndRemovesKeepingTheFilesOwnLines) {
  std::ofstream(apps_) << "# mine\nemacs\n";
  const fs::path game = temp_.path() / "games" / "hl2_linux";
  fs::create_directories(game.parent_path());
  std::ofstream(game) << "#!/bin/sh\n";
  fs::create_symlink(game, temp_.path() / "link-to-game");
  Run([&](FakeWindowHost& host) {
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"emacs"});
    // Picked through a link: the list names the file the process will run.
    dialogs_.fileAnswer = (temp_.path() / "link-to-game").string();
    host.menuAnswers = {kCommandAddAppFile};
    host.Click(kAddButton.x, kAddButton.y);
    EXPECT_EQ(dialogs_.lastStartFolder, "/home/user");
    TypeNew(host, u" supertux2 ");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"emacs", std::u16string(game.u16string()),
                                                   u"supertux2"}));
    // A double click edits one in place.
    host.Click(kFirstRow.x, kFirstRow.y);
    host.DoubleClick(kFirstRow.x, kFirstRow.y);
    ASSERT_NE(host.edits.focused, nullptr);
    host.edits.focused->Type(u"vim");
    host.edits.focused->ReleaseEnter();
    // Remove takes the selected one away.
    host.Click(kFirstRow.x, kFirstRow.y);
    host.Click(kRemoveButton.x, kRemoveButton.y);
  });
  EXPECT_EQ(testing::ReadText(apps_), "# mine\nsupertux2\nvim\n");
  EXPECT_TRUE(dialogs_.shown.empty());
}

// The window wears the profile manager's frame with its own texts and placement: drawn in the
// language, dragged from off the list, the Delete key removing the selected application.
TEST_F(ProfileAppsDlgTest, WearsTheProfileManagersFrameWithItsOwnTextsAndKeys) {
  // One dlg_ serves both languages. The apps file is rewritten each pass because the previous pass
  // deleted emacs from it.
  for (const Language language : {Language::English, Language::Chinese}) {
    const bool chinese = language == Language::Chinese;
    std::ofstream(apps_) << "emacs\nvim\n";
    Run(
        [&](FakeWindowHost& host) {
          EXPECT_EQ(host.title, chinese ? u"应用程序 \u2014 Work" : u"Applications \u2014 Work");
          const Rect over = ownerHost_.ScreenRect();
          // The window is placed 24 pixels right of and below the owner's screen rect, not at a
          // fixed screen point.
          EXPECT_EQ(host.movedTo, (Point{over.left + 24, over.top + 24}));
          host.Repaint();
          std::vector<std::u16string> texts;
          for (const DrawCall& call : host.lastFrame.calls) {
            if (call.kind == DrawCall::Text) texts.push_back(call.text);
          }
          const std::vector<std::u16string> frame =
              chinese ? std::vector<std::u16string>{u"应用程序", u"添加", u"移除"}
                      : std::vector<std::u16string>{u"Applications", u"Add", u"Remove"};
          ASSERT_GE(texts.size(), frame.size());
          // The first three text draws must be the heading and the two button labels in this
          // order. The ASSERT_GE above keeps the three-element slice in range.
          EXPECT_EQ(std::vector<std::u16string>(texts.begin(), texts.begin() + 3), frame);

          // y=20 lies above the first row at y=40, so the press lands off the list. Moving with
          // the button held hands exactly one move to the system.
          dlg_.OnMouseDown(MouseButton::Left, 120, 20);
          dlg_.OnMouseMove(125, 22, true);
          EXPECT_EQ(host.systemMoves, 1);
          dlg_.OnMouseUp(MouseButton::Left, 125, 22);

          // Selects emacs so the Delete key has a row to act on.
          host.Click(kFirstRow.x, kFirstRow.y);
          dlg_.OnKeyDown(0x2E);  // Delete
          EXPECT_EQ(Rows(), std::vector<std::u16string>{u"vim"});
        },
        language);
    EXPECT_EQ(testing::ReadText(apps_), "vim\n");
    // Once Run returns, the list control is gone, which is why Rows() is empty outside a run.
    EXPECT_EQ(dlg_.List(), nullptr);
  }
  EXPECT_TRUE(dialogs_.shown.empty());
}

// Game.apps already lists hl2_linux, and Game comes before Work by name, so adding it to Work is
// told as a conflict rather than refused.
TEST_F(ProfileAppsDlgTest, RefusesWhatNoApplicationIsAndTellsOfAnEarlierProfile) {
  std::ofstream(configure_ / "Game.apps") << "hl2_linux\n";
  Run(
      [&](FakeWindowHost& host) {
        // "games/run" is refused with one box and adds no row.
        TypeNew(host, u"games/run");
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text,
                  u"应用程序为其可执行文件的文件名（如 hl2_linux）或绝对路径（以 / 开头）。");
        EXPECT_TRUE(Rows().empty());
        // Typed and then dropped: no row is left.
        host.menuAnswers = {kCommandAddAppName};
        host.Click(kAddButton.x, kAddButton.y);
        ASSERT_NE(host.edits.focused, nullptr);
        // Escape drops the half-made row instead of saving an empty name.
        host.edits.focused->ReleaseEscape();
        host.Repaint();
        EXPECT_TRUE(Rows().empty());

        // The conflict box is the second box shown, yet the row is still added and written to
        // Work.apps.
        TypeNew(host, u"hl2_linux");
        ASSERT_EQ(dialogs_.shown.size(), 2u);
        EXPECT_EQ(dialogs_.shown[1].text,
                  u"配置“Game”也列出了“hl2_linux”。按名称顺序在前的配置“Game”将被应用。");
        EXPECT_EQ(Rows(), std::vector<std::u16string>{u"hl2_linux"});
      },
      Language::Chinese);
  EXPECT_EQ(testing::ReadText(apps_), "hl2_linux\n");
}

// The manager and the apps dialog both run modally through windows_.whileModal. The manager's
// script therefore installs the apps dialog's script before it triggers the menu item that opens
// that dialog.
TEST_F(ProfileAppsDlgTest, TheProfileManagersMenuOpensTheListOfTheSelectedProfile) {
  std::ofstream(apps_) << "emacs\n";
  CConfigureDlg manager(windows_, dialogs_, temp_.path(), "/home/user");
  bool shown = false;
  windows_.whileModal = [&](FakeWindowHost& host) {
    // The manager's own run: select Work, then its menu's new item.
    windows_.whileModal = [&](FakeWindowHost& apps) {
      apps.Repaint();
      shown = apps.lastFrame.FindText(u"emacs") != nullptr;
      EXPECT_EQ(apps.title, u"Applications \u2014 Work");
      apps.Click(kCloseBox.x, kCloseBox.y);
    };
    // Selects the Work row in the manager's list, so the menu acts on Work.
    host.Click(100, 55);
    // The menu answer is set before the right click because the fake host picks it when the menu
    // is shown.
    host.menuAnswers = {kCommandProfileApplications};
    manager.OnMouseDown(MouseButton::Right, 120, 300);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].items.back().text, u"Applications...");
    host.Click(kCloseBox.x, kCloseBox.y);
  };
  std::unique_ptr<Configuration> config = std::make_unique<Configuration>();
  manager.Run(DialogOwner{ownerHost_, Language::English, temp_.path(), temp_.path()}, *config);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tarsel
