#include "app/program.h"

#include <utility>

namespace tarsel {

TarselProgram::TarselProgram(HidTransport& transport, const ProgramDesktop& desktop,
                             DeviceSession::Schedule schedule, ReportLogger logger)
    : link_(transport, std::move(logger)),
      session_(link_, clock_, std::move(schedule)),
      services_{desktop, session_},
      keyAssignment_({desktop.windows, desktop.dialogs, desktop.keys, desktop.homeFolder}),
      hook_(desktop.keys),
      macroManager_({desktop.windows, desktop.dialogs, hook_, clock_, labels_}),
      profileManager_(desktop.windows, desktop.dialogs, desktop.programFolder, desktop.homeFolder),
      app_(services_, {keyAssignment_, macroManager_, profileManager_}) {}

}  // namespace tarsel
