// A list of the skinned dialogs in a real window: what reaches the screen, and editing a row
// through a real line edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "mouse_events.h"
#include "platform/messages.h"
#include "qt/window/qt_window_host.h"
#include "skin/transparent_list_box.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {
namespace {

// Stands in for a dialog: forwards paint and mouse input straight to the list and records, in
// order, every message the list reports to its parent.
class ListWindow final : public WindowHandler, public ListBoxParent {
 public:
  explicit ListWindow(std::string skinFolder) : skinFolder_(std::move(skinFolder)) {}
  SkinSource Skin() const override { return {skinFolder_, "MacroManagement.png"}; }
  void OnPaint(Canvas& canvas) override { list->Paint(canvas); }
  void OnMouseDown(MouseButton, int x, int y) override { list->OnMouseDown(x, y); }
  void OnMouseUp(MouseButton, int x, int y) override { list->OnMouseUp(x, y); }
  void OnMouseMove(int x, int y, bool down) override { list->OnMouseMove(x, y, down); }
  void OnMouseDoubleClick(MouseButton, int x, int y) override { list->OnMouseDoubleClick(x, y); }
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
  intptr_t OnListMessage(CTransparentListBox&, uint32_t m, uintptr_t, intptr_t) override {
    messages.push_back(m);
    return 0;
  }

  std::unique_ptr<CTransparentListBox> list;
  std::vector<uint32_t> messages;

 private:
  std::string skinFolder_;
};

// Delivered synchronously with sendEvent, so the event can live on the stack and has been handled
// when this returns.
void Key(QWidget& w, QEvent::Type type, int key, const QString& text = {}) {
  QKeyEvent event(type, key, Qt::NoModifier, text);
  QApplication::sendEvent(&w, &event);
}

class QtListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sizes the window to its skin picture before the list is made, so Compose later matches the
    // background picture's size.
    ASSERT_TRUE(host.SizeToBackground());
    window.list = std::make_unique<CTransparentListBox>(
        host, window, ListBoxOptions{{150, 80, 262, 354}, ListEditMode::Rename, false, 31});
    window.list->SetListFont(16, u"Arial", {255, 255, 255}, {0, 255, 255}, true, {0, 0, 0}, 2);
    window.list->AddRow(u"Macro_001");
    window.list->AddRow(u"A name far too long for the list to show it whole");
    host.Show(ShowState::Normal);
    // Activated so the line edit opened later can take the keyboard focus asserted in the rename
    // test.
    host.Widget().activateWindow();
    QApplication::processEvents();
  }
  // Destroyed here, before the fixture's members, because the list was built on host and window
  // and must not outlive them.
  void TearDown() override { window.list.reset(); }

  // Declaration order is construction order: skins reads folder, window reads skins, host reads
  // window and factory.
  ProgramFolderWithSkins folder;
  std::string skins = folder.path().string() + "/png/english/MacroManagement/";
  ListWindow window{skins};
  QtWindowFactory factory;
  QtWindowHost host{window, factory.Pictures(), nullptr};
};

TEST_F(QtListBoxTest, RowsStayInsideTheListOnScreen) {
  const QImage frame = host.Compose().convertToFormat(QImage::Format_RGB32);
  const QImage background = QImage(QString::fromStdString(skins + "MacroManagement.png"))
                                .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(frame.size(), background.size());
  // The long row is cut at the list's right edge: right of it the dialog is untouched.
  for (int y = 80; y < 120; ++y) {
    // Column 263 is the first one past the list's right edge, which the line edit's width of 113
    // from 150 also ends before.
    for (int x = 263; x < 300; ++x) {
      ASSERT_EQ(frame.pixel(x, y), background.pixel(x, y)) << x << "," << y;
    }
  }
  // Inside, the rows were drawn: some pixel of the first row is the text's white.
  bool white = false;
  for (int x = 150; x < 230 && !white; ++x) {
    for (int y = 80; y < 96 && !white; ++y) white = frame.pixel(x, y) == qRgb(255, 255, 255);
  }
  EXPECT_TRUE(white);
}

TEST_F(QtListBoxTest, ARowIsRenamedThroughARealLineEdit) {
  QWidget& w = host.Widget();
  const QPoint row(170, 88);
  // Press, release, double-click, release: the order in which a real double-click arrives.
  SendMouse(w, QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);
  SendMouse(w, QEvent::MouseButtonDblClick, row, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton);

  // Held as a QPointer because committing may delete the edit; the later check accepts it being
  // gone.
  QPointer<QLineEdit> edit = w.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->geometry(), QRect(150, 78, 113, 20));
  EXPECT_EQ(edit->text(), QStringLiteral("Macro_001"));
  ASSERT_TRUE(edit->hasFocus());

  // Typing "Boss" must leave exactly "Boss", so the edit is expected to open with its whole text
  // selected.
  for (QChar c : QStringLiteral("Boss")) Key(*edit, QEvent::KeyPress, c.unicode(), QString(c));
  Key(*edit, QEvent::KeyPress, Qt::Key_Return);
  Key(*edit, QEvent::KeyRelease, Qt::Key_Return);
  // Runs any deleteLater on the edit now, so the checks below see it already removed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(window.list->RowText(0), u"Boss");
  EXPECT_FALSE(window.list->IsEditing());
  EXPECT_TRUE(!edit || !edit->isVisible());
  EXPECT_EQ(window.messages, (std::vector<uint32_t>{WM_LIST_EDIT_BEGIN, WM_LIST_ITEM_CHANGED}));
}

}  // namespace
}  // namespace tarsel::testing
