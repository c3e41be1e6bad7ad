/*
 * Decodes the lighting requests a client sends into LedUpdate and ModeUpdate values. It refuses
 * any payload whose size field, counts or indices disagree with the packet or the controller. Each
 * decoder reads its payload through one ByteReader and checks AtEnd once at the end of the fields.
 * Indices are checked only after decoding, against the ControllerDescription passed in. Mode
 * requests also go through ModeFitsOffer, which compares the wanted settings with the mode the
 * controller offers at that index.
 */
#include "rgbsdk/requests.h"

#include "rgbsdk/byte_codec.h"

namespace tarsel::rgbsdk {

namespace {

// The payload's own data_size, which counts itself, must be the packet's payload size.
bool SizeFieldAgrees(ByteReader& reader, std::span<const uint8_t> payload) {
  // The read comes before ok() is asked, so whatever a failed read returns, a payload too short
  // for the field is refused.
  return reader.U32() == payload.size() && reader.ok();
}

std::vector<uint32_t> ReadColors(ByteReader& reader, uint16_t count) {
  std::vector<uint32_t> colors;
  // The remaining bytes are checked before reserving, so a large claimed count cannot allocate on
  // its own: a count of 65535 needs 262140 bytes actually present.
  if (reader.Remaining() < std::size_t{count} * 4) {
    (void)reader.Bytes(std::size_t{count} * 4);  // fails the reader
    return colors;
  }
  colors.reserve(count);
  for (uint16_t i = 0; i < count; ++i) colors.push_back(reader.U32());
  return colors;
}

bool DirectionAllowed(uint32_t direction, uint32_t flags) {
  // A value outside the enumerators falls through to the final return and is refused.
  switch (static_cast<Direction>(direction)) {
    case Direction::Left:
    case Direction::Right:
      return (flags & mode_flag::kHasDirectionLR) != 0;
    case Direction::Up:
    case Direction::Down:
      return (flags & mode_flag::kHasDirectionUD) != 0;
    case Direction::Horizontal:
    case Direction::Vertical:
      return (flags & mode_flag::kHasDirectionHV) != 0;
  }
  return false;
}

bool ColorModeAllowed(uint32_t colorMode, uint32_t flags) {
  switch (static_cast<ColorMode>(colorMode)) {
    case ColorMode::None:
      // None is allowed only for a mode that offers no kind of colour at all.
      return (flags & (mode_flag::kHasPerLedColor | mode_flag::kHasModeSpecificColor |
                       mode_flag::kHasRandomColor)) == 0;
    case ColorMode::PerLed:
      return (flags & mode_flag::kHasPerLedColor) != 0;
    case ColorMode::ModeSpecific:
      return (flags & mode_flag::kHasModeSpecificColor) != 0;
    case ColorMode::Random:
      return (flags & mode_flag::kHasRandomColor) != 0;
  }
  return false;
}

}  // namespace

Decoded<LedUpdate> DecodeUpdateLeds(std::span<const uint8_t> payload,
                                    const ControllerDescription& controller) {
  ByteReader reader(payload);
  if (!SizeFieldAgrees(reader, payload)) return {{}, "UPDATELEDS size field"};
  const uint16_t count = reader.U16();
  // A whole-controller update always starts at LED 0.
  LedUpdate update{0, ReadColors(reader, count)};
  if (!reader.AtEnd()) return {{}, "UPDATELEDS colour count"};
  // The count must cover every LED, so a partial frame is refused rather than applied to some
  // LEDs.
  if (count != controller.leds.size()) return {{}, "UPDATELEDS LED count"};
  return {std::move(update), {}};
}

Decoded<LedUpdate> DecodeUpdateZoneLeds(std::span<const uint8_t> payload,
                                        const ControllerDescription& controller) {
  ByteReader reader(payload);
  if (!SizeFieldAgrees(reader, payload)) return {{}, "UPDATEZONELEDS size field"};
  const uint32_t zoneIndex = reader.U32();
  const uint16_t count = reader.U16();
  std::vector<uint32_t> colors = ReadColors(reader, count);
  if (!reader.AtEnd()) return {{}, "UPDATEZONELEDS colour count"};
  if (zoneIndex >= controller.zones.size()) return {{}, "UPDATEZONELEDS zone index"};
  // Zones follow each other in the LED list.
  uint32_t first = 0;
  // For example, zones of 3 and 5 LEDs with zoneIndex 1 give first 3, so the update must carry 5
  // colours, for LEDs 3 to 7.
  for (uint32_t z = 0; z < zoneIndex; ++z) first += controller.zones[z].ledsCount;
  if (count != controller.zones[zoneIndex].ledsCount ||
      std::size_t{first} + count > controller.leds.size()) {
    return {{}, "UPDATEZONELEDS LED count"};
  }
  return {LedUpdate{first, std::move(colors)}, {}};
}

Decoded<LedUpdate> DecodeUpdateSingleLed(std::span<const uint8_t> payload,
                                         const ControllerDescription& controller) {
  ByteReader reader(payload);
  // This packet has no data_size field; its payload must be exactly the two u32 values, 8 bytes.
  const uint32_t led = reader.U32();
  const uint32_t color = reader.U32();
  if (!reader.AtEnd()) return {{}, "UPDATESINGLELED size"};
  if (led >= controller.leds.size()) return {{}, "UPDATESINGLELED LED index"};
  return {LedUpdate{led, {color}}, {}};
}

Decoded<ModeUpdate> DecodeModeUpdate(std::span<const uint8_t> payload, uint32_t version, bool save,
                                     const ControllerDescription& controller) {
  ByteReader reader(payload);
  if (!SizeFieldAgrees(reader, payload)) return {{}, "mode size field"};
  ModeUpdate update;
  update.save = save;
  update.version = version;
  // Fields are read in wire order. The brightness fields exist only from version 3, so reading
  // them for an older client would shift every later field.
  update.modeIndex = reader.U32();
  Mode& mode = update.mode;
  mode.name = reader.String();
  mode.value = static_cast<int32_t>(reader.U32());
  mode.flags = reader.U32();
  mode.speedMin = reader.U32();
  mode.speedMax = reader.U32();
  if (version >= 3) {
    mode.brightnessMin = reader.U32();
    mode.brightnessMax = reader.U32();
  }
  mode.colorsMin = reader.U32();
  mode.colorsMax = reader.U32();
  mode.speed = reader.U32();
  if (version >= 3) mode.brightness = reader.U32();
  mode.direction = reader.U32();
  mode.colorMode = reader.U32();
  const uint16_t count = reader.U16();
  mode.colors = ReadColors(reader, count);
  if (!reader.AtEnd()) return {{}, "mode fields"};
  // The index is checked only after the whole payload has parsed, so a malformed payload reports
  // its field error first.
  if (update.modeIndex >= controller.modes.size()) return {{}, "mode index"};
  if (!ModeFitsOffer(mode, controller.modes[update.modeIndex], version)) {
    return {{}, "mode settings out of range"};
  }
  return {std::move(update), {}};
}

bool ModeFitsOffer(const Mode& wanted, const Mode& offered, uint32_t version) {
  const uint32_t flags = offered.flags;
  // The speed bounds go through min and max, so they form a range in either order: a speedMin of
  // 10 and speedMax of 2 accept 2 to 10.
  if ((flags & mode_flag::kHasSpeed) != 0 &&
      (wanted.speed < std::min(offered.speedMin, offered.speedMax) ||
       wanted.speed > std::max(offered.speedMin, offered.speedMax))) {
    return false;
  }
  // Unlike speed, the brightness bounds are used as given, without swapping them.
  if (version >= 3 && (flags & mode_flag::kHasBrightness) != 0 &&
      (wanted.brightness < offered.brightnessMin || wanted.brightness > offered.brightnessMax)) {
    return false;
  }
  const uint32_t directionFlags =
      mode_flag::kHasDirectionLR | mode_flag::kHasDirectionUD | mode_flag::kHasDirectionHV;
  // The direction is looked at only when the mode has some direction flag; otherwise any value
  // passes.
  if ((flags & directionFlags) != 0 && !DirectionAllowed(wanted.direction, flags)) return false;
  if (!ColorModeAllowed(wanted.colorMode, flags)) return false;
  // The colour count matters only for ModeSpecific; other colour modes may carry any number of
  // colours.
  if (wanted.colorMode == static_cast<uint32_t>(ColorMode::ModeSpecific) &&
      (wanted.colors.size() < offered.colorsMin || wanted.colors.size() > offered.colorsMax)) {
    return false;
  }
  return true;
}

}  // namespace tarsel::rgbsdk
