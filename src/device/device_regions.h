// The regions of the state block that the keyboard stores and the write sequence sends one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/device_state_block.h"

namespace tarsel {

enum class RegionKind : uint8_t {
  Palette,
  GameMode,
  ReportRate,
  ResponseTime,
  KeyMap,
  KeyEnable,
  MacroSlot,  // index = slot 0..31
  ColorPage,  // index = page 0..4
  Lighting,   // effect, speed, brightness, colorChoice, direction together
};

struct Region {
  RegionKind kind;
  uint8_t index = 0;
  bool operator==(const Region&) const = default;
};

// The regions whose bytes differ between live and saved, in the order the write sequence sends
// them (lighting last).
std::vector<Region> ChangedRegions(const DeviceStateBlock& live, const DeviceStateBlock& saved);

// Copies one region's bytes from one block to another.
void CopyRegion(const DeviceStateBlock& from, DeviceStateBlock& to, Region region);

// True when the region's bytes differ between the two blocks.
bool RegionDiffers(const DeviceStateBlock& live, const DeviceStateBlock& saved, Region region);

// The user's changes that the keyboard does not hold yet: every region where the live block
// differs from its saved copy (a Save the keyboard did not confirm, or changes not saved yet), and
// the Windows-key lock, which reaches the key-enable bitmap only when written. A re-read of the
// keyboard puts them back over what it brought, so that they are not lost and the next Save still
// sends them.
class PendingChanges {
 public:
  PendingChanges(const DeviceStateBlock& live, const DeviceStateBlock& saved);
  // After a whole re-read: the saved copy takes the keyboard's bytes of every region the user had
  // not changed, so that it says again what the keyboard holds (and a later re-read does not take
  // a value the keyboard held before for one of the user's).
  void TakeReadAsSaved(const DeviceStateBlock& read, DeviceStateBlock& saved) const;
  void RestoreInto(DeviceStateBlock& block) const;

 private:
  std::vector<Region> regions_;
  bool winLock_;
  DeviceStateBlock values_;
};

// After another program changed what the keyboard holds (savedBefore became savedNow): every
// byte the user changed in live and has not saved yet stays the user's, every other byte becomes
// the keyboard's. Bytewise, so that a script's new speed is kept beside the user's new effect.
void KeepUnsavedEdits(const DeviceStateBlock& savedBefore, const DeviceStateBlock& savedNow,
                      DeviceStateBlock& live);

// "palette", "macro slot 7", "colour page 2" ...: for messages to the user.
std::string RegionName(Region region);

}  // namespace tarsel
