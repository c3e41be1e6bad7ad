// File-watch port: told when something in a few folders changes (a file replaced by a rename,
// added or removed) or a watched file is written, so that files edited outside the program count
// at once.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace tarsel {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // Starts watching the folders that exist, and the files in folders that exist (a folder's
  // watch does not see a file written in place; a file made or replaced later is watched from
  // then on); onChange runs on the UI thread after a change. False when none can be watched.
  [[nodiscard]] virtual bool Watch(const std::vector<std::filesystem::path>& paths,
                                   std::function<void()> onChange) = 0;
  virtual void Stop() = 0;
};

}  // namespace tarsel
