/*
 * Speaks the keyboard's feature-command protocol over link_, with one method per setting or memory
 * region. A setting goes as one feature command followed by a fixed pause. A read sends a request,
 * fetches a reply report and copies fixed byte offsets of it into the DeviceStateBlock. Bulk
 * regions go as a command naming the region and its page count, then a run of fixed-size pages
 * through WritePages or ReadPages. Most methods stop at the first non-Ok status and return it.
 */
#include "device/command_set.h"

#include <algorithm>
#include <vector>

#include "config/configuration.h"

namespace tarsel {
namespace {

// These are the pages each region spans; the static_asserts below tie the counts to the struct
// sizes, so a layout change that breaks them fails to compile.
constexpr std::size_t kKeyMapPages = 8;
constexpr std::size_t kMacroSlotPages = 3;
constexpr std::size_t kColorPagePages = 8;
// The keyboard carries the lighting speed reversed: 10 - speed.
constexpr uint8_t kSpeedBase = 10;

// Views an object as its raw bytes, the form in which regions go to and come from the keyboard.
template <typename Field>
std::span<const uint8_t> BytesOf(const Field& field) {
  return {reinterpret_cast<const uint8_t*>(&field), sizeof(field)};
}

template <typename Field>
std::span<uint8_t> BytesOf(Field& field) {
  return {reinterpret_cast<uint8_t*>(&field), sizeof(field)};
}

static_assert(sizeof(DeviceStateBlock::keyMap) == kKeyMapPages * kPageDataSize);
static_assert(sizeof(MacroSlot) == kMacroSlotPages * kPageDataSize);
static_assert(sizeof(ColorPage) == kColorPagePages * kPageDataSize);
static_assert(kKeyEnableSize <= kPageDataSize);

}  // namespace

HidStatus CommandSet::Send(const FeatureCommand& command) {
  return link_.SendFeature(command);
}

HidStatus CommandSet::WritePages(std::span<const uint8_t> region, PagePause pacing, int pauseMs) {
  // Rounded up: a region of two and a half pages takes three, the last padded with zeros.
  const std::size_t pageCount = (region.size() + kPageDataSize - 1) / kPageDataSize;
  for (std::size_t j = 0; j < pageCount; ++j) {
    PageData page{};  // a short region is padded with zeros
    const auto chunk = region.subspan(j * kPageDataSize,
                                      std::min(kPageDataSize, region.size() - j * kPageDataSize));
    std::copy(chunk.begin(), chunk.end(), page.begin());
    // A failed page ends the transfer; the pages before it have already been sent.
    if (const HidStatus status = link_.WritePage(page); status != HidStatus::Ok) return status;
    const bool last = j + 1 == pageCount;
    // AfterEach pauses after every page, Between after all but the last, and None never pauses.
    if (pacing == PagePause::AfterEach || (pacing == PagePause::Between && !last)) Pause(pauseMs);
  }
  return HidStatus::Ok;
}

HidStatus CommandSet::ReadPages(std::span<uint8_t> destination, std::size_t pageCount,
                                PagePause pacing, int pauseMs) {
  // Pages are collected in a scratch buffer and copied out only after all of them arrived, so a
  // failed read leaves destination unchanged.
  std::vector<uint8_t> received(pageCount * kPageDataSize);
  for (std::size_t j = 0; j < pageCount; ++j) {
    PageData page{};
    if (const HidStatus status = link_.ReadPage(page); status != HidStatus::Ok) return status;
    std::copy(page.begin(), page.end(), received.begin() + j * kPageDataSize);
    const bool last = j + 1 == pageCount;
    if (pacing == PagePause::AfterEach || (pacing == PagePause::Between && !last)) Pause(pauseMs);
  }
  // A destination smaller than the pages read, such as the key enable field within one page, takes
  // only its own size.
  std::copy_n(received.begin(), std::min(destination.size(), received.size()), destination.begin());
  return HidStatus::Ok;
}

HidStatus CommandSet::SetReportRate(const DeviceStateBlock& block) {
  if (const HidStatus status = Send({CommandCode::SetReportRate, {block.reportRate}});
      status != HidStatus::Ok)
    return status;
  Pause(10);
  return HidStatus::Ok;
}

HidStatus CommandSet::GetReportRate(DeviceStateBlock& block) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::GetReportRate}); status != HidStatus::Ok)
    return status;
  Pause(10);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  Pause(10);
  // The value sits at offset 2 of the reply, as for response time and game mode.
  block.reportRate = reply[2];
  return HidStatus::Ok;
}

