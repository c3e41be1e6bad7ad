// The simulated keyboard's place in the kernel: the gadget drivers loaded, a configfs gadget
// 04D9:A1DD whose one configuration holds a FunctionFS function, that function's file system
// mounted, and the gadget bound to dummy_hcd's device controller (plugged in) or not (unplugged).
// What is made here is removed again by Remove() and the destructor, in reverse order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarsel::usbsim {

class UsbGadget {
 public:
  UsbGadget() = default;
  UsbGadget(const UsbGadget&) = delete;
  UsbGadget& operator=(const UsbGadget&) = delete;
  ~UsbGadget();

  // Loads the modules and mounts what is missing, creates the gadget and mounts its FunctionFS.
  // Returns one line naming what is missing or failed, or nullopt.
  [[nodiscard]] std::optional<std::string> Create();
  // The FunctionFS mount: ep0 and, once the descriptors are written, ep1 to ep5.
  const std::string& FunctionFolder() const { return mountPoint_; }
  const std::string& Controller() const { return controller_; }

  // Binds the gadget to the controller: the host sees the device arrive. FunctionFS must hold
  // the descriptors by then. Returns why it failed, or nullopt.
  [[nodiscard]] std::optional<std::string> Plug();
  // Unbinds it: the host sees the device go.
  [[nodiscard]] std::optional<std::string> Unplug();
  bool Plugged() const { return plugged_; }

  // Unbinds, unmounts and removes the gadget; the endpoint files must be closed before.
  void Remove();

 private:
  std::string gadget_;      // configfs folder of the gadget
  std::string function_;    // its function folder
  std::string link_;        // the function's link in the configuration
  std::string mountPoint_;  // empty until mounted
  std::string controller_;
  std::vector<std::string> made_;  // configfs folders made here, in order
  bool linked_ = false;
  bool mounted_ = false;
  bool plugged_ = false;
};

}  // namespace tarsel::usbsim
