// What a tarselctl command ends with: its exit code and, on failure, the one line that says why.
// Apart from tarselctl.h so that the subcommands, and the running program that serves
// tarselctl's keyboard commands, need nothing of the tool that runs them.
#pragma once

#include <string>

namespace tarsel {

// Exit codes, so that scripts can tell the outcomes apart.
enum ExitCode : int {
  kExitOk = 0,
  kExitBadInput = 1,      // unknown command or option, bad value, unreadable or wrong file
  kExitNoKeyboard = 2,    // no keyboard (or simulator) found
  kExitNotConfirmed = 3,  // a write was not acknowledged; those regions were not stored
  kExitDeviceFailed = 4,  // the keyboard stopped answering during a read, or went away mid-write
  kExitFileFailed = 5,    // the output file could not be written
  kExitNoPermission = 6,  // the keyboard is there, but this user may not open it
  kExitInUse = 7,         // another process held the keyboard for longer than the wait
};

struct CommandResult {
  int exitCode = 0;   // an ExitCode
  std::string error;  // one line, empty on success
};

}  // namespace tarsel