HidStatus CommandSet::SetResponseTime(const DeviceStateBlock& block) {
  if (const HidStatus status = Send({CommandCode::SetResponseTime, {block.responseTime}});
      status != HidStatus::Ok)
    return status;
  Pause(10);
  return HidStatus::Ok;
}

HidStatus CommandSet::GetResponseTime(DeviceStateBlock& block) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::GetResponseTime}); status != HidStatus::Ok)
    return status;
  Pause(10);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  Pause(10);
  block.responseTime = reply[2];
  return HidStatus::Ok;
}

HidStatus CommandSet::SetLighting(const DeviceStateBlock& block, LightingPhase phase) {
  // Only the Close phase carries the real brightness; any other phase sends 0.
  const uint8_t brightness = phase == LightingPhase::Close ? block.brightness : 0;
  // The arguments are phase, effect, reversed speed, brightness, colour choice and direction;
  // speed 3 goes out as 10 - 3 = 7.
  if (const HidStatus status = Send({CommandCode::SetLighting,
                                     {static_cast<uint8_t>(phase), block.effect,
                                      static_cast<uint8_t>(kSpeedBase - block.speed), brightness,
                                      block.colorChoice, block.direction}});
      status != HidStatus::Ok) {
    return status;
  }
  Pause(10);
  return HidStatus::Ok;
}

HidStatus CommandSet::GetLighting(DeviceStateBlock& block) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::GetLighting}); status != HidStatus::Ok)
    return status;
  Pause(10);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  block.effect = reply[3];
  // The reply's speed is reversed back, so 7 becomes 10 - 7 = 3, matching what SetLighting sent.
  block.speed = static_cast<uint8_t>(kSpeedBase - reply[4]);
  block.brightness = reply[5];
  block.colorChoice = reply[6];
  block.direction = reply[7];
  return HidStatus::Ok;
}

HidStatus CommandSet::SetGameMode(DeviceStateBlock& block) {
  const HidStatus sent = Send({CommandCode::SetGameMode, {block.gameMode}});
  // A failed send skips the pause, but ApplyWinLockToEnable still updates the block; the send's
  // status is returned either way.
  if (sent == HidStatus::Ok) Pause(20);
  ApplyWinLockToEnable(block);
  return sent;
}

HidStatus CommandSet::SetGameModeOn() {
  if (const HidStatus status = Send({CommandCode::SetGameMode, {1}}); status != HidStatus::Ok)
    return status;
  Pause(20);
  return HidStatus::Ok;
}

HidStatus CommandSet::GetGameMode(DeviceStateBlock& block) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::GetGameMode}); status != HidStatus::Ok)
    return status;
  Pause(5);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  block.gameMode = reply[2];
  return HidStatus::Ok;
}

HidStatus CommandSet::SetPaletteColor(const DeviceStateBlock& block, std::size_t entry) {
  // An entry outside the palette fails before anything is sent.
  if (entry >= kPaletteEntries) return HidStatus::Failed;
  const RgbColor& color = block.palette[entry];
  if (const HidStatus status =
          Send({CommandCode::SetPaletteColor,
                {0, static_cast<uint8_t>(entry), color[0], color[1], color[2]}});
      status != HidStatus::Ok) {
    return status;
  }
  Pause(20);
  return HidStatus::Ok;
}

HidStatus CommandSet::GetPaletteColor(DeviceStateBlock& block, std::size_t entry) {
  if (entry >= kPaletteEntries) return HidStatus::Failed;
  FeatureReport reply{};
  if (const HidStatus status =
          Send({CommandCode::GetPaletteColor, {0, static_cast<uint8_t>(entry)}});
      status != HidStatus::Ok)
    return status;
  Pause(1);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  Pause(1);
  // Red, green and blue are read from reply offsets 4, 5 and 6, the order in which SetPaletteColor
  // sends them.
  block.palette[entry] = {reply[4], reply[5], reply[6]};
  return HidStatus::Ok;
}

HidStatus CommandSet::WriteKeyMap(const DeviceStateBlock& block) {
  // The command announces eight pages. The pages follow after 50 ms with no pauses between them,
  // then comes a 60 ms pause.
  if (const HidStatus status = Send({CommandCode::WriteKeyMap, {0, 0, kKeyMapPages}});
      status != HidStatus::Ok)
    return status;
  Pause(50);
  if (const HidStatus status = WritePages(BytesOf(block.keyMap), PagePause::None, 0);
      status != HidStatus::Ok)
    return status;
  Pause(60);
  return HidStatus::Ok;
}

HidStatus CommandSet::ReadKeyMap(DeviceStateBlock& block) {
  // The request carries no page count; the keyboard sends eight pages all the same.
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::ReadKeyMap}); status != HidStatus::Ok)
    return status;
  // The reply to the request is fetched before the pages are read.
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  return ReadPages(BytesOf(block.keyMap), kKeyMapPages, PagePause::None, 0);
}

