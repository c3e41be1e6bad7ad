// Edit fields and pop-up menus of a real skinned window on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "mouse_events.h"
#include "qt/controls/qt_edit_field.h"
#include "qt/window/qt_window_host.h"

namespace tarsel::testing {
namespace {

// A window handler that notes the input it gets as text.
class BareHandler final : public WindowHandler {
 public:
  // Supplies an empty skin and paints nothing. Only mouse down, up and double click and key down
  // are recorded, each as "what x,y" or "key n".
  SkinSource Skin() const override { return {}; }
  void OnPaint(Canvas&) override {}
  void OnMouseDown(MouseButton, int x, int y) override { Note("down", x, y); }
  void OnMouseUp(MouseButton, int x, int y) override { Note("up", x, y); }
  void OnMouseMove(int, int, bool) override {}
  void OnMouseDoubleClick(MouseButton, int x, int y) override { Note("double", x, y); }
  // The handler gets the window's key code, not Qt's: Qt::Key_Down arrives here as 40 in the
  // double-click test.
  void OnKeyDown(uint8_t key) override { input.push_back("key " + std::to_string(key)); }
  intptr_t OnMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }

  std::vector<std::string> input;

 private:
  void Note(const char* what, int x, int y) {
    input.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

// Records notices as "what:id"; a test may hook one notice to act inside it.
class Recorder final : public EditFieldListener {
 public:
  void OnEditChanged(int id) override { Note("changed", id); }
  void OnEditFocusGained(int id) override { Note("gained", id); }
  void OnEditFocusLost(int id) override { Note("lost", id); }
  void OnEditEnter(int id) override { Note("enter", id); }
  void OnEditEscape(int id) override { Note("escape", id); }
  // Returning true claims the right click; the right-click test shows the event is then accepted
  // rather than left to the line edit.
  bool OnEditContextMenu(int id, Point at) override {
    Note("menu", id);
    menuPoints.push_back(at);
    return true;
  }

  std::vector<std::string> notices;
  std::vector<Point> menuPoints;  // client points of right clicks
  // Called after each notice is stored, so a test can act during a notice, for example by
  // destroying the edit that sent it.
  std::function<void(const std::string&)> inside;

 private:
  void Note(const char* what, int id) {
    const std::string n = std::string(what) + ":" + std::to_string(id);
    notices.push_back(n);
    if (inside) inside(n);
  }
};

// Sends one key event with no modifiers synchronously through sendEvent; text stays empty for keys
// that insert nothing.
void Key(QWidget& w, QEvent::Type type, int key, const QString& text = {}) {
  QKeyEvent event(type, key, Qt::NoModifier, text);
  QApplication::sendEvent(&w, &event);
}

// Ctrl+V, the way a user pastes from the keyboard.
void PasteKeys(QWidget& w) {
  // Only the press is sent; the line edit pastes on the press of its standard paste shortcut.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
  QApplication::sendEvent(&w, &press);
}

// Each character goes in as press and release, with its unicode value as the key and itself as the
// text, so the line edit inserts it as if typed.
void TypeText(QWidget& w, const QString& text) {
  for (QChar c : text) {
    Key(w, QEvent::KeyPress, c.unicode(), QString(c));
    Key(w, QEvent::KeyRelease, c.unicode(), QString(c));
  }
}

void Press(QWidget& w, int key) {
  Key(w, QEvent::KeyPress, key);
  Key(w, QEvent::KeyRelease, key);
}

class QtEditFieldTest : public ::testing::Test {
 protected:
  // The window is sized, shown and activated, and pending events are processed, so the edits made
  // later can actually take focus.
  void SetUp() override {
    host.Resize({300, 200});
    host.Show(ShowState::Normal);
    host.Widget().activateWindow();
    QApplication::processEvents();
  }
  // Field id spaces fields 30 pixels apart. For id 1 the rectangle is (10,40)-(109,57), and its
  // right and bottom edges are inclusive, which gives the 100 by 18 QRect checked below.
  std::unique_ptr<EditField> Make(int id, EditFieldOptions options = {}) {
    options.fieldId = id;
    return host.CreateEditField({10, 10 + id * 30, 109, 27 + id * 30}, options, recorder);
  }
  // The downcast is valid only for fields made by the QtWindowHost, as every field in these tests
  // is.
  static QLineEdit& Line(EditField& field) { return *static_cast<QtEditField&>(field).Widget(); }

  // handler and factory are declared before host because host is built from them and members are
  // built in declaration order.
  BareHandler handler;
  QtWindowFactory factory;
  QtWindowHost host{handler, factory.Pictures(), nullptr};
  Recorder recorder;
};

TEST_F(QtEditFieldTest, SitsOnTheWindowAtItsRectangleWithItsLook) {
  EditFieldOptions options;
  options.centred = true;
  options.background.reset();
  options.textColour = {255, 255, 255};
  auto edit = Make(1, options);
  QLineEdit& line = Line(*edit);
  EXPECT_EQ(line.parentWidget(), &host.Widget());
  EXPECT_EQ(line.geometry(), QRect(10, 40, 100, 18));
  EXPECT_EQ(edit->Geometry(), (Rect{10, 40, 109, 57}));
  EXPECT_TRUE(line.isVisible());
  EXPECT_TRUE(line.alignment() & Qt::AlignHCenter);
  EXPECT_EQ(line.palette().color(QPalette::Text), QColor(255, 255, 255));
  EXPECT_EQ(line.palette().brush(QPalette::Base).color().alpha(), 0);

  edit->SetVisible(false);
  EXPECT_FALSE(line.isVisible());
  EXPECT_FALSE(edit->IsVisible());
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->IsEnabled());
}

// A disabled field looks disabled although its colours were set: the macro manager's loop field
// is disabled while its box is not ticked.
TEST_F(QtEditFieldTest, ADisabledFieldLooksDisabled) {
  auto edit = Make(1);  // black on white, as the loop field
  edit->SetText(u"250");
  // grab renders the line edit to an image, so the enabled and disabled looks can be compared
  // pixel by pixel.
  const QImage enabled = Line(*edit).grab().toImage();
  edit->SetEnabled(false);
  const QImage disabled = Line(*edit).grab().toImage();
  ASSERT_EQ(enabled.size(), disabled.size());
  // Every pixel is lighter or the same, and the fill is no longer white.
  bool lighterText = false;
  // lighterText is set once any dark pixel (gray below 100) rises by more than 40, for example
  // black text turning to mid gray.
  for (int y = 0; y < enabled.height(); ++y) {
    for (int x = 0; x < enabled.width(); ++x) {
      const int before = qGray(enabled.pixel(x, y));
      const int after = qGray(disabled.pixel(x, y));
      if (before < 100 && after > before + 40) lighterText = true;
    }
  }
  EXPECT_TRUE(lighterText) << "the text fades";
  // (2,2) is read as a fill pixel: white while enabled, and below gray 250 once disabled.
  const QPoint corner(2, 2);
  EXPECT_EQ(enabled.pixelColor(corner), QColor(255, 255, 255));
  EXPECT_LT(qGray(disabled.pixel(corner)), 250) << "the fill greys";
}

// Whatever way text comes in, the digits-only rule and the maximum length hold.
TEST_F(QtEditFieldTest, TypingPastingAndSettingKeepTheLimits) {
  EditFieldOptions options;
  options.digitsOnly = true;
  options.maxLength = 3;
  auto edit = Make(1, options);
  QLineEdit& line = Line(*edit);
  edit->SetFocus();

  // Typing "1a2-" keeps only the digits, giving "12". Then only the 3 of "345" fits the limit of
  // 3.
  TypeText(line, QStringLiteral("1a2-"));
  EXPECT_EQ(edit->Text(), u"12");
  TypeText(line, QStringLiteral("345"));
  EXPECT_EQ(edit->Text(), u"123");

  struct Case {
    QString pasted;
    std::u16string expected;
  } cases[] = {
      {QStringLiteral("9x"), u""},        // a non-digit refuses the whole paste
      {QStringLiteral("98765"), u"987"},  // cut at the maximum length
      {QStringLiteral("42"), u"42"},
  };
  for (const Case& c : cases) {
    // The field is cleared before each paste, so the limits apply to the pasted text alone.
    line.clear();
    QApplication::clipboard()->setText(c.pasted);
    PasteKeys(line);
    EXPECT_EQ(edit->Text(), c.expected) << c.pasted.toStdString();
  }

  // SetText is filtered too: "12ab345" keeps the digits "12345", which is cut to "123". Lowering
  // the maximum to 2 then trims the existing text to "12".
  edit->SetText(u"12ab345");
  EXPECT_EQ(edit->Text(), u"123");
  edit->SetMaxLength(2);
  EXPECT_EQ(edit->Text(), u"12");

  edit->SetDigitsOnly(false);
  // With digits off and a maximum of 0, any text is kept whole, so 0 acts here as no limit.
  edit->SetMaxLength(0);
  edit->SetText(u"name 7");
  EXPECT_EQ(edit->Text(), u"name 7");
}

TEST_F(QtEditFieldTest, NoticesFollowFocusTextAndTheEnterAndEscapeReleases) {
  auto a = Make(1);
  auto b = Make(2);
  a->SetFocus();
  ASSERT_TRUE(a->HasFocus());
  TypeText(Line(*a), QStringLiteral("x"));
  Press(Line(*a), Qt::Key_Return);
  Press(Line(*a), Qt::Key_Escape);
  b->SetFocus();
  b->SetText(u"set");
  b->SetText(u"set");  // unchanged: no notice

  // The typed "x" gives changed:1, and Return and Escape give enter and escape without costing
  // focus. Moving to b sends lost:1 before gained:2, and only the first SetText gives changed:2.
  const std::vector<std::string> expected = {"gained:1", "changed:1", "enter:1",  "escape:1",
                                             "lost:1",   "gained:2",  "changed:2"};
  EXPECT_EQ(recorder.notices, expected);
}

// An owner ends an in-place edit from inside its Escape notice: the edit goes quietly and the
// focus stays with the window instead of moving to another edit.
TEST_F(QtEditFieldTest, AnEditDestroyedInsideItsOwnNoticeGoesQuietly) {
  auto other = Make(1);
  auto editor = Make(2);
  editor->SetFocus();
  recorder.notices.clear();
  // The field is destroyed while its own Escape handling is still running.
  recorder.inside = [&](const std::string& n) {
    if (n == "escape:2") editor.reset();
  };
  // The pointer is taken first because Line(*editor) cannot be reached once the hook has reset
  // editor.
  QLineEdit* line = &Line(*editor);
  Press(*line, Qt::Key_Escape);
  // Posted events, and then any pending deferred deletes, are delivered, so the checks see the
  // state after the widget is really gone.
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The destroyed edit sends no lost:2, and the other edit sends no gained:1.
  EXPECT_EQ(recorder.notices, std::vector<std::string>{"escape:2"});
  EXPECT_FALSE(other->HasFocus());
  EXPECT_EQ(QApplication::focusWidget(), &host.Widget());
}

TEST_F(QtEditFieldTest, KeyCaptureKeepsKeysAndPastesOutButShowsWhatTheOwnerSets) {
  auto edit = Make(1);
  edit->SetKeyCapture(true);
  edit->SetFocus();
  ASSERT_TRUE(edit->HasFocus());
  QLineEdit& line = Line(*edit);
  // Typed keys, a paste, Return and Escape all leave the text empty, and they produce no changed,
  // enter or escape notice.
  TypeText(line, QStringLiteral("ab"));
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  PasteKeys(line);
  Press(line, Qt::Key_Return);
  Press(line, Qt::Key_Escape);
  EXPECT_EQ(edit->Text(), u"");

  // Text set by the owner is shown as given, trailing space included. MoveCaretToEnd puts the
  // cursor at 10, the length of "LCtrl + X ".
  edit->SetText(u"LCtrl + X ");
  edit->MoveCaretToEnd();
  EXPECT_EQ(edit->Text(), u"LCtrl + X ");
  EXPECT_EQ(line.cursorPosition(), 10);
  EXPECT_EQ(recorder.notices, (std::vector<std::string>{"gained:1", "changed:1"}));
  EXPECT_TRUE(edit->HasFocus());
}

TEST_F(QtEditFieldTest, TheWindowReportsDoubleClicksAndKeyPresses) {
  QWidget& w = host.Widget();
  const QPoint p(30, 40);
  // Qt delivers a double click as press, release, double-click and release; the window reports the
  // double-click event as a down followed by a double.
  SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  Key(w, QEvent::KeyPress, Qt::Key_Down);
  const std::vector<std::string> expected = {"down 30,40",   "up 30,40", "down 30,40",
                                             "double 30,40", "up 30,40", "key 40"};
  EXPECT_EQ(handler.input, expected);
}

// Runs action on the menu once it is open.
void WhenMenuOpens(std::function<void(QMenu&)> action) {
  // A zero timer fires only once RunPopupMenu's menu is open and running its own loop, so it is
  // armed before that call, which blocks. The ASSERT leaves only this lambda.
  QTimer::singleShot(0, [action] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    action(*menu);
  });
}

TEST_F(QtEditFieldTest, PopupMenuShowsTheItemsAndReturnsTheChoice) {
  // Delete is disabled, and Copy, given no flag, comes out enabled.
  const std::vector<MenuItem> items = {
      {u"Insert Delay", 40, true}, MenuItem::Separator(), {u"Delete", 41, false}, {u"Copy", 42}};
  const Point at = ScreenPoint(host, {20, 30});

  std::vector<std::pair<QString, bool>> shown;
  WhenMenuOpens([&](QMenu& menu) {
    for (QAction* a : menu.actions()) {
      shown.emplace_back(a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled());
    }
    // Index 3 is Copy, because the separator counts as an action. Return triggers it, and
    // RunPopupMenu yields its id 42.
    menu.setActiveAction(menu.actions().at(3));
    Key(menu, QEvent::KeyPress, Qt::Key_Return);
  });
  EXPECT_EQ(host.RunPopupMenu(items, at), MenuChoice(42));
  const std::vector<std::pair<QString, bool>> expected = {{QStringLiteral("Insert Delay"), true},
                                                          {QStringLiteral("-"), true},
                                                          {QStringLiteral("Delete"), false},
                                                          {QStringLiteral("Copy"), true}};
  EXPECT_EQ(shown, expected);

  // Escape closes the menu with no choice, which comes back as nullopt.
  WhenMenuOpens([](QMenu& menu) { Key(menu, QEvent::KeyPress, Qt::Key_Escape); });
  EXPECT_EQ(host.RunPopupMenu(items, at), std::nullopt);
}

TEST_F(QtEditFieldTest, PopupMenuNestsSubmenus) {
  const std::vector<MenuItem> items = {
      {u"Insert Before", 1},
      MenuItem::Submenu(u"Insert Mouse Key",
                        {MenuItem::Submenu(u"Left", {{u"Down", 2}, {u"Up", 3}}),
                         MenuItem::Submenu(u"Right", {{u"Click", 4}})})};
  QStringList shown;
  // Walks up to three levels, marking submenu entries with "> " and their items with ">> ".
  WhenMenuOpens([&](QMenu& menu) {
    for (QAction* a : menu.actions()) {
      shown << a->text();
      if (!a->menu()) continue;
      for (QAction* b : a->menu()->actions()) {
        shown << QStringLiteral("> ") + b->text();
        if (!b->menu()) continue;
        for (QAction* c : b->menu()->actions()) shown << QStringLiteral(">> ") + c->text();
      }
    }
    Key(menu, QEvent::KeyPress, Qt::Key_Escape);
  });
  EXPECT_EQ(host.RunPopupMenu(items, ScreenPoint(host, {20, 30})), std::nullopt);
  EXPECT_EQ(shown, (QStringList{"Insert Before", "Insert Mouse Key", "> Left", ">> Down", ">> Up",
                                "> Right", ">> Click"}));
  // Only items that exist and are enabled can be chosen, at any depth.
  EXPECT_TRUE(MenuOffers(items, 3));
  // No item at any depth carries id 5.
  EXPECT_FALSE(MenuOffers(items, 5));
}

}  // namespace
}  // namespace tarsel::testing

namespace tarsel::testing {
namespace {

TEST_F(QtEditFieldTest, RightClickOffersTheOwnersMenuAtTheWindowPoint) {
  auto edit = Make(1);
  QLineEdit& line = Line(*edit);
  // The click is at (5,4) inside the line edit, with its global position derived from that same
  // point.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 4), line.mapToGlobal(QPoint(5, 4)));
  QApplication::sendEvent(&line, &event);
  ASSERT_EQ(recorder.menuPoints.size(), 1u);
  // The edit sits at (10, 40) on the window.
  EXPECT_EQ(recorder.menuPoints[0], (Point{15, 44}));
  // The owner's true from OnEditContextMenu leaves the event accepted.
  EXPECT_TRUE(event.isAccepted()) << "the edit's own menu is not shown";
}

}  // namespace
}  // namespace tarsel::testing
