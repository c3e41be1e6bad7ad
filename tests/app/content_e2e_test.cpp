// The program's window with its full content on the Qt adapter, talking to tarsel-kbdsim as a
// separate process: real widget, real mouse events, real reports. With TARSEL_SCREENSHOT_DIR set
// it also saves pictures of the window in its views, in both languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "adapters/qt/mouse_events.h"
#include "adapters/qt/wired_program.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "device/device_regions.h"
#include "device/opened_keyboard.h"
#include "device/whole_device_sequences.h"
#include "lighting/color_view.h"
#include "platform/system_clock.h"
#include "qt/window/qt_window_host.h"
#include "sim_socket_transport.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

class ContentEndToEndTest : public ::testing::Test {
 protected:
  // What changes the keyboard: write commands (codes below 0x80) and their pages. Read
  // commands, such as the one that confirms a lighting, are left out.
  std::vector<LoggedReport> WritesSince(std::size_t from) const {
    std::vector<LoggedReport> writes;
    const std::vector<LoggedReport> log = keyboard.Log();
    for (std::size_t i = from; i < log.size(); ++i) {
      const bool writeCommand =
          log[i].kind == "feature-set" && log[i].bytes.size() > 1 && log[i].bytes[1] < 0x80;
      if (writeCommand || log[i].kind == "page-write") writes.push_back(log[i]);
    }
    return writes;
  }

  SimFolder sim;
  KbdsimProcess keyboard{sim.Discovery(), sim.Root() / "kbdsim.log"};
  ProgramFolderWithSkins program;
};

TEST_F(ContentEndToEndTest, WaveAndBrightnessReachTheKeyboardWithOneLightingReport) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery());
  ASSERT_TRUE(app.WaitForKeyboard());
  QWidget& w = app.Widget();
  const uint8_t brightnessBefore = app.config().block.brightness;
  const std::size_t from = keyboard.Log().size();

  Click(w, {100, 165});                // effect selector
  Click(w, {100, 173 + 2 * 20 + 10});  // "Wave"
  // Press on the brightness track about four fifths along, drag a little, release.
  const QPoint track{28 + 7 + 164, 268};
  SendMouse(w, QEvent::MouseButtonPress, track, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseMove, track + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, track + QPoint(4, 0), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  const DeviceStateBlock edited = app.config().block;
  ASSERT_EQ(edited.effect, 3);
  ASSERT_EQ(edited.colorChoice, 8);
  ASSERT_NE(edited.brightness, brightnessBefore);
  EXPECT_TRUE(WritesSince(from).empty());  // nothing is sent before Save

  Click(w, {950, 620});  // Save
  const std::vector<LoggedReport> writes = WritesSince(from);
  ASSERT_EQ(writes.size(), 1u);
  const std::vector<uint8_t>& r = writes[0].bytes;
  ASSERT_EQ(r.size(), 9u);
  EXPECT_EQ(r[1], 0x08);  // SetLighting
  EXPECT_EQ(r[3], 3);     // Wave
  EXPECT_EQ(r[5], edited.brightness);
  EXPECT_EQ(r[6], 8);  // multicolour

  // The keyboard holds what the window shows.
  DeviceStateBlock readBack = app.config().block;
  readBack.effect = readBack.brightness = readBack.colorChoice = 0;
  ASSERT_TRUE(app.session().ReadLighting(readBack).ok());
  EXPECT_EQ(readBack.effect, 3);
  EXPECT_EQ(readBack.brightness, edited.brightness);
  EXPECT_EQ(readBack.colorChoice, 8);
  EXPECT_EQ(app.config().savedBlock.brightness, edited.brightness);
}

TEST_F(ContentEndToEndTest, CancelAfterAnEditLeavesTheKeyboardUntouched) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery());
  ASSERT_TRUE(app.WaitForKeyboard());
  QWidget& w = app.Widget();
  const DeviceStateBlock before = app.config().block;
  const std::size_t from = keyboard.Log().size();

  Click(w, {100, 165});
  Click(w, {100, 173 + 1 * 20 + 10});  // "Breathing"
  Click(w, {40, 425});                 // game mode on
  ASSERT_EQ(app.config().block.effect, 2);
  Click(w, {890, 620});  // Cancel
  EXPECT_EQ(app.host().State(), ShowState::Hidden);
  EXPECT_TRUE(WritesSince(from).empty());
  EXPECT_EQ(app.config().block.effect, before.effect);
  EXPECT_EQ(app.config().block.gameMode, before.gameMode);

  DeviceStateBlock readBack = app.config().block;
  ASSERT_TRUE(app.session().ReadLighting(readBack).ok());
  EXPECT_EQ(readBack.effect, before.effect);
}

