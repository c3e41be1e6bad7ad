// What the simulated keyboard looks like on USB: its interfaces, their HID report descriptors
// and endpoints, as the bytes FunctionFS takes on ep0 before the gadget is bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarsel::usbsim {

// Interface numbers as the host sees them (the function is the configuration's only one).
inline constexpr uint8_t kBootKeyboardInterface = 0;
inline constexpr uint8_t kEventInterface = 1;  // four collections, the fourth with report id 4
inline constexpr uint8_t kExtraInterface = 2;
inline constexpr uint8_t kCommandInterface = 3;  // unnumbered: 8-byte features, 64-byte pages
inline constexpr std::size_t kInterfaceCount = 4;

// The endpoint files of the function, ep1 to ep5, in the order the descriptors name them.
enum class Endpoint : uint8_t {
  BootKeyboardIn = 1,
  EventIn = 2,
  ExtraIn = 3,
  CommandIn = 4,
  CommandOut = 5,
};
inline constexpr std::size_t kEndpointCount = 5;
inline constexpr std::size_t kCommandPacketSize = 64;

// The report descriptor of an interface; empty for a number past the last interface.
std::span<const uint8_t> ReportDescriptor(uint8_t interfaceNumber);
// The interface's HID class descriptor (9 bytes), as it stands in the configuration.
std::vector<uint8_t> HidDescriptor(uint8_t interfaceNumber);

// FunctionFS's descriptor block (full and high speed) and its empty string table.
std::vector<uint8_t> FunctionFsDescriptors();
std::vector<uint8_t> FunctionFsStrings();

}  // namespace tarsel::usbsim
