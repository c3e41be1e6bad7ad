// The real main window on the offscreen platform: real widget, real events, real pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "mainwindow/app_services.h"
#include "mainwindow/main_window.h"
#include "mouse_events.h"
#include "platform/messages.h"
#include "qt/dialogs/qt_dialogs.h"
#include "qt/window/qt_window_host.h"
#include "support/event_loop.h"
#include "support/fake_app_services.h"
#include "support/fake_dialog_ports.h"
#include "support/fake_keyboard_session.h"
#include "support/main_window_rig.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

class QtMainWindowTest : public ::testing::Test,
                         protected MainWindowRig<ProgramFolderWithSkins, QtWindowFactory> {
 protected:
  void SetUp() override {
    host = std::make_unique<QtWindowHost>(dlg, windows.Pictures(), nullptr);
    dlg.Attach(*host);
    dlg.OnInitDialog();
    QApplication::processEvents();
  }
  void TearDown() override {
    dlg.OnDestroy();
    host.reset();
  }

  std::unique_ptr<QtWindowHost> host;
};

TEST_F(QtMainWindowTest, WindowTakesTheBackgroundSizeAndShowsIt) {
  const QImage main(QString::fromStdString(folder.MainPng().string()));
  ASSERT_FALSE(main.isNull());
  QWidget& w = host->Widget();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), main.size());
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarsel Gaming Keyboard"));

  const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), main.size());
  // Where nothing is drawn over it, the window shows main.png as it is.
  const QImage background = main.convertToFormat(QImage::Format_RGB32);
  for (QPoint p : {QPoint(600, 20), QPoint(500, 150), QPoint(10, 640), QPoint(700, 620)}) {
    EXPECT_EQ(shown.pixel(p), background.pixel(p)) << p.x() << "," << p.y();
  }
  // The keyboard picture was copied over it.
  const QImage keyboard(QString::fromStdString((folder.path() / "png/english/kb_BK.png").string()));
  EXPECT_EQ(shown.pixel(307 + 5, 211 + 5),
            keyboard.convertToFormat(QImage::Format_RGB32).pixel(5, 5));
}

TEST_F(QtMainWindowTest, RealClickOpensTheHelpPanelAndRepaints) {
  QWidget& w = host->Widget();
  const int passes = host->PaintPasses();
  const QImage before = w.grab().toImage();
  Click(w, QPoint(944, 12));
  QApplication::processEvents();
  EXPECT_TRUE(probe.state().helpPanelOpen);
  EXPECT_GT(host->PaintPasses(), passes);
  const QImage after = w.grab().toImage();
  EXPECT_NE(before.pixel(900, 60), after.pixel(900, 60)) << "the panel is on screen";

  // Dragging the brightness slider with real events moves its value.
  SendMouse(w, QEvent::MouseButtonPress, QPoint(28 + 7, 265), Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseMove, QPoint(28 + 7 + 205, 265), Qt::NoButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, QPoint(28 + 7 + 205, 265), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(config->block.brightness, 50);
}

TEST_F(QtMainWindowTest, FramesComposedInTheBackingStoreEqualComposedFrames) {
  auto& w = static_cast<SkinWidget&>(host->Widget());
  const int direct = w.DirectPasses();
  probe.state().helpPanelOpen = true;
  host->Repaint();
  QApplication::processEvents();
  ASSERT_GT(w.DirectPasses(), direct) << "painted straight into the backing store";
  const QImage shown =
      w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, host->Compose());
  // A grab paints into a picture of its own, through a composed frame.
  EXPECT_EQ(w.grab().toImage().convertToFormat(QImage::Format_RGB32), host->Compose());
  // The X server's backing stores hold premultiplied ARGB32: the same pixels there.
  QImage premultiplied(shown.size(), QImage::Format_ARGB32_Premultiplied);
  ASSERT_TRUE(host->ComposeInto(premultiplied));
  EXPECT_EQ(premultiplied.convertToFormat(QImage::Format_RGB32), host->Compose());
}

