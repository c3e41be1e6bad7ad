// Keys assigned to macros follow their macros when the macro manager moved or deleted them.
#pragma once

#include "config/action_store.h"
#include "config/device_state_block.h"
#include "macro/macro_editor.h"

namespace tarsel {

// A key playing a macro that moved plays it from its new slot; a key playing a deleted macro gets
// its default function back (and is enabled). Returns whether anything changed.
bool FollowMacroMoves(const MacroSlotMoves& moves, DeviceStateBlock& block, ActionStore& store);

}  // namespace tarsel
