// File-watch port: told when something in a few folders changes (a file written, replaced by a
// rename, added or removed), so that files edited outside the program count at once.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace tarsel {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // Starts watching the folders that exist; onChange runs on the UI thread after a change. False
  // when none can be watched.
  [[nodiscard]] virtual bool Watch(const std::vector<std::filesystem::path>& folders,
                                   std::function<void()> onChange) = 0;
  virtual void Stop() = 0;
};

}  // namespace tarsel