// The keyboard acknowledges no lighting: Save counts a lighting change as stored only once the
// keyboard reports it back, as tarselctl does, and tells the user when it does not.
TEST_F(ContentEndToEndTest, SaveOfALightingChangeTheKeyboardDidNotTakeIsReported) {
  ASSERT_TRUE(keyboard.Ready());
  const auto saveDimmer = [](WiredProgram& app) {
    DeviceStateBlock& block = app.config().block;
    block.brightness = static_cast<uint8_t>(block.brightness == 20 ? 30 : 20);
    app.probe().SetSlidersFromBlock();
    Click(app.Widget(), {950, 620});  // Save
  };
  {
    WiredProgram app(program.path(), sim.Discovery());
    ASSERT_TRUE(app.WaitForKeyboard());
    saveDimmer(app);
    EXPECT_TRUE(app.dialogs().shown.empty()) << "a keyboard that reports it back confirms it";
    EXPECT_EQ(app.config().savedBlock.brightness, app.config().block.brightness);
  }
  // How many reports the window sent up to and including its Save's lighting command.
  std::size_t perRun = 0;
  for (const LoggedReport& report : keyboard.Log()) {
    if (report.kind == "page-read" || report.kind == "event") continue;  // not from the host
    ++perRun;
    if (report.kind == "feature-set" && report.bytes[1] == 0x08 && report.bytes[2] == 2) break;
  }
  ASSERT_GT(perRun, 0u);

  // A keyboard that takes the lighting command and then answers nothing more; a program folder
  // without the first run's keymap.bin, so that the window starts as it did.
  SimFolder second;
  KbdsimProcess stalling(second.Discovery(), second.Root() / "stalling.log",
                         {"--stall-after", std::to_string(perRun)});
  ASSERT_TRUE(stalling.Ready());
  ProgramFolderWithSkins secondProgram;
  WiredProgram app(secondProgram.path(), second.Discovery());
  ASSERT_TRUE(app.WaitForKeyboard());
  saveDimmer(app);
  const auto sets = stalling.FeatureSets();
  EXPECT_NE(
      std::find(sets.begin(), sets.end(), std::vector<uint8_t>{0x08, 2, app.config().block.effect}),
      sets.end())
      << "the lighting went out";
  ASSERT_EQ(app.dialogs().shown.size(), 1u);
  EXPECT_EQ(app.dialogs().shown[0].caption, u"Save");
  EXPECT_NE(app.dialogs().shown[0].text.find(u"did not confirm"), std::u16string::npos);
  EXPECT_NE(app.config().savedBlock.brightness, app.config().block.brightness)
      << "the next Save would not send it again";
}

// A Save cut by an unplug is told as the keyboard going away, not as a keyboard that did not
// confirm; what it did not take stays to be sent with the next Save.
TEST_F(ContentEndToEndTest, ASaveCutByAnUnplugSaysTheKeyboardWasDisconnected) {
  ASSERT_TRUE(keyboard.Ready());
  const auto hostReports = [](const KbdsimProcess& simulator) {
    std::size_t count = 0;
    for (const LoggedReport& report : simulator.Log()) {
      count += report.kind != "page-read" && report.kind != "event";
    }
    return count;
  };
  std::size_t startReports = 0;
  {
    WiredProgram app(program.path(), sim.Discovery());
    ASSERT_TRUE(app.WaitForKeyboard());
    startReports = hostReports(keyboard);
  }
  // A keyboard that takes the window's start-up reads and the Save's opening lighting command,
  // then leaves the bus; a program folder without the first run's keymap.bin.
  SimFolder second;
  KbdsimProcess leaving(second.Discovery(), second.Root() / "leaving.log",
                        {"--exit-after", std::to_string(startReports + 1)});
  ASSERT_TRUE(leaving.Ready());
  ProgramFolderWithSkins secondProgram;
  WiredProgram app(secondProgram.path(), second.Discovery());
  ASSERT_TRUE(app.WaitForKeyboard());
  ASSERT_EQ(hostReports(leaving), startReports);
  app.config().block.gameMode ^= 1;
  Click(app.Widget(), {950, 620});  // Save
  ASSERT_EQ(app.dialogs().shown.size(), 1u);
  EXPECT_EQ(app.dialogs().shown[0].caption, u"Save");
  const std::u16string& text = app.dialogs().shown[0].text;
  EXPECT_NE(text.find(u"The keyboard was disconnected"), std::u16string::npos) << Utf16ToUtf8(text);
  EXPECT_NE(app.config().savedBlock.gameMode, app.config().block.gameMode)
      << "the next Save would not send it again";
}

