// The file-watch port over the toolkit's file-system watcher (inotify on Linux).
#pragma once

#include <memory>

#include "platform/file_watch.h"

class QFileSystemWatcher;

namespace tarsel {

class QtFileWatch final : public FileWatch {
 public:
  QtFileWatch();
  ~QtFileWatch() override;
  QtFileWatch(const QtFileWatch&) = delete;
  QtFileWatch& operator=(const QtFileWatch&) = delete;

  bool Watch(const std::vector<std::filesystem::path>& paths,
             std::function<void()> onChange) override;
  void Stop() override;

 private:
  std::unique_ptr<QFileSystemWatcher> watcher_;
};

}  // namespace tarsel
