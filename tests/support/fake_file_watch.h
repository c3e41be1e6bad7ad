// A file watch the test fires by hand, as if a watched folder had changed.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/file_watch.h"

namespace tarsel::testing {

class FakeFileWatch final : public FileWatch {
 public:
  bool Watch(const std::vector<std::filesystem::path>& watched,
             std::function<void()> onChange) override {
    folders = watched;
    this->onChange = std::move(onChange);
    return true;
  }
  void Stop() override { onChange = nullptr; }
  void Changed() {
    if (onChange) onChange();
  }

  std::vector<std::filesystem::path> folders;
  std::function<void()> onChange;
};

}  // namespace tarsel::testing
