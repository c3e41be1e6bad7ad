#include "usb_descriptors.h"

#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

#include <array>

namespace tarsel::usbsim {
namespace {

constexpr uint8_t kHidClass = 0x03;
constexpr uint8_t kBootSubclass = 0x01;
constexpr uint8_t kKeyboardProtocol = 0x01;
constexpr uint8_t kHidDescriptorType = 0x21;
constexpr uint8_t kReportDescriptorType = 0x22;

// The keyboard's own keys, as the boot protocol defines them: modifiers, reserved byte, six keys;
// five LEDs out.
constexpr uint8_t kBootKeyboardReport[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,              // Generic Desktop, Keyboard, Application
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,              // Keyboard page, modifiers
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,  //
    0x81, 0x02,                                      // Input: 8 modifier bits
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01,              // Input: reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01,  //
    0x29, 0x05, 0x91, 0x02,                          // Output: 5 LEDs
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,              // Output: padding
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65,  //
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,  // Input: 6 key codes
    0xC0,
};

// Media and system keys, a vendor collection, and the collection that carries the utility's
// acknowledgements and host-action keys: input report 4, three bytes after the id. The media and
// system keys make the kernel keep an input device on this interface, which it therefore reads
// all the time, as it reads a real keyboard's: every acknowledgement and key event is taken,
// whether or not a program has the hidraw node open.
constexpr uint8_t kEventInterfaceReport[] = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01,  // Consumer Control, report 1
    0x15, 0x00, 0x26, 0xFF, 0x02, 0x19, 0x00, 0x2A,  //
    0xFF, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00,  // Input: one 16-bit usage
    0xC0,                                            //
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x02,  // System Control, report 2
    0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01,  //
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02,              // Input: power, sleep, wake
    0x95, 0x05, 0x81, 0x01,                          // Input: padding
    0xC0,                                            //
    0x06, 0x00, 0xFF, 0x09, 0x12, 0xA1, 0x01, 0x85,  // Vendor page 0xFF00, report 3
    0x03, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  //
    0x95, 0x07, 0x09, 0x12, 0x81, 0x02,              // Input: 7 bytes
    0xC0,                                            //
    0x06, 0x00, 0xFF, 0x09, 0x13, 0xA1, 0x01, 0x85,  // report 4: the event collection
    0x04, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  //
    0x95, 0x03, 0x09, 0x13, 0x81, 0x02,              // Input: type, key code, unused
    0xC0,
};

// A vendor interface the utility does not use.
constexpr uint8_t kExtraInterfaceReport[] = {
    0x06, 0x00, 0xFF, 0x09, 0x20, 0xA1, 0x01,  // Vendor page 0xFF00, Application
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  //
    0x95, 0x08, 0x09, 0x20, 0x81, 0x02,        // Input: 8 bytes
    0xC0,
};

// The command interface: no report ids, 64-byte pages both ways, 8-byte feature reports.
constexpr uint8_t kCommandInterfaceReport[] = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,  // Vendor page 0xFF00, Application
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,  //
    0x95, 0x40, 0x09, 0x02, 0x81, 0x02,        // Input: 64 bytes
    0x95, 0x40, 0x09, 0x03, 0x91, 0x02,        // Output: 64 bytes
    0x95, 0x08, 0x09, 0x04, 0xB1, 0x02,        // Feature: 8 bytes
    0xC0,
};

struct EndpointShape {
  Endpoint endpoint;
  uint8_t interfaceNumber;
  bool in;
  uint16_t maxPacket;
};

constexpr std::array<EndpointShape, kEndpointCount> kEndpoints = {{
    {Endpoint::BootKeyboardIn, kBootKeyboardInterface, true, 8},
    {Endpoint::EventIn, kEventInterface, true, 16},
    {Endpoint::ExtraIn, kExtraInterface, true, 8},
    {Endpoint::CommandIn, kCommandInterface, true, kCommandPacketSize},
    {Endpoint::CommandOut, kCommandInterface, false, kCommandPacketSize},
}};

void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value) {
  PutLe16(out, static_cast<uint16_t>(value));
  PutLe16(out, static_cast<uint16_t>(value >> 16));
}

void SetLe32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Interface, HID and endpoint descriptors of every interface at one speed; returns how many.
uint32_t AppendSpeed(std::vector<uint8_t>& out, bool highSpeed) {
  uint32_t count = 0;
  for (uint8_t number = 0; number < kInterfaceCount; ++number) {
    uint8_t endpoints = 0;
    for (const EndpointShape& shape : kEndpoints) endpoints += shape.interfaceNumber == number;
    const bool boot = number == kBootKeyboardInterface;
    out.insert(out.end(),
               {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, number, 0, endpoints, kHidClass,
                boot ? kBootSubclass : uint8_t{0}, boot ? kKeyboardProtocol : uint8_t{0}, 0});
    const std::vector<uint8_t> hid = HidDescriptor(number);
    out.insert(out.end(), hid.begin(), hid.end());
    count += 2;
    for (const EndpointShape& shape : kEndpoints) {
      if (shape.interfaceNumber != number) continue;
      const uint8_t address =
          static_cast<uint8_t>(shape.endpoint) | (shape.in ? USB_DIR_IN : USB_DIR_OUT);
      out.insert(out.end(),
                 {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, address, USB_ENDPOINT_XFER_INT});
      PutLe16(out, shape.maxPacket);
      // Every millisecond: 1 frame at full speed, 2^(4-1) microframes at high speed.
      out.push_back(highSpeed ? 4 : 1);
      ++count;
    }
  }
  return count;
}

}  // namespace

std::span<const uint8_t> ReportDescriptor(uint8_t interfaceNumber) {
  switch (interfaceNumber) {
    case kBootKeyboardInterface:
      return kBootKeyboardReport;
    case kEventInterface:
      return kEventInterfaceReport;
    case kExtraInterface:
      return kExtraInterfaceReport;
    case kCommandInterface:
      return kCommandInterfaceReport;
    default:
      return {};
  }
}

std::vector<uint8_t> HidDescriptor(uint8_t interfaceNumber) {
  const auto length = static_cast<uint16_t>(ReportDescriptor(interfaceNumber).size());
  std::vector<uint8_t> out = {9, kHidDescriptorType, 0x11, 0x01, 0, 1, kReportDescriptorType};
  PutLe16(out, length);
  return out;
}

std::vector<uint8_t> FunctionFsDescriptors() {
  std::vector<uint8_t> out;
  PutLe32(out, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
  PutLe32(out, 0);  // length, set below
  PutLe32(out, FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC);
  const std::size_t countsAt = out.size();
  PutLe32(out, 0);
  PutLe32(out, 0);
  SetLe32(out, countsAt, AppendSpeed(out, false));
  SetLe32(out, countsAt + 4, AppendSpeed(out, true));
  SetLe32(out, 4, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> FunctionFsStrings() {
  std::vector<uint8_t> out;
  PutLe32(out, FUNCTIONFS_STRINGS_MAGIC);
  PutLe32(out, 16);  // the header alone: no strings, no languages
  PutLe32(out, 0);
  PutLe32(out, 0);
  return out;
}

}  // namespace tarsel::usbsim
