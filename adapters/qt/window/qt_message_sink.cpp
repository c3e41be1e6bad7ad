/*
 * Hands messages to a window handler through calls queued on the receiver's thread. Each queued
 * call holds the Shared block, so it can check the closed flag even after the sink is gone, and
 * blocked senders wait on its condition variable.
 */
#include "qt/window/qt_message_sink.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace tarsel {

struct QtMessageSink::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool closed = false;
};

QtMessageSink::QtMessageSink(WindowHandler& handler, QObject& receiver)
    : handler_(handler), receiver_(&receiver), shared_(std::make_shared<Shared>()) {}

QtMessageSink::~QtMessageSink() {
  Close();
}

void QtMessageSink::Close() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
  }
  // The flag is set under the mutex before notifying, so every waiting Send either sees it in its
  // predicate or is woken after it is set.
  shared_->changed.notify_all();
}

void QtMessageSink::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  QObject* receiver = receiver_.data();
  if (!receiver) return;
  std::shared_ptr<Shared> shared = shared_;
  WindowHandler* handler = &handler_;
  // With the receiver as context, the call is dropped if the window goes before it runs.
  QMetaObject::invokeMethod(
      receiver,
      [shared, handler, message, wParam, lParam] {
        {
          std::lock_guard lock(shared->mutex);
          // Checked when the call runs, so messages queued before Close are dropped too.
          if (shared->closed) return;
        }
        handler->OnMessage(message, wParam, lParam);
      },
      Qt::QueuedConnection);
}

intptr_t QtMessageSink::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  QObject* receiver = receiver_.data();
  if (!receiver) return 0;
  // A queued call could not run while its own thread waits for it, so the handler runs directly.
  if (QThread::currentThread() == receiver->thread()) {
    return handler_.OnMessage(message, wParam, lParam);
  }
  struct Call {
    bool done = false;
    intptr_t result = 0;
  };
  // Shared so the result slot stays valid if the wait ends by Close before the queued call runs.
  auto call = std::make_shared<Call>();
  std::shared_ptr<Shared> shared = shared_;
  WindowHandler* handler = &handler_;
  QMetaObject::invokeMethod(
      receiver,
      [shared, handler, call, message, wParam, lParam] {
        {
          std::lock_guard lock(shared->mutex);
          if (shared->closed) return;
        }
        const intptr_t result = handler->OnMessage(message, wParam, lParam);
        {
          std::lock_guard lock(shared->mutex);
          call->result = result;
          call->done = true;
        }
        shared->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(shared->mutex);
  shared->changed.wait(lock, [&] { return call->done || shared->closed; });
  return call->done ? call->result : 0;
}

}  // namespace tarsel
