/*
 * Builds the whole program in one constructor: the keyboard session over the transport, the
 * services, the three dialogs, the key hook and the app.
 */
#include "app/program.h"

#include <utility>

namespace tarsel {

// Members are built in declaration order, not in this list's order, so clock_ is ready for
// session_, and hook_ and labels_ are ready before macroManager_ takes them; reordering the fields
// would hand out references to unbuilt members.
TarselProgram::TarselProgram(HidTransport& transport, const ProgramDesktop& desktop,
                             OpenedKeyboard::Schedule schedule, ReportLogger logger)
    : session_(transport, clock_, {.logger = std::move(logger), .schedule = std::move(schedule)}),
      services_{desktop, session_},
      keyAssignment_({desktop.windows, desktop.dialogs, desktop.keys, desktop.homeFolder}),
      hook_(desktop.keys),
      macroManager_({desktop.windows, desktop.dialogs, hook_, clock_, labels_}),
      profileManager_(desktop.windows, desktop.dialogs, desktop.programFolder, desktop.homeFolder),
      app_(services_, {keyAssignment_, macroManager_, profileManager_}) {}

}  // namespace tarsel
