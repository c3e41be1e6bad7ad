// Telling the user of what fails outside the keyboard: each kind once per run of its failures, so
// that a full disk or a missing program does not bring a message with every click.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/failure_run.h"
#include "config/file_status.h"
#include "config/language.h"
#include "platform/dialogs.h"
#include "platform/window_host.h"

namespace tarsel {

enum class Failure : uint8_t {
  KeymapSave = 0,
  HostAction = 1,
  HomePage = 2,
  Updater = 3,
  KeymapLoad = 4,
  Count = 5,
};

class FailureReports {
 public:
  explicit FailureReports(Dialogs& dialogs) : dialogs_(dialogs) {}

  // Where the messages are shown and in which language; until then, ownerless and in English.
  void ShowOn(WindowHost* owner, Language language) {
    owner_ = owner;
    language_ = language;
  }

  // Tells the user of a failure (its detail, such as the system's reason or a path, in the
  // message) when it starts a run of failures of that kind; a success ends the run.
  void Report(Failure failure, bool ok, std::u16string_view detail);
  void ReportFileStatus(Failure failure, const FileStatus& status);
  // Tells a failure that is told every time: the user just asked for what failed.
  void Tell(std::u16string_view text, std::u16string_view caption);
  Language language() const { return language_; }

 private:
  Dialogs& dialogs_;
  WindowHost* owner_ = nullptr;
  Language language_ = Language::English;
  std::array<FailureRun, static_cast<std::size_t>(Failure::Count)> runs_{};
};

}  // namespace tarsel