// Runs body inside the next modal window's event loop, once that window shows.
template <typename Body>
void WhenDialogShows(Body body) {
  QTimer::singleShot(0, QCoreApplication::instance(), [body] {
    QWidget* dialog = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!dialog && w->isVisible() && w->size() == QSize(264, 630)) dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    body(*dialog);
  });
}

// Chooses the item with this text from the pop-up menu that the next event opens.
void ChooseFromNextMenu(const QString& text) {
  QTimer::singleShot(0, QCoreApplication::instance(), [text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        const QPoint p = menu->actionGeometry(action).center();
        SendMouse(*menu, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouse(*menu, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        return;
      }
    }
    menu->close();
    FAIL() << "no menu item " << text.toStdString();
  });
}

void RightClick(QWidget& w, QPoint p) {
  SendMouse(w, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  QApplication::processEvents();
}

void DoubleClick(QWidget& w, QPoint p) {
  Click(w, p);
  SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
}

void PressEnter(QWidget& w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(&w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(&w, &release);
  QApplication::processEvents();
}

TEST_F(ContentEndToEndTest, AProfileIsMadeRenamedSavedAndLoadedAndSaveSendsOnlyWhatDiffers) {
  ASSERT_TRUE(keyboard.Ready());
  WiredProgram app(program.path(), sim.Discovery());
  ASSERT_TRUE(app.WaitForKeyboard());
  QWidget& w = app.Widget();
  const std::filesystem::path configure = program.path() / "Configure";
  constexpr QPoint kProfileButton{50, 620};
  constexpr QPoint kFirstRow{100, 40};
  constexpr QPoint kCloseBox{255, 17};

  // New, renamed in place to "Game", then the current configuration saved into it.
  app.dialogs().fileAnswer.reset();  // no export
  WhenDialogShows([&](QWidget& dialog) {
    Click(dialog, {40, 600});  // New
    DoubleClick(dialog, kFirstRow);
    auto* editor = dialog.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Game");
    PressEnter(*editor);
    RunBesideSimulator([] { return false; }, 100);
    Click(dialog, kFirstRow);
    ChooseFromNextMenu("Save");
    RightClick(dialog, kFirstRow);
    Click(dialog, kCloseBox);
  });
  Click(w, kProfileButton);
  ASSERT_TRUE(std::filesystem::exists(configure / "Game.bin"));
  EXPECT_FALSE(std::filesystem::exists(configure / "Profile_1.bin"));
  const std::vector<uint8_t> game = ReadAll(configure / "Game.bin");
  ASSERT_EQ(game, SerializeKeymap(app.config().block, app.config().store));

  // Another configuration, as another machine would have exported it: brighter, and a longer
  // response time.
  auto other = std::make_unique<KeymapFile>();
  std::memcpy(other.get(), game.data(), sizeof *other);
  other->block.brightness = other->block.brightness == 10 ? 20 : 10;
  other->block.responseTime = other->block.responseTime == 4 ? 5 : 4;
  const std::filesystem::path import = program.path() / "other.bin";
  WriteAll(import, SerializeKeymap(other->block, other->store));

  const std::size_t from = keyboard.Log().size();
  app.dialogs().fileAnswer = import.string();
  WhenDialogShows([&](QWidget& dialog) {
    Click(dialog, kFirstRow);
    ChooseFromNextMenu("Load");
    RightClick(dialog, kFirstRow);
    Click(dialog, kCloseBox);
  });
  Click(w, kProfileButton);
  EXPECT_EQ(app.config().block.brightness, other->block.brightness);
  EXPECT_EQ(ReadAll(configure / "Game.bin"), ReadAll(import));
  EXPECT_TRUE(WritesSince(from).empty());  // nothing reaches the keyboard before Save

  Click(w, {950, 620});  // Save
  std::vector<uint8_t> commands;
  for (const LoggedReport& write : WritesSince(from)) {
    ASSERT_EQ(write.kind, "feature-set");
    commands.push_back(write.bytes[1]);
  }
  // The lighting batch opens, the response time goes out, the lighting closes the batch with the
  // new brightness: nothing of the key map, macros, colours or anything else that is the same.
  EXPECT_EQ(commands, (std::vector<uint8_t>{0x08, 0x04, 0x08}));
  EXPECT_EQ(app.config().savedBlock.brightness, other->block.brightness);
  EXPECT_EQ(app.config().savedBlock.responseTime, other->block.responseTime);
  EXPECT_TRUE(app.dialogs().shown.empty());
}

// A configuration that differs from the factory settings in every kind of region: Save sends
// each one, the keyboard acknowledges each, and a fresh read finds them all on the keyboard.
TEST_F(ContentEndToEndTest, SaveOfAConfigurationDifferingEverywhereReachesTheKeyboardWhole) {
  ASSERT_TRUE(keyboard.Ready());
  auto expected = std::make_unique<Configuration>();
  ParseKeymapBytes(GoldenBytes("keymap.bin"), expected->block, expected->store, false);
  {
    WiredProgram app(program.path(), sim.Discovery());
    ASSERT_TRUE(app.WaitForKeyboard());
    ASSERT_FALSE(ChangedRegions(expected->block, app.config().block).empty());
    // Replaced as the profile dialog's Load replaces it.
    app.config().block = expected->block;
    app.probe().SetSlidersFromBlock();
    Click(app.Widget(), {950, 620});  // Save
    EXPECT_TRUE(app.dialogs().shown.empty()) << "Save did not confirm everything";
    std::string unsaved;
    for (const Region& region : ChangedRegions(app.config().block, app.config().savedBlock)) {
      unsaved += RegionName(region) + "; ";
    }
    EXPECT_EQ(unsaved, "");
  }

  SimSocketTransport transport(sim.Discovery().string());
  SystemClock clock;
  OpenedKeyboard fresh(transport, clock);
  auto held = std::make_unique<Configuration>();
  ASSERT_TRUE(fresh.OpenCommandInterface());
  ASSERT_TRUE(fresh.ReadConfiguration(*held).ok());
  std::string differing;
  for (const Region& region : ChangedRegions(held->block, expected->block)) {
    differing += RegionName(region) + "; ";
  }
  EXPECT_EQ(differing, "");
  EXPECT_EQ(held->block.winLock, expected->block.winLock);
}

// Pictures of the window for people to look at: generated on demand, never compared.
TEST_F(ContentEndToEndTest, Screenshots) {
  const char* dir = std::getenv("TARSEL_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "set TARSEL_SCREENSHOT_DIR to save pictures of the window";
  ASSERT_TRUE(keyboard.Ready());
  const std::filesystem::path out(dir);
  std::filesystem::create_directories(out);
  for (const char* language : {"english", "chinese"}) {
    WiredProgram app(program.path(), sim.Discovery(), {.language = language});
    ASSERT_TRUE(app.WaitForKeyboard());
    QWidget& w = app.Widget();
    const auto save = [&](const char* name) {
      app.host().Repaint();
      QApplication::processEvents();
      const auto path = out / (std::string(language) + "-" + name + ".png");
      EXPECT_TRUE(w.grab().save(QString::fromStdString(path.string()))) << path;
    };
    // A few keys with their own functions, so that the highlights show.
    app.probe().state().keyChanged[42] = app.probe().state().keyChanged[63] = true;
    save("keymap-view");
    Click(w, {100, 165});
    SendMouse(w, QEvent::MouseMove, {100, 173 + 3 * 20 + 5}, Qt::NoButton, Qt::NoButton);
    save("effect-list");
    Click(w, {100, 173 + 2 * 20 + 10});  // Wave
    save("wave");
    Click(w, {100, 480});
    save("response-list");
    Click(w, {100, 300 + 200});  // closes the list
    for (QPoint header : {QPoint{100, 120}, QPoint{100, 205}, QPoint{100, 260}, QPoint{100, 295}}) {
      Click(w, header);  // each fold moves the next header up
    }
    save("folded");
    for (QPoint header : {QPoint{100, 120}, QPoint{100, 400}, QPoint{100, 455}, QPoint{100, 525}}) {
      Click(w, header);
    }
    Click(w, {100, 165});
    Click(w, {100, 173 + 11 * 20 + 10});  // DIY1: the colour view
    for (std::size_t k : {0u, 42u, 43u, 44u, 45u, 63u, 64u, 65u, 98u}) {
      SetKeyColor(app.config().block, 0, k, {uint8_t(40 + 20 * (k % 9)), 200, uint8_t(k * 2)});
    }
    SendMouse(w, QEvent::MouseMove, {307 + 30, 211 + 30}, Qt::NoButton, Qt::NoButton);
    save("colour-view");
    Click(w, {940, 10});
    save("help-panel");
    Click(w, {500, 100});
  }
}

}  // namespace
}  // namespace tarsel::testing
