// The USB side of the simulated keyboard as plain code: which control request on ep0 becomes
// which call of the keyboard, and how its reports travel on the interrupt endpoints. The part
// that touches FunctionFS only carries out the answers given here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/feature_report.h"
#include "served_keyboard.h"

namespace tarsel::usbsim {

// A control request's setup packet, fields in host order.
struct SetupPacket {
  uint8_t requestType = 0;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;  // the interface, as FunctionFS numbers it
  uint16_t length = 0;
};

struct ControlAnswer {
  enum class Kind {
    Reply,     // send data (IN requests)
    TakeData,  // take the host's data stage (OUT requests, also when it is empty), then Data()
    Stall,     // refuse the request
    Ignore,    // leave it unanswered: a stalled keyboard; the host's request times out
  };
  Kind kind = Kind::Stall;
  std::vector<uint8_t> data;                  // Reply: at most the request's length
  std::optional<FeatureReport> featureReply;  // Reply to a get-feature: ReplySent once it is out
};

class UsbRequests {
 public:
  explicit UsbRequests(ServedKeyboard& keyboard) : keyboard_(keyboard) {}

  // A setup packet directed at one of the interfaces.
  ControlAnswer Answer(const SetupPacket& setup);
  // The data stage of an OUT request answered with TakeData.
  void Data(const SetupPacket& setup, std::span<const uint8_t> data);
  // A report the host wrote on the command interface's interrupt OUT endpoint.
  void CommandOutput(std::span<const uint8_t> data);

 private:
  ServedKeyboard& keyboard_;
};

// What goes on the wire for an input report of the model: the command interface's reports carry
// no id, so its pages lose byte 0; event reports go as they are, id 4 first.
std::vector<uint8_t> InputReportPayload(ModelInterface which, std::span<const uint8_t> report);

}  // namespace tarsel::usbsim
