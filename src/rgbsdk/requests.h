// The client requests that change the lighting, decoded with bounds: every size field must agree
// with the packet, every index must name something the controller has. A request that does not
// decode changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "rgbsdk/controller_description.h"

namespace tarsel::rgbsdk {

// New colours for LEDs first .. first + colors.size() - 1.
struct LedUpdate {
  uint32_t first = 0;
  std::vector<uint32_t> colors;
};

// A mode chosen with its settings (UPDATEMODE), or chosen and to be kept (SAVEMODE).
struct ModeUpdate {
  uint32_t modeIndex = 0;
  Mode mode;
  bool save = false;
  uint32_t version = 0;  // the protocol version it came in: brightness only from 3 on
};

// What a client asked of the lighting, in the order it asked.
struct LightingRequest {
  enum class Kind : uint8_t {
    Leds,        // see leds
    Mode,        // see mode
    CustomMode,  // SETCUSTOMMODE: the client wants its per-LED colours shown
  };
  Kind kind = Kind::Leds;
  LedUpdate leds;
  ModeUpdate mode;
};

// A request decoded, or why it was refused (the connection that sent it is then closed).
template <typename Request>
struct Decoded {
  Request request{};
  std::string_view failure;  // empty when the request was taken
  bool ok() const { return failure.empty(); }
};

// UPDATELEDS: data_size, a u16 count, the colours; the count must be the controller's LEDs.
Decoded<LedUpdate> DecodeUpdateLeds(std::span<const uint8_t> payload,
                                    const ControllerDescription& controller);
// UPDATEZONELEDS: data_size, zone index, a u16 count, the colours; the count must be the zone's.
Decoded<LedUpdate> DecodeUpdateZoneLeds(std::span<const uint8_t> payload,
                                        const ControllerDescription& controller);
// UPDATESINGLELED: the LED index and its colour.
Decoded<LedUpdate> DecodeUpdateSingleLed(std::span<const uint8_t> payload,
                                         const ControllerDescription& controller);
// UPDATEMODE / SAVEMODE with the mode fields of `version`; the settings must be ones the mode
// offers (see ModeFitsOffer).
Decoded<ModeUpdate> DecodeModeUpdate(std::span<const uint8_t> payload, uint32_t version, bool save,
                                     const ControllerDescription& controller);

// Whether the settings of `wanted` are within what `offered` allows: speed and brightness within
// their ranges, a direction its flags allow, a colour mode it has, and as many colours as it
// takes. Settings of a kind the mode does not have are not looked at; brightness only from
// version 3 on, where the request carries it.
bool ModeFitsOffer(const Mode& wanted, const Mode& offered, uint32_t version);

}  // namespace tarsel::rgbsdk
