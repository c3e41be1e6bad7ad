/*
 * Client side of the press, plug and unplug subcommands. It lists the control sockets in a folder
 * by their file names, connects to each in sorted order, sends a two-byte request of type and
 * argument, and waits up to two seconds for a two-byte reply that echoes the argument. Each reply
 * is folded into Done, Refused or None, and the public functions turn that into nullopt or an
 * error message.
 */
#include "press_client.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "socket_protocol.h"
#include "unix_socket.h"

namespace tarsel {
namespace {

// Applied per socket, so a folder holding several silent sockets can take this long for each one.
constexpr int kAnswerTimeoutMs = 2000;

std::vector<std::string> ControlSockets(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  // A missing or unreadable folder yields no sockets, which ends up as "no simulator answers".
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const auto name = simsocket::ParseSocketFileName(entry->d_name);
    if (name && name->kind == simsocket::SocketKind::Control) names.push_back(entry->d_name);
  }
  closedir(dir);
  // readdir order is unspecified; sorting fixes the order in which simulators are asked.
  std::sort(names.begin(), names.end());
  return names;
}

enum class Answer { Done, Refused, None };

Answer Ask(const std::string& path, char type, uint8_t argument) {
  const UniqueFd fd = simsocket::ConnectTo(path, false);
  if (!fd.Valid()) return Answer::None;  // a stale file of a simulator that was killed
  const uint8_t request[] = {static_cast<uint8_t>(type), argument};
  // MSG_NOSIGNAL keeps a peer that has already closed from killing this process with SIGPIPE.
  if (send(fd.Get(), request, sizeof request, MSG_NOSIGNAL) != sizeof request) return Answer::None;
  pollfd waitFor{fd.Get(), POLLIN, 0};
  int ready;
  do {
    ready = poll(&waitFor, 1, kAnswerTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return Answer::None;
  uint8_t answer[2] = {};
  // A short reply, or one whose second byte is not the argument sent, counts as no answer; plug
  // and unplug send and expect 0.
  if (recv(fd.Get(), answer, sizeof answer, 0) != sizeof answer || answer[1] != argument) {
    return Answer::None;
  }
  if (answer[0] == static_cast<uint8_t>(simsocket::kPressDone)) return Answer::Done;
  if (answer[0] == static_cast<uint8_t>(simsocket::kRefused)) return Answer::Refused;
  return Answer::None;
}

// Asks every simulator in the folder until one does it; refused when one answered but none did.
Answer AskAny(const std::string& folder, char type, uint8_t argument) {
  Answer result = Answer::None;
  for (const std::string& name : ControlSockets(folder)) {
    const Answer answer = Ask(folder + "/" + name, type, argument);
    if (answer == Answer::Done) return answer;
    // A refusal is remembered but the remaining sockets are still asked, since another simulator
    // may carry the request out.
    if (answer == Answer::Refused) result = answer;
  }
  return result;
}

}  // namespace

std::optional<std::string> PressOnRunningSimulator(const std::string& folder, uint8_t keyCode) {
  switch (AskAny(folder, simsocket::kPressKey, keyCode)) {
    case Answer::Done:
      return std::nullopt;
    case Answer::Refused:
      return "the simulated keyboard in " + folder + " is unplugged";
    case Answer::None:
      break;
  }
  return "no simulator answers in " + folder;
}

std::optional<std::string> PlugRunningSimulator(const std::string& folder, bool plug) {
  // Plug requests carry no argument, so 0 is sent and must come back in the reply.
  switch (AskAny(folder, plug ? simsocket::kPlug : simsocket::kUnplug, 0)) {
    case Answer::Done:
      return std::nullopt;
    case Answer::Refused:
      return std::string("the simulator in ") + folder + " cannot " + (plug ? "plug" : "unplug") +
             " (only a simulator started with --usb can)";
    case Answer::None:
      break;
  }
  return "no simulator answers in " + folder;
}

}  // namespace tarsel
