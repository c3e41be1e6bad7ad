#include "qt_key_source.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>

#include "key_code_map.h"
#include "platform/messages.h"

namespace tarsel {

QtKeySource::QtKeySource() = default;

QtKeySource::~QtKeySource() {
  Remove();
}

bool QtKeySource::Install(MessageSink& sink, KeyCaptureMode mode) {
  Remove();
  sink_ = &sink;
  mode_ = mode;
  QCoreApplication::instance()->installEventFilter(this);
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
  if (sink_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Each key event reaches the filter once per object on its way; take it at the window only.
    if (!watched->isWidgetType()) return false;
    const bool release = type == QEvent::KeyRelease;
    // A held key repeats as release-press pairs; only the presses are told, marked as repeats.
    if (release && key->isAutoRepeat()) return true;
    if (release && mode_ == KeyCaptureMode::PressesOnly) return true;
    if (key->isAutoRepeat() && mode_ == KeyCaptureMode::PressesOnly) return true;
    if (const uint8_t vk = VirtualKeyFor(key->key(), key->nativeScanCode())) {
      sink_->Post(WM_HOOK_KEY, vk, HookKeyParam({release, key->isAutoRepeat(), TimeOf(*key)}));
    }
    return true;  // captured keys do not also act on the window
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarsel
