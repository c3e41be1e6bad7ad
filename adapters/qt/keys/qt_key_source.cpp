#include "qt/keys/qt_key_source.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <chrono>

#include "platform/messages.h"
#include "qt/keys/key_code_map.h"

namespace tarsel {

namespace {

// The desktop's standard dialogs (file pickers, message boxes) and pop-up menus opened over a
// capturing window keep their keys: a file name can be typed, Escape closes them.
bool KeepsItsKeys(const QWidget& target) {
  const QWidget* window = target.window();
  return dynamic_cast<const QDialog*>(window) != nullptr || window->windowType() == Qt::Popup;
}

}  // namespace

QtKeySource::QtKeySource() {
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setInterval(kRepeatPairWaitMs);
  connect(&releaseTimer_, &QTimer::timeout, this, [this] { FlushRelease(); });
}

QtKeySource::~QtKeySource() {
  // Nobody is left to take a release still held back.
  heldRelease_.reset();
  Remove();
}

bool QtKeySource::Install(MessageSink& sink, KeyCaptureMode mode) {
  Remove();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  sink_ = &sink;
  mode_ = mode;
  heldRelease_.reset();
  app->installEventFilter(this);
  return true;
}

void QtKeySource::Remove() {
  if (!sink_) return;
  // A release still held back is told before the capture ends, not lost and not late: a
  // recording stopped just after a key went up still takes it.
  FlushRelease(Delivery::Now);
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  sink_ = nullptr;
}

KeyEventTime QtKeySource::TimeOf(const QKeyEvent& key) {
  using namespace std::chrono;
  const steady_clock::time_point now = steady_clock::now();
  // Events made up without a time (some synthetic ones) are stamped as they arrive.
  if (key.timestamp() == 0) return KeyEventTimeOf(now);
  const int64_t nowMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
  if (!windowSystemOffsetMs_) windowSystemOffsetMs_ = int64_t(key.timestamp()) - nowMs;
  return KeyEventTime(uint64_t(int64_t(key.timestamp()) - *windowSystemOffsetMs_) &
                      kKeyEventTimeMask);
}

void QtKeySource::FlushRelease(Delivery delivery) {
  releaseTimer_.stop();
  if (!heldRelease_) return;
  const HeldRelease held = *heldRelease_;
  heldRelease_.reset();
  if (sink_ && mode_ == KeyCaptureMode::PressesAndReleases) {
    if (delivery == Delivery::Now) {
      static_cast<void>(sink_->Send(WM_HOOK_KEY, held.keyCode, HookKeyParam(held.event)));
    } else {
      sink_->Post(WM_HOOK_KEY, held.keyCode, HookKeyParam(held.event));
    }
  }
}

void QtKeySource::OnKey(const QKeyEvent& key, bool release) {
  const bool keypad = key.modifiers().testFlag(Qt::KeypadModifier);
  const uint8_t vk = VirtualKeyFor(key.key(), key.nativeScanCode(), keypad);
  if (vk == 0) return;
  const quint64 when = key.timestamp();
  if (release) {
    // The release half of a pair the toolkit recognised as auto-repeat: the press that follows
    // is marked too.
    if (key.isAutoRepeat()) return;
    FlushRelease();
    const HookKeyEvent event{true, false, TimeOf(key)};
    if (when == 0) {
      // Without the window system's time a repeat cannot be told from a quick second press.
      if (mode_ == KeyCaptureMode::PressesAndReleases)
        sink_->Post(WM_HOOK_KEY, vk, HookKeyParam(event));
      return;
    }
    // The toolkit often misses auto-repeat pairs; the window system gives both halves of one the
    // same time, which no release and press by hand can share.
    heldRelease_ = HeldRelease{vk, when, event};
    if (mode_ == KeyCaptureMode::PressesAndReleases) releaseTimer_.start();
    return;
  }
  bool repeat = key.isAutoRepeat();
  if (heldRelease_ && heldRelease_->keyCode == vk && heldRelease_->windowSystemTime == when) {
    releaseTimer_.stop();
    heldRelease_.reset();
    repeat = true;
  } else {
    FlushRelease();
  }
  sink_->Post(WM_HOOK_KEY, vk, HookKeyParam({false, repeat, TimeOf(key)}));
}

bool QtKeySource::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!sink_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
                 type != QEvent::ShortcutOverride && type != QEvent::ContextMenu)) {
    return QObject::eventFilter(watched, event);
  }
  // A key event passes the window before its focused widget; take it once, at the widget.
  if (!watched->isWidgetType() || KeepsItsKeys(*static_cast<QWidget*>(watched))) return false;
  if (type == QEvent::ContextMenu) {
    // The Menu key opens the focused widget's context menu before its key event arrives; while
    // keys are captured it is a key like any other. The mouse's context menus stay.
    return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
  }
  if (type == QEvent::ShortcutOverride) {
    // Claimed for the widget, so that no shortcut acts on it: the press comes here next.
    event->accept();
    return true;
  }
  OnKey(*static_cast<QKeyEvent*>(event), type == QEvent::KeyRelease);
  return true;  // captured keys never act on the window: no typing, no Enter, no Escape
}

}  // namespace tarsel
