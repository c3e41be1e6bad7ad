#include "qt_key_source.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <chrono>

#include "key_code_map.h"
#include "platform/messages.h"

namespace tarsel {

namespace {

// The desktop's standard dialogs (file pickers, message boxes) and pop-up menus opened over a
// capturing window keep their keys: a file name can be typed, Escape closes them.
bool KeepsItsKeys(const QWidget& target) {
  const QWidget* window = target.window();
  return dynamic_cast<const QDialog*>(window) != nullptr || window->windowType() == Qt::Popup;
}

}  // namespace

QtKeySource::QtKeySource() = default;

QtKeySource::~QtKeySource() {
  Remove();
}

bool QtKeySource::Install(MessageSink& sink, KeyCaptureMode mode) {
  Remove();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  sink_ = &sink;
  mode_ = mode;
  app->installEventFilter(this);
  return true;
}

void QtKeySource::Remove() {
  if (!sink_) return;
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

bool QtKeySource::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!sink_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
                 type != QEvent::ShortcutOverride)) {
    return QObject::eventFilter(watched, event);
  }
  // A key event passes the window before its focused widget; take it once, at the widget.
  if (!watched->isWidgetType() || KeepsItsKeys(*static_cast<QWidget*>(watched))) return false;
  if (type == QEvent::ShortcutOverride) {
    // Claimed for the widget, so that no shortcut acts on it: the press comes here next.
    event->accept();
    return true;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const bool release = type == QEvent::KeyRelease;
  // A held key repeats as release-press pairs; only the presses are told, marked as repeats.
  if (release && (key->isAutoRepeat() || mode_ == KeyCaptureMode::PressesOnly)) return true;
  const bool keypad = key->modifiers().testFlag(Qt::KeypadModifier);
  if (const uint8_t vk = VirtualKeyFor(key->key(), key->nativeScanCode(), keypad)) {
    sink_->Post(WM_HOOK_KEY, vk, HookKeyParam({release, key->isAutoRepeat(), TimeOf(*key)}));
  }
  return true;  // captured keys never act on the window: no typing, no Enter, no Escape
}

}  // namespace tarsel
