// Bytes reaching the SDK server from a client: cut into packets, answered from the keyboard's
// controller as the program describes it, and every lighting request applied to a configuration.
// Whatever the bytes, nothing out of range may end up in the block that would be written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_ranges.h"
#include "lighting/sdk_lighting_map.h"
#include "rgbsdk/sdk_connection.h"
#include "support/factory_configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::unique_ptr<tarsel::Configuration> held = [] {
    auto config = std::make_unique<tarsel::Configuration>();
    tarsel::testing::MakeFactoryConfiguration(*config);
    return config;
  }();
  constexpr uint8_t kDirectLayout = 5;
  tarsel::rgbsdk::ControllerSnapshot snapshot;
  snapshot.present = size % 2 == 0;  // with and without a keyboard
  snapshot.controller = tarsel::DescribeKeyboard(*held, "/dev/hidraw0", kDirectLayout);

  tarsel::rgbsdk::SdkConnection connection(4096);
  std::vector<uint8_t> replies;
  std::vector<tarsel::rgbsdk::LightingRequest> requests;
  // Fed in pieces of up to 37 bytes, as a socket may deliver them.
  for (std::size_t at = 0; at < size; at += 37) {
    const std::span<const uint8_t> piece(data + at, std::min<std::size_t>(37, size - at));
    if (!connection.Receive(piece)) break;
    if (connection.Handle(snapshot, true, replies, requests) ==
        tarsel::rgbsdk::SdkConnection::Status::Close) {
      break;
    }
  }
  tarsel::DeviceStateBlock block = held->block;
  for (const auto& request : requests) {
    using Kind = tarsel::rgbsdk::LightingRequest::Kind;
    if (request.kind == Kind::Mode) tarsel::ApplySdkMode(block, request.mode, kDirectLayout);
    if (request.kind == Kind::Leds) {
      std::vector<uint32_t> frame = tarsel::SdkLedColors(block, kDirectLayout);
      if (request.leds.first + request.leds.colors.size() > frame.size()) std::abort();
      std::copy(request.leds.colors.begin(), request.leds.colors.end(),
                frame.begin() + request.leds.first);
      tarsel::ApplySdkFrame(block, frame, kDirectLayout);
    }
  }
  if (tarsel::FindFieldOutOfRange(block)) std::abort();
  return 0;
}
