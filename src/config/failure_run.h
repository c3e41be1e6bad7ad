// Telling of a failure once per run of failures: the first failure after a success (or after the
// start) is told, the ones that follow it are not, until a success ends the run. A full disk or a
// missing program then brings one message, not one with every click.
#pragma once

#include <utility>

namespace tarsel {

class FailureRun {
 public:
  // Records a failure; true when it starts a new run, so the caller tells it.
  [[nodiscard]] bool Failed() { return !std::exchange(failing_, true); }
  void Succeeded() { failing_ = false; }
  // Records the outcome; true when it is a failure that starts a new run.
  [[nodiscard]] bool Record(bool ok) {
    if (ok) {
      Succeeded();
      return false;
    }
    return Failed();
  }

 private:
  bool failing_ = false;
};

}  // namespace tarsel
