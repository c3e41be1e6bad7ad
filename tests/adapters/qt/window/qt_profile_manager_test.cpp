// The profile manager on the Qt adapter: real widget, generated skins, real text drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "adapters/qt/mouse_events.h"
#include "profiles_dialog/configure_dlg.h"
#include "qt/window/qt_window_host.h"
#include "support/fake_services.h"
#include "support/idle_window.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

// The shown top-level window of the given size.
QWidget* WindowOfSize(QSize size) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->size() == size) return w;
  }
  return nullptr;
}

// The left-most column holding a bright (text) pixel within the rows y0..y1, from x0 on.
int FirstTextColumn(const QImage& shot, int x0, int y0, int y1) {
  for (int x = x0; x < shot.width(); ++x) {
    for (int y = y0; y <= y1; ++y) {
      if (qGray(shot.pixel(x, y)) > 150) return x;
    }
  }
  return -1;
}

// Opens the profile manager over two profiles, grabs it and closes it by its close box.
QImage ProfileManagerPicture(Language language) {
  ProgramFolderWithSkins folder;
  std::filesystem::create_directories(folder.path() / "Configure");
  for (const char* name : {"Game", "Work"}) {
    std::ofstream(folder.path() / "Configure" / (std::string(name) + ".bin"), std::ios::binary)
        << std::string(10060, '\1');
  }
  QtWindowFactory windows;
  FakeDialogs dialogs;
  IdleWindow standIn;
  const std::unique_ptr<WindowHost> main = windows.CreateSkinnedWindow(standIn, nullptr);
  CConfigureDlg dlg(windows, dialogs, folder.path(), folder.path());
  auto config = std::make_unique<Configuration>();
  QImage shot;
  QTimer::singleShot(0, [&] {
    QWidget* w = WindowOfSize({264, 630});
    if (!w) return;
    QApplication::processEvents();
    shot = w->grab().toImage();
    Click(*w, {255, 17});
  });
  dlg.Run(DialogOwner{*main, language, folder.path(), folder.path()}, *config);
  return shot;
}

// The list runs from the window's left edge to its right; the names stand clear of the edge, in
// line with the title above them, as the macro manager's names stand inside their well.
TEST(QtProfileManagerTest, ProfileNamesStandClearOfTheWindowsEdge) {
  for (const Language language : {Language::English, Language::Chinese}) {
    const QImage shot = ProfileManagerPicture(language);
    ASSERT_FALSE(shot.isNull());
    const int list = 1;  // the list's left edge
    const int names = FirstTextColumn(shot, list, 34, 34 + 2 * 15);
    const int title = FirstTextColumn(shot, list, 10, 25);
    ASSERT_GE(names, list);
    EXPECT_GE(names - list, 4) << "the names touch the window's edge";
    EXPECT_LE(std::abs(names - title), 2) << "names at " << names << ", title at " << title;
  }
}

}  // namespace
}  // namespace tarsel::testing
