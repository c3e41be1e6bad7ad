#include "app/served_requests.h"

#include <utility>

namespace tarsel {

void ServedRequests::Serve(const ControlRequest& request, std::function<void(std::string)> answer) {
  ServeBy(request, std::move(answer), std::chrono::steady_clock::now() + kReadWait);
}

void ServedRequests::ServeBy(ControlRequest request, std::function<void(std::string)> answer,
                             std::chrono::steady_clock::time_point deadline) {
  // Open but not read yet: the initial read or the re-read after a replug is under way.
  const bool reading = keyboard_.CommandInterfacePresent() && !owner_.KeyboardReady();
  if (reading && schedule_ && std::chrono::steady_clock::now() < deadline) {
    schedule_(kReadPoll,
              [this, request = std::move(request), answer = std::move(answer), deadline]() mutable {
                ServeBy(std::move(request), std::move(answer), deadline);
              });
    return;
  }
  answer(service_.Serve(request));
}

}  // namespace tarsel
