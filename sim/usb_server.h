// tarsel-kbdsim --usb: the firmware model as a USB device that the kernel's usbhid drives, through
// a FunctionFS gadget on dummy_hcd. One poll() loop serves ep0's events and control requests, the
// interrupt endpoints (kernel asynchronous I/O), the control socket and the signals.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "async_io.h"
#include "config/failure_run.h"
#include "config/unique_fd.h"
#include "device/report_log.h"
#include "kbdsim_options.h"
#include "served_keyboard.h"
#include "usb_descriptors.h"
#include "usb_gadget.h"
#include "usb_requests.h"

struct usb_ctrlrequest;

namespace tarsel::usbsim {

class UsbServer {
 public:
  UsbServer(ServeOptions options, std::chrono::steady_clock::time_point start);
  UsbServer(const UsbServer&) = delete;
  UsbServer& operator=(const UsbServer&) = delete;
  ~UsbServer();

  // Runs until SIGINT or SIGTERM (or --exit-after); returns the process exit status.
  int Run();

 private:
  using Clock = std::chrono::steady_clock;

  // An input report on its way to the host.
  struct Sending {
    std::vector<uint8_t> report;  // as the model made it (the log's bytes)
    Clock::time_point since;
  };

  bool Start();
  bool OpenFunction();
  bool OpenControlSocket();
  void Shutdown();

  void HandleSignals();
  void ReadControlEvents();
  // Waits (briefly) for the input reports in flight that the host is still taking.
  void SettleDeliveries();
  void HandleSetup(const usb_ctrlrequest& request);
  void HandleCompletion(const AsyncIo::Completion& completion);
  void AcceptControlClients();
  // false when the client is gone.
  bool ServeControlClient(const UniqueFd& client);
  bool Unplug();
  bool Plug();
  void Disabled();
  // Starts what is due on the endpoints: events, the next page, the read of the next output.
  void Pump(Clock::time_point now);
  int PollTimeoutMs(Clock::time_point now) const;
  void Log(std::string_view kind, std::span<const uint8_t> report);
  int EndpointFd(Endpoint endpoint) const {
    return endpoints_[static_cast<std::size_t>(endpoint) - 1].Get();
  }

  ServeOptions options_;
  ReportLogFile log_;
  FailureRun logFailures_;
  ServedKeyboard keyboard_;
  UsbRequests requests_;
  std::string folder_;  // of the control socket
  std::string controlPath_;

  UsbGadget gadget_;
  UniqueFd ep0_;
  UniqueFd endpoints_[kEndpointCount];
  std::unique_ptr<AsyncIo> io_;
  UniqueFd signals_;
  UniqueFd controlListener_;
  std::vector<UniqueFd> controlClients_;

  bool enabled_ = false;  // the host configured the device: the endpoints are live
  bool announced_ = false;
  std::optional<Clock::time_point> enumerationDeadline_;
  // A request a stalled keyboard leaves unanswered: ep0 is left alone until the host gave up.
  std::optional<Clock::time_point> holdingUntil_;
  std::optional<Clock::time_point> drainUntil_;  // --exit-after: the last events go out first
  std::deque<std::vector<uint8_t>> events_;
  std::optional<Sending> eventInFlight_;
  std::optional<Sending> pageInFlight_;
  Clock::time_point nextPageAt_{};
  bool stop_ = false;
};

}  // namespace tarsel::usbsim