HidStatus CommandSet::WriteKeyEnable(const DeviceStateBlock& block) {
  // The third byte is the byte count kKeyEnableSize rather than a page count; the static_assert
  // keeps that count within one page.
  if (const HidStatus status = Send({CommandCode::WriteKeyEnable, {0, 0, kKeyEnableSize}});
      status != HidStatus::Ok)
    return status;
  Pause(10);
  return WritePages(BytesOf(block.keyEnable), PagePause::None, 0);
}

HidStatus CommandSet::ReadKeyEnable(DeviceStateBlock& block) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::ReadKeyEnable, {0, 0, kKeyEnableSize}});
      status != HidStatus::Ok)
    return status;
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  if (const HidStatus status = ReadPages(BytesOf(block.keyEnable), 1, PagePause::None, 0);
      status != HidStatus::Ok)
    return status;
  // Runs only after a successful read, so winLock is derived from freshly read key enable bytes.
  DeriveWinLock(block);
  return HidStatus::Ok;
}

HidStatus CommandSet::WriteMacroSlot(const MacroSlot& slot, std::size_t index) {
  // An index past kMacroSlotCount fails before anything is sent, as do out-of-range palette
  // entries and colour pages.
  if (index >= kMacroSlotCount) return HidStatus::Failed;
  if (const HidStatus status =
          Send({CommandCode::WriteMacroSlot, {0, static_cast<uint8_t>(index), kMacroSlotPages}});
      status != HidStatus::Ok) {
    return status;
  }
  Pause(1);
  return WritePages(BytesOf(slot), PagePause::Between, 0);
}

HidStatus CommandSet::ReadMacroSlot(DeviceStateBlock& block, std::size_t index) {
  if (index >= kMacroSlotCount) return HidStatus::Failed;
  // No page count in the request, as for the key map.
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::ReadMacroSlot, {0, static_cast<uint8_t>(index)}});
      status != HidStatus::Ok)
    return status;
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  return ReadPages(BytesOf(block.macroSlots[index]), kMacroSlotPages, PagePause::None, 0);
}

HidStatus CommandSet::WriteColorPage(const DeviceStateBlock& block, std::size_t page) {
  if (page >= kColorPageCount) return HidStatus::Failed;
  if (const HidStatus status =
          Send({CommandCode::WriteColorPage, {0, static_cast<uint8_t>(page), kColorPagePages}});
      status != HidStatus::Ok) {
    return status;
  }
  Pause(5);
  // Colour pages are paced with 5 ms after each page, the last one included.
  return WritePages(BytesOf(block.colorPages[page]), PagePause::AfterEach, 5);
}

HidStatus CommandSet::ReadColorPage(DeviceStateBlock& block, std::size_t page) {
  if (page >= kColorPageCount) return HidStatus::Failed;
  FeatureReport reply{};
  if (const HidStatus status =
          Send({CommandCode::ReadColorPage, {0, static_cast<uint8_t>(page), kColorPagePages}});
      status != HidStatus::Ok) {
    return status;
  }
  Pause(5);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  Pause(5);
  return ReadPages(BytesOf(block.colorPages[page]), kColorPagePages, PagePause::AfterEach, 5);
}

HidStatus CommandSet::FactoryReset() {
  if (const HidStatus status = Send({CommandCode::FactoryReset, {0xFF}}); status != HidStatus::Ok)
    return status;
  Pause(300);
  return HidStatus::Ok;
}

HidStatus CommandSet::FactoryResetSequence() {
  if (const HidStatus status = FactoryReset(); status != HidStatus::Ok) return status;
  // After the reset, game mode is switched on twice, each time followed by 300 ms; the first
  // failure stops the sequence.
  for (int i = 0; i < 2; ++i) {
    if (const HidStatus status = SetGameModeOn(); status != HidStatus::Ok) return status;
    Pause(300);
  }
  return HidStatus::Ok;
}

HidStatus CommandSet::GetVersion(std::array<uint8_t, 4>& firmwareVersion) {
  FeatureReport reply{};
  if (const HidStatus status = Send({CommandCode::GetVersion}); status != HidStatus::Ok)
    return status;
  Pause(10);
  if (const HidStatus status = Fetch(reply); status != HidStatus::Ok) return status;
  Pause(10);
  // Only the first two version bytes come from the reply, at offsets 2 and 3; the other two are
  // zero.
  firmwareVersion = {reply[2], reply[3], 0, 0};
  return HidStatus::Ok;
}

}  // namespace tarsel
