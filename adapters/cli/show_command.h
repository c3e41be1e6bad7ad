// `tarselctl show FILE [--json]`: what a keymap.bin or a profile holds.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "control/command_result.h"

namespace tarsel {

// args are the words after "show". Takes the two sizes the program writes: 206920 bytes (the
// configuration and the key assignments: keymap.bin, a saved profile) and 10060 bytes (the
// configuration alone, as a profile made by New). A configuration that is all zero is an empty
// profile and is said to be one instead of decoded.
CommandResult RunShowCommand(const std::vector<std::string>& args, std::ostream& out);

}  // namespace tarsel
