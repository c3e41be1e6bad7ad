/*
 * Runs a piece of work once: just after the first paint event any widget receives, or when the
 * single-shot fallback timer of kLongestWaitMs fires, whichever comes first. An application-wide
 * event filter watches for the paint. RunNow stops both watchers and empties work_ before calling
 * it, so a second trigger finds nothing to run.
 */
#include "after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace tarsel {

AfterFirstFrame::AfterFirstFrame(std::function<void()> work) : work_(std::move(work)) {
  fallback_.setSingleShot(true);
  QObject::connect(&fallback_, &QTimer::timeout, this, [this] { RunNow(); });
  fallback_.start(kLongestWaitMs);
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
  const std::function<void()> work = std::move(work_);
  work_ = nullptr;
  work();
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watching_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
    StopWatching();
    // Posted: it runs once the paint pass has ended and its frame has gone to the screen.
    QTimer::singleShot(0, this, [this] { RunNow(); });
  }
  // Returning false lets every event, the paint included, go on as normal.
  return false;
}

}  // namespace tarsel