// Whatever part of the window is painted, the window shows the whole frame afterwards: a part
// painted alone (a caret blinking in an edit field) once left the labels outside it missing.
TEST_F(QtMainWindowTest, APartPaintedAloneLeavesTheRestOfTheFrameAsItWas) {
  auto& w = static_cast<SkinWidget&>(host->Widget());
  auto shown = [&] {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  };
  host->Repaint();
  QApplication::processEvents();
  const QImage frame = host->Compose();
  ASSERT_EQ(shown(), frame);
  struct Case {
    const char* name;
    QRegion part;
  };
  const Case cases[] = {
      {"a line of the window", QRegion(20, 90, 280, 15)},
      {"two parts", QRegion(0, 0, 10, 10) + QRegion(500, 300, 200, 40)},
      {"the whole window", QRegion(w.rect())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.repaint(c.part);
    EXPECT_EQ(shown(), frame);
  }
}

// A dialog taking the activation and the focus from the window redraws none of the skin: it looks
// the same either way, and the redraw came on the way to the dialog's first frame. Controls on it
// are still told.
TEST_F(QtMainWindowTest, ActivationAndFocusChangesRedrawNoSkinButReachTheControlsOnIt) {
  class Control final : public QWidget {
   public:
    using QWidget::QWidget;
    int told = 0;

   protected:
    bool event(QEvent* e) override {
      if (e->type() != QEvent::WindowActivate && e->type() != QEvent::WindowDeactivate) {
        return QWidget::event(e);
      }
      ++told;
      return true;
    }
  };
  QWidget& w = host->Widget();
  // As under a desktop's style, whose inactive colours differ from its active ones.
  QPalette palette = w.palette();
  palette.setColor(QPalette::Inactive, QPalette::Window, Qt::red);
  w.setPalette(palette);
  Control control(&w);
  control.setGeometry(10, 10, 40, 20);
  control.show();
  // Until the paints asked for so far are done: an update waits for the platform's next frame.
  const auto settle = [] {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  settle();
  const int passes = host->PaintPasses();
  for (QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
    QEvent change(type);
    QApplication::sendEvent(&w, &change);
    settle();
  }
  EXPECT_EQ(host->PaintPasses(), passes);
  EXPECT_EQ(control.told, 2);
  for (QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
    QFocusEvent change(type, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&w, &change);
    settle();
  }
  EXPECT_EQ(host->PaintPasses(), passes);
}

// A second start brings the window forward. While a dialog of the program is open the window
// takes no click: the dialog, with the dialogs it opened, comes to the front and gets the focus.
TEST_F(QtMainWindowTest, BroughtForwardWithADialogOpenTheDialogComesToTheFront) {
  class Blank final : public WindowHandler {
   public:
    SkinSource Skin() const override { return {"/nonexistent/", "none.png"}; }
    void OnPaint(Canvas&) override {}
    void OnMouseDown(MouseButton, int, int) override {}
    void OnMouseUp(MouseButton, int, int) override {}
    void OnMouseMove(int, int, bool) override {}
    intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
  } blank;
  // Another application's window has the focus when the second start comes.
  QWidget elsewhere;
  elsewhere.resize(100, 100);
  elsewhere.show();
  const auto focusElsewhere = [&] {
    elsewhere.activateWindow();
    return RunUntil([&] { return QApplication::activeWindow() == &elsewhere; }, 2000);
  };
  const auto activeAfterSecondStart = [&] {
    dlg.Activate();
    QApplication::processEvents();
    return QApplication::activeWindow();
  };

  // The program's own skinned dialog, modal to the window.
  QtWindowHost skinned(blank, windows.Pictures(), host.get());
  skinned.Resize({200, 100});
  skinned.Show(ShowState::Normal);
  ASSERT_TRUE(focusElsewhere());
  EXPECT_EQ(activeAfterSecondStart(), &skinned.Widget());

  // A message box over that dialog, as a failure inside it opens: the box has the focus, and the
  // window is no longer minimised.
  host->Show(ShowState::Minimised);
  ASSERT_TRUE(focusElsewhere());
  bool boxInFront = false;
  bool windowRestored = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    RunUntil([&] { return box->isVisible(); }, 2000);
    elsewhere.activateWindow();
    QApplication::processEvents();
    boxInFront = activeAfterSecondStart() == box;
    windowRestored = host->State() == ShowState::Normal;
    box->close();
  });
  QtDialogs().ShowMessageBox(&skinned, u"The file could not be written.", u"Save",
                             MessageBoxButtons::Ok);
  EXPECT_TRUE(boxInFront);
  EXPECT_TRUE(windowRestored);

  // Without a dialog the window itself comes to the front.
  skinned.Show(ShowState::Hidden);
  ASSERT_TRUE(focusElsewhere());
  EXPECT_EQ(activeAfterSecondStart(), &host->Widget());
}

