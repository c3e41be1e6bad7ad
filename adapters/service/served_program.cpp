/*
 * Wires the program's keyboard owner to the control socket: requests reach ServedRequests, which
 * acts on the owner, and keyboard events update the owner and then go out to watching clients.
 */
#include "service/served_program.h"

#include <utility>

namespace tarsel {

// served_, requests_ and server_ are built in declaration order, so requests_ gets a constructed
// owner.
ServedProgram::ServedProgram(TarselProgram& program, const std::filesystem::path& socketPath,
                             ControlServer::PostToUi post, OpenedKeyboard::Schedule schedule)
    : served_(program.keyboard(), program.app()),
      requests_(served_, program.keyboard(), std::move(schedule)),
      server_({.socketPath = socketPath}, std::move(post),
              [this](const ControlRequest& request, ControlServer::Answer answer) {
                requests_.Serve(request, std::move(answer));
              }) {}

void ServedProgram::OnKeyboardEvent(const std::string& event) {
  served_.OnKeyboardEvent();
  server_.Broadcast(event);
}

}  // namespace tarsel
