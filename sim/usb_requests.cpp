#include "usb_requests.h"

#include <algorithm>

#include "usb_descriptors.h"

namespace tarsel::usbsim {
namespace {

constexpr uint8_t kDirectionIn = 0x80;
constexpr uint8_t kTypeMask = 0x60;
constexpr uint8_t kTypeStandard = 0x00;
constexpr uint8_t kTypeClass = 0x20;
constexpr uint8_t kRecipientMask = 0x1F;
constexpr uint8_t kRecipientInterface = 0x01;

constexpr uint8_t kGetDescriptor = 0x06;
constexpr uint8_t kHidDescriptorType = 0x21;
constexpr uint8_t kReportDescriptorType = 0x22;

// HID class requests.
constexpr uint8_t kGetReport = 0x01;
constexpr uint8_t kGetIdle = 0x02;
constexpr uint8_t kGetProtocol = 0x03;
constexpr uint8_t kSetReport = 0x09;
constexpr uint8_t kSetIdle = 0x0A;
constexpr uint8_t kSetProtocol = 0x0B;

// High byte of a report request's value.
constexpr uint8_t kOutputReport = 2;
constexpr uint8_t kFeatureReport = 3;
constexpr uint8_t kReportProtocol = 1;

ControlAnswer Reply(std::span<const uint8_t> bytes, uint16_t length) {
  ControlAnswer answer;
  answer.kind = ControlAnswer::Kind::Reply;
  answer.data.assign(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), length));
  return answer;
}

ControlAnswer Simple(ControlAnswer::Kind kind) {
  ControlAnswer answer;
  answer.kind = kind;
  return answer;
}

// The report id 0 that the host strips from unnumbered reports, put back for the keyboard.
std::vector<uint8_t> WithReportIdZero(std::span<const uint8_t> data) {
  std::vector<uint8_t> report(data.size() + 1, 0);
  std::copy(data.begin(), data.end(), report.begin() + 1);
  return report;
}

bool ToCommandInterface(const SetupPacket& setup, uint8_t reportType) {
  return (setup.index & 0xFF) == kCommandInterface && (setup.value >> 8) == reportType &&
         (setup.value & 0xFF) == 0;
}

}  // namespace

ControlAnswer UsbRequests::Answer(const SetupPacket& setup) {
  const bool in = (setup.requestType & kDirectionIn) != 0;
  const uint8_t type = setup.requestType & kTypeMask;
  if ((setup.requestType & kRecipientMask) != kRecipientInterface ||
      setup.index >= kInterfaceCount) {
    return Simple(ControlAnswer::Kind::Stall);
  }
  const auto interfaceNumber = static_cast<uint8_t>(setup.index);

  if (type == kTypeStandard) {
    if (setup.request != kGetDescriptor || !in) return Simple(ControlAnswer::Kind::Stall);
    if ((setup.value >> 8) == kReportDescriptorType) {
      return Reply(ReportDescriptor(interfaceNumber), setup.length);
    }
    if ((setup.value >> 8) == kHidDescriptorType) {
      return Reply(HidDescriptor(interfaceNumber), setup.length);
    }
    return Simple(ControlAnswer::Kind::Stall);
  }
  if (type != kTypeClass) return Simple(ControlAnswer::Kind::Stall);

  if (!in) {
    // Reports, idle rate and protocol set by the host are taken; only the command interface's
    // reports mean something to the keyboard (Data).
    const bool known =
        setup.request == kSetReport || setup.request == kSetIdle || setup.request == kSetProtocol;
    return Simple(known ? ControlAnswer::Kind::TakeData : ControlAnswer::Kind::Stall);
  }
  switch (setup.request) {
    case kGetReport: {
      if (!ToCommandInterface(setup, kFeatureReport)) return Simple(ControlAnswer::Kind::Stall);
      const std::optional<FeatureReport> reply = keyboard_.GetFeature(0);
      if (!reply) return Simple(ControlAnswer::Kind::Ignore);
      // The host strips the unnumbered report's id 0; it puts it back in front of the reply.
      ControlAnswer answer = Reply(std::span<const uint8_t>(*reply).subspan(1), setup.length);
      answer.featureReply = *reply;
      return answer;
    }
    case kGetIdle: {
      const uint8_t idle[] = {0};  // reports only on change
      return Reply(idle, setup.length);
    }
    case kGetProtocol: {
      const uint8_t protocol[] = {kReportProtocol};
      return Reply(protocol, setup.length);
    }
    default:
      return Simple(ControlAnswer::Kind::Stall);
  }
}

void UsbRequests::Data(const SetupPacket& setup, std::span<const uint8_t> data) {
  if ((setup.requestType & kTypeMask) != kTypeClass || setup.request != kSetReport) return;
  if (ToCommandInterface(setup, kFeatureReport)) {
    keyboard_.SetFeature(WithReportIdZero(data));
  } else if (ToCommandInterface(setup, kOutputReport)) {
    // hidraw sends a page this way only when the interface has no interrupt OUT endpoint.
    keyboard_.WritePage(WithReportIdZero(data));
  }
  // Keyboard LEDs and the like change nothing the utility sees.
}

void UsbRequests::CommandOutput(std::span<const uint8_t> data) {
  keyboard_.WritePage(WithReportIdZero(data));
}

std::vector<uint8_t> InputReportPayload(ModelInterface which, std::span<const uint8_t> report) {
  if (which == ModelInterface::Command && !report.empty() && report[0] == 0) {
    return {report.begin() + 1, report.end()};
  }
  return {report.begin(), report.end()};
}

}  // namespace tarsel::usbsim
