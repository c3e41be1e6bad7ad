#include "app/served_requests.h"

#include <utility>

namespace tarsel {

void ServedRequests::Serve(const ControlRequest& request, std::function<void(std::string)> answer) {
  waiting_.push_back({request, std::move(answer), std::chrono::steady_clock::now() + kReadWait});
  // With others before it, a turn is already scheduled or under way and takes this one too.
  if (waiting_.size() == 1) ServeWaiting();
}

void ServedRequests::ServeWaiting() {
  while (!waiting_.empty()) {
    // Inside a flow that talks to the keyboard (run from the event loop it turns to show the
    // wait cursor): the requests take their turn after it, whole, instead of cutting into it.
    if (owner_.Busy() && schedule_) {
      schedule_(kBusyRetry, [this] { ServeWaiting(); });
      return;
    }
    // Open but not read yet: the initial read or the re-read after a replug is under way.
    const bool reading = keyboard_.CommandInterfacePresent() && !owner_.KeyboardReady();
    if (reading && schedule_ && std::chrono::steady_clock::now() < waiting_.front().deadline) {
      schedule_(kReadPoll, [this] { ServeWaiting(); });
      return;
    }
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    next.answer(service_.Serve(next.request));
  }
}

}  // namespace tarsel
