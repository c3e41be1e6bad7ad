// What a write to the keyboard means to a script: the exit code and the line that says why. One
// function for tarselctl when it opens the keyboard itself and for the running program that
// serves it, so that both say the same.
#pragma once

#include "control/command_result.h"
#include "device/whole_device_sequences.h"

namespace tarsel {

// Confirmed: 0 and no line. NothingToSend: 0 with a note. The others fail with their code.
CommandResult DescribeWrite(const WriteResult& result);

inline constexpr char kNoKeyboardMessage[] = "no keyboard found";
inline constexpr char kReadFailedMessage[] = "the keyboard stopped answering during the read";

}  // namespace tarsel
