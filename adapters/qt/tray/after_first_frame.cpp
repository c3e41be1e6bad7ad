/*
 * Runs stored work once, started by whichever comes first: a widget paint seen by an
 * application-wide event filter, or the single-shot fallback timer. RunNow ends both paths.
 */
#include "qt/tray/after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace tarsel {

AfterFirstFrame::AfterFirstFrame(std::function<void()> work) : work_(std::move(work)) {
  fallback_.setSingleShot(true);
  QObject::connect(&fallback_, &QTimer::timeout, this, [this] { RunNow(); });
  fallback_.start(kLongestWaitMs);
  // With no application object only the fallback timer can start the work.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->installEventFilter(this);
    watching_ = true;
  }
}

AfterFirstFrame::~AfterFirstFrame() {
  StopWatching();
}

void AfterFirstFrame::StopWatching() {
  if (!watching_) return;
  watching_ = false;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void AfterFirstFrame::RunNow() {
  StopWatching();
  fallback_.stop();
  if (!work_) return;
  // Moved out and cleared before the call, so RunNow reached again, even from inside the work,
  // returns at once.
  const std::function<void()> work = std::move(work_);
  work_ = nullptr;
  work();
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watching_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
    StopWatching();
    // Never inside the paint pass; late enough for its frame to be on the screen.
    QTimer::singleShot(kAfterPaintMs, this, [this] { RunNow(); });
  }
  return false;
}

}  // namespace tarsel