TEST_F(QtMainWindowTest, HiddenItKeepsNoPicturesOrTextAndShownAgainPaintsTheSamePixels) {
  QWidget& w = host->Widget();
  probe.state().helpPanelOpen = true;  // text and pictures beyond the background
  host->Repaint();
  const QImage before = w.grab().toImage();
  ASSERT_GT(windows.Pictures().DecodedCount(), 1u);
  ASSERT_GT(host->CachedTextLines(), 0u);

  host->Show(ShowState::Hidden);
  EXPECT_EQ(windows.Pictures().DecodedCount(), 0u);
  EXPECT_EQ(host->CachedTextLines(), 0u);
  // Changes while hidden decode nothing; they show with the next frame.
  const int passes = host->PaintPasses();
  host->Repaint();
  EXPECT_EQ(windows.Pictures().DecodedCount(), 0u);
  EXPECT_EQ(host->PaintPasses(), passes);

  host->Show(ShowState::Normal);
  QApplication::processEvents();
  EXPECT_GT(host->PaintPasses(), passes);
  EXPECT_EQ(w.grab().toImage(), before);
  // What the screen shows comes from the backing store, given back while hidden and made again.
  EXPECT_EQ(w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32),
            before.convertToFormat(QImage::Format_RGB32));
}

TEST_F(QtMainWindowTest, WorkerSendsReachTheUiThreadAndNeverHangAfterClose) {
  std::atomic<intptr_t> result{-1};
  std::thread worker(
      [&] { result = host->Messages().Send(WM_NO_DEVICE_NOTICE, kNoDeviceNoticeCode, 0); });
  while (result == -1) QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(tray.balloons.size(), 1u) << "ran on the UI thread while the worker waited";

  // A send that is still waiting when the window goes returns instead of hanging.
  std::atomic<bool> returned{false};
  MessageSink& sink = host->Messages();
  std::thread late([&] {
    sink.Send(WM_NO_DEVICE_NOTICE, kNoDeviceNoticeCode, 0);
    returned = true;
  });
  QThread::msleep(50);  // let it queue; the UI thread does not run it
  dlg.OnDestroy();
  host.reset();
  late.join();
  EXPECT_TRUE(returned);
  host = std::make_unique<QtWindowHost>(dlg, windows.Pictures(), nullptr);  // for TearDown
  dlg.Attach(*host);
}

TEST(PictureCache, PicksUpAChangedFileAndMatchesNamesWithoutCase) {
  ProgramFolderWithSkins folder;
  const std::string dir = (folder.path() / "own").string();
  std::filesystem::create_directory(dir);
  QImage red(4, 4, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0, 0));  // fully transparent red: the copy must still be red
  ASSERT_TRUE(red.save(QString::fromStdString(dir + "/Pic.PNG")));
  PictureCache cache;
  const OpaquePicture* first = cache.Get(dir, "pic.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixel(0, 0), qRgb(255, 0, 0));

  QImage blue(6, 4, QImage::Format_RGB32);
  blue.fill(QColor(0, 0, 255));
  ASSERT_TRUE(blue.save(QString::fromStdString(dir + "/Pic.PNG")));
  const OpaquePicture* second = cache.Get(dir, "PIC.png");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->width(), 6);
  EXPECT_EQ(second->pixel(0, 0), qRgb(0, 0, 255));

  EXPECT_EQ(cache.Get(dir, "missing.png"), nullptr);
  std::filesystem::remove(dir + "/Pic.PNG");
  EXPECT_EQ(cache.Get(dir, "pic.png"), nullptr);
  std::FILE* broken = std::fopen((dir + "/broken.png").c_str(), "w");
  std::fputs("not a picture", broken);
  std::fclose(broken);
  EXPECT_EQ(cache.Get(dir, "broken.png"), nullptr);
}

TEST(QtCanvasDrawing, FrameTouchesBothEdgesAndTextIsAnchoredTopLeft) {
  ProgramFolderWithSkins folder;
  PictureCache cache;
  QImage target(300, 300, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    QtCanvas canvas(target, cache, folder.path().string());
    canvas.DrawFrameRect(26, 221, 23, 23);
    canvas.DrawSkinText(u"Light", 100, 110, {255, 255, 255}, 15);
  }
  EXPECT_EQ(target.pixel(26, 221), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(49, 244), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(50, 244), qRgb(0, 0, 0));
  EXPECT_EQ(target.pixel(37, 232), qRgb(0, 0, 0));
  int top = -1;
  for (int y = 100; y < 140 && top < 0; ++y) {
    for (int x = 100; x < 160; ++x) {
      if (qRed(target.pixel(x, y)) > 0) {
        top = y;
        break;
      }
    }
  }
  EXPECT_GE(top, 110) << "nothing above the anchor";
  EXPECT_LE(top, 114) << "capitals start near the top of the cell";
}

}  // namespace
}  // namespace tarsel::testing
