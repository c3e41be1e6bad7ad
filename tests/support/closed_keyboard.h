// A keyboard the machine lists but this user may not open: Open refuses every interface and
// DiagnoseOpen says why, keeping the paths it was asked about.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hid.h"

namespace tarsel::testing {

inline HidOpenProblem OpenProblem(bool permissionDenied, std::string message) {
  HidOpenProblem problem;
  problem.permissionDenied = permissionDenied;
  problem.message = std::move(message);
  return problem;
}

inline HidOpenProblem PermissionDenied() {
  return OpenProblem(true, "Permission denied");
}

class ClosedKeyboard final : public HidTransport {
 public:
  explicit ClosedKeyboard(std::vector<HidInterfaceInfo> listed,
                          HidOpenProblem problem = PermissionDenied())
      : listed_(std::move(listed)), problem_(std::move(problem)) {}
  std::vector<HidInterfaceInfo> Enumerate() override { return listed_; }
  std::unique_ptr<HidDevice> Open(const std::string&) override { return nullptr; }
  HidOpenProblem DiagnoseOpen(const std::string& path) override {
    asked.push_back(path);
    return problem_;
  }

  std::vector<std::string> asked;

 private:
  std::vector<HidInterfaceInfo> listed_;
  HidOpenProblem problem_;
};

}  // namespace tarsel::testing
