/*
 * Maps a write result to an exit code and a message. For the two failure statuses, the message
 * lists the names of the regions the keyboard did not confirm, joined with ", ".
 */
#include "control/write_outcome.h"

#include <string>

#include "device/device_regions.h"

namespace tarsel {

CommandResult DescribeWrite(const WriteResult& result) {
  switch (result.status) {
    case WriteStatus::NothingToSend:
      return {kExitOk, "the keyboard already holds this configuration"};
    case WriteStatus::Confirmed:
      return {kExitOk, ""};
    case WriteStatus::NoKeyboard:
      return {kExitNoKeyboard, kNoKeyboardMessage};
    case WriteStatus::NotConfirmed:
    case WriteStatus::Disconnected:
      break;
  }
  std::string regions;
  for (const Region& region : result.unconfirmed) {
    regions += (regions.empty() ? "" : ", ") + RegionName(region);
  }
  // A lost connection counts as a device failure; a keyboard that stayed but did not confirm gets
  // its own code.
  if (result.status == WriteStatus::Disconnected) {
    return {kExitDeviceFailed, "the keyboard went away during the write; not stored: " + regions};
  }
  return {kExitNotConfirmed, "the keyboard did not confirm: " + regions};
}

}  // namespace tarsel
