// The keyboard's commands: each moves one region of the state block between keyboard and memory,
// with the pauses the keyboard needs between the steps.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "config/device_state_block.h"
#include "device/device_link.h"
#include "platform/clock.h"

namespace tarsel {

// The first parameter of SetLighting: Open starts a batch of writes (brightness sent as 0), Close
// ends it and shows the lighting.
enum class LightingPhase : uint8_t {
  Open = 1,
  Close = 2,
};

// Every command returns Ok when all of its transfers worked, else the status of the first that did
// not, where it stops; a read stores into the block only when the whole transfer worked. An index
// out of range sends nothing and gives Failed. The caller holds DeviceLink::LockCommands() around a
// sequence.
class CommandSet {
 public:
  CommandSet(DeviceLink& link, Clock& clock) : link_(link), clock_(clock) {}

  [[nodiscard]] HidStatus SetReportRate(const DeviceStateBlock& block);
  [[nodiscard]] HidStatus GetReportRate(DeviceStateBlock& block);
  [[nodiscard]] HidStatus SetResponseTime(const DeviceStateBlock& block);
  [[nodiscard]] HidStatus GetResponseTime(DeviceStateBlock& block);
  [[nodiscard]] HidStatus SetLighting(const DeviceStateBlock& block, LightingPhase phase);
  [[nodiscard]] HidStatus GetLighting(DeviceStateBlock& block);
  // Sends gameMode, then folds the Windows-key lock into keyEnable (whatever the transfer did:
  // the fold only concerns the block).
  [[nodiscard]] HidStatus SetGameMode(DeviceStateBlock& block);
  // Game mode 1 whatever the block says; opens every read of the whole configuration.
  [[nodiscard]] HidStatus SetGameModeOn();
  [[nodiscard]] HidStatus GetGameMode(DeviceStateBlock& block);
  [[nodiscard]] HidStatus SetPaletteColor(const DeviceStateBlock& block, std::size_t entry);
  [[nodiscard]] HidStatus GetPaletteColor(DeviceStateBlock& block, std::size_t entry);
  [[nodiscard]] HidStatus WriteKeyMap(const DeviceStateBlock& block);
  [[nodiscard]] HidStatus ReadKeyMap(DeviceStateBlock& block);
  [[nodiscard]] HidStatus WriteKeyEnable(const DeviceStateBlock& block);
  // Also derives winLock from the bitmap read.
  [[nodiscard]] HidStatus ReadKeyEnable(DeviceStateBlock& block);
  // Sends the caller's copy of a slot, so the live block may change meanwhile.
  [[nodiscard]] HidStatus WriteMacroSlot(const MacroSlot& slot, std::size_t index);
  [[nodiscard]] HidStatus ReadMacroSlot(DeviceStateBlock& block, std::size_t index);
  [[nodiscard]] HidStatus WriteColorPage(const DeviceStateBlock& block, std::size_t page);
  [[nodiscard]] HidStatus ReadColorPage(DeviceStateBlock& block, std::size_t page);
  [[nodiscard]] HidStatus FactoryReset();
  // FactoryReset, then game mode on twice, with the pauses the keyboard needs to restart.
  [[nodiscard]] HidStatus FactoryResetSequence();
  // firmwareVersion becomes [major, minor, 0, 0].
  [[nodiscard]] HidStatus GetVersion(std::array<uint8_t, 4>& firmwareVersion);

 private:
  enum class PagePause {
    None,       // pages back to back
    Between,    // a pause between two pages, none after the last
    AfterEach,  // a pause after every page
  };

  HidStatus Send(const FeatureCommand& command);
  HidStatus Fetch(FeatureReport& reply) { return link_.FetchReply(reply); }
  void Pause(int milliseconds) { clock_.Sleep(std::chrono::milliseconds(milliseconds)); }
  [[nodiscard]] HidStatus WritePages(std::span<const uint8_t> region, PagePause pacing,
                                     int pauseMs);
  // Fills destination only when every page arrived.
  [[nodiscard]] HidStatus ReadPages(std::span<uint8_t> destination, std::size_t pageCount,
                                    PagePause pacing, int pauseMs);

  DeviceLink& link_;
  Clock& clock_;
};

}  // namespace tarsel
