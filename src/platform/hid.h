// HID transport port: enumerating HID interfaces and moving reports over an open one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarsel {

// One HID interface as enumeration reports it. The path carries the markers the link searches
// for ("mi_03" for the USB interface number, "col04" for the collection whose input reports
// carry report id 4), whatever the adapter had to add to make that so.
struct HidInterfaceInfo {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};

enum class [[nodiscard]] HidStatus{
    Ok,        // the transfer happened
    TimedOut,  // nothing arrived within the time-out; the interface is still usable
    Failed,    // the transfer failed; the interface may be gone (unplugged)
};

// An open interface. Reports include the report id as byte 0, as on the wire.
// Implementations must allow Read() on one thread while another thread calls Close()
// (Close then makes the pending Read() return Failed promptly).
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual HidStatus SendFeatureReport(std::span<const uint8_t> report) = 0;
  // report[0] holds the report id on entry; on success the whole report is filled.
  virtual HidStatus GetFeatureReport(std::span<uint8_t> report) = 0;
  virtual HidStatus WriteReport(std::span<const uint8_t> report) = 0;
  // Reads one input report into buffer (report id in byte 0); waits at most timeout.
  // bytesRead is set on Ok.
  virtual HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                               std::size_t& bytesRead) = 0;
  // Makes every later call fail and wakes a blocked ReadReport.
  virtual void Close() = 0;
};

// What an interface is opened for.
enum class HidRole {
  Command,  // feature reports, and pages as input and output reports
  Event,    // acknowledgements and key events, input reports with report id 4
};

// Why an interface that enumeration lists does not open.
struct HidOpenProblem {
  bool permissionDenied = false;  // it is there, but this user may not open it
  std::string message;            // the transport's own words; empty when nothing is known
  // Another process holds the keyboard (its lock, see HidTransport::OpenFor): it is there and
  // will open once that process lets go.
  bool inUse = false;
  int holderPid = 0;          // the holder's process, when it is this user's; 0 when not known
  std::string holderProgram;  // its program name, when known
};

// Enumerates and opens interfaces; one adapter per kind of device source.
class HidTransport {
 public:
  virtual ~HidTransport() = default;
  virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
  // nullptr when the interface cannot be opened (gone, or held by someone else).
  virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
  // Opens for a role, for transports that frame reports by what the interface is used for; the
  // others open as Open() does. Opening the command interface takes the keyboard's exclusive
  // lock, across processes and users, and holds it while the device is open: the keyboard answers
  // one conversation at a time. nullptr while another process holds it (DiagnoseOpen tells).
  virtual std::unique_ptr<HidDevice> OpenFor(const std::string& path, HidRole role) {
    (void)role;
    return Open(path);
  }
  // Tries path once more and says why it does not open; an empty problem when it does (it is
  // closed again at once) or when the transport cannot tell.
  virtual HidOpenProblem DiagnoseOpen(const std::string& path) {
    (void)path;
    return {};
  }
};

}  // namespace tarsel
