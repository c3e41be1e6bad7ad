/*
 * Maps each region to a byte range of DeviceStateBlock, then compares and copies regions by those
 * ranges with memcmp and memcpy. AllRegions fixes the send order, and ChangedRegions filters it.
 * PendingChanges snapshots the live block together with the regions and the winLock that differ
 * from the saved copy. A re-read can then refresh the unchanged regions of the saved copy and lay
 * the user's edits back over the live block.
 */
#include "device/device_regions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tarsel {

namespace {

struct Extent {
  std::size_t offset;
  std::size_t size;
};

// Macro slot and colour page indexes are taken modulo their counts, so an out-of-range index wraps
// back into the array. For example, index kMacroSlotCount addresses slot 0.
Extent ExtentOf(Region region) {
  switch (region.kind) {
    case RegionKind::Palette:
      return {offsetof(DeviceStateBlock, palette), sizeof(DeviceStateBlock::palette)};
    case RegionKind::GameMode:
      return {offsetof(DeviceStateBlock, gameMode), 1};
    case RegionKind::ReportRate:
      return {offsetof(DeviceStateBlock, reportRate), 1};
    case RegionKind::ResponseTime:
      return {offsetof(DeviceStateBlock, responseTime), 1};
    case RegionKind::KeyMap:
      return {offsetof(DeviceStateBlock, keyMap), sizeof(DeviceStateBlock::keyMap)};
    case RegionKind::KeyEnable:
      return {offsetof(DeviceStateBlock, keyEnable), kKeyEnableSize};
    case RegionKind::MacroSlot:
      return {offsetof(DeviceStateBlock, macroSlots) +
                  (region.index % kMacroSlotCount) * kMacroSlotSize,
              kMacroSlotSize};
    case RegionKind::ColorPage:
      return {offsetof(DeviceStateBlock, colorPages) +
                  (region.index % kColorPageCount) * kColorPageSize,
              kColorPageSize};
    case RegionKind::Lighting:
      return {kLightingOffset, kLightingSize};
  }
  // Reached only for a value outside the enum; the empty extent makes the region compare equal and
  // copy nothing.
  return {0, 0};
}

}  // namespace

bool RegionDiffers(const DeviceStateBlock& live, const DeviceStateBlock& saved, Region region) {
  const Extent extent = ExtentOf(region);
  return std::memcmp(reinterpret_cast<const uint8_t*>(&live) + extent.offset,
                     reinterpret_cast<const uint8_t*>(&saved) + extent.offset, extent.size) != 0;
}

namespace {

// Every region, in the order the write sequence sends them (lighting last).
std::vector<Region> AllRegions() {
  std::vector<Region> order = {{RegionKind::Palette},    {RegionKind::GameMode},
                               {RegionKind::ReportRate}, {RegionKind::ResponseTime},
                               {RegionKind::KeyMap},     {RegionKind::KeyEnable}};
  for (uint8_t slot = 0; slot < kMacroSlotCount; ++slot) {
    order.push_back({RegionKind::MacroSlot, slot});
  }
  for (uint8_t page = 0; page < kColorPageCount; ++page) {
    order.push_back({RegionKind::ColorPage, page});
  }
  order.push_back({RegionKind::Lighting});
  return order;
}

}  // namespace

std::vector<Region> ChangedRegions(const DeviceStateBlock& live, const DeviceStateBlock& saved) {
  std::vector<Region> changed;
  for (const Region& region : AllRegions()) {
    if (RegionDiffers(live, saved, region)) changed.push_back(region);
  }
  return changed;
}

void CopyRegion(const DeviceStateBlock& from, DeviceStateBlock& to, Region region) {
  const Extent extent = ExtentOf(region);
  std::memcpy(reinterpret_cast<uint8_t*>(&to) + extent.offset,
              reinterpret_cast<const uint8_t*>(&from) + extent.offset, extent.size);
}

// winLock_ is also set when only the key-enable bytes differ, because ReadKeyEnable derives
// winLock from that bitmap. A re-read therefore cannot overwrite the user's lock state.
PendingChanges::PendingChanges(const DeviceStateBlock& live, const DeviceStateBlock& saved)
    : regions_(ChangedRegions(live, saved)),
      winLock_(live.winLock != saved.winLock ||
               RegionDiffers(live, saved, {RegionKind::KeyEnable})),
      values_(live) {}

void PendingChanges::TakeReadAsSaved(const DeviceStateBlock& read, DeviceStateBlock& saved) const {
  for (const Region& region : AllRegions()) {
    // Only regions the user had not changed take the keyboard's bytes. Changed regions keep their
    // old saved bytes, so they still differ from live after RestoreInto.
    if (std::find(regions_.begin(), regions_.end(), region) == regions_.end()) {
      CopyRegion(read, saved, region);
    }
  }
  if (!winLock_) saved.winLock = read.winLock;
}

void PendingChanges::RestoreInto(DeviceStateBlock& block) const {
  // values_ was copied from live at construction, so this writes back exactly the user's bytes for
  // each pending region.
  for (const Region& region : regions_) CopyRegion(values_, block, region);
  if (winLock_) block.winLock = values_.winLock;
}

void KeepUnsavedEdits(const DeviceStateBlock& savedBefore, const DeviceStateBlock& savedNow,
                      DeviceStateBlock& live) {
  const auto* before = reinterpret_cast<const uint8_t*>(&savedBefore);
  const auto* now = reinterpret_cast<const uint8_t*>(&savedNow);
  auto* bytes = reinterpret_cast<uint8_t*>(&live);
  for (std::size_t i = 0; i < sizeof(DeviceStateBlock); ++i) {
    // For example, a byte that was 5 in savedBefore and is still 5 in live takes savedNow's 7,
    // while a byte the user set to 9 stays 9. A user edit that equals the old saved value is
    // treated as unedited.
    if (bytes[i] == before[i]) bytes[i] = now[i];
  }
}

std::string RegionName(Region region) {
  switch (region.kind) {
    case RegionKind::Palette:
      return "palette";
    case RegionKind::GameMode:
      return "game mode";
    case RegionKind::ReportRate:
      return "report rate";
    case RegionKind::ResponseTime:
      return "response time";
    case RegionKind::KeyMap:
      return "key map";
    case RegionKind::KeyEnable:
      return "key enable";
    case RegionKind::MacroSlot:
      return "macro slot " + std::to_string(region.index);
    case RegionKind::ColorPage:
      return "colour page " + std::to_string(region.index);
    case RegionKind::Lighting:
      return "lighting";
  }
  return "region";
}

}  // namespace tarsel
