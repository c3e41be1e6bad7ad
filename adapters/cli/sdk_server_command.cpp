/*
 * Implements `tarselctl sdk-server`. on and off write the SdkServer setting, and SdkPort when
 * --port is given, into the settings file. They then poll the running program's status file until
 * it matches the stored settings or the wait runs out. status only reads. Both paths end in
 * TellStatus, which reads the status file through RunningProgramStatus, so a file left by a
 * process that is gone says nothing.
 */
#include "cli/sdk_server_command.h"

#include <signal.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <thread>

#include "config/file_identity.h"
#include "config/file_status.h"
#include "rgbsdk/sdk_server_settings.h"
#include "rgbsdk/sdk_server_status.h"

namespace tarsel {

namespace {

namespace fs = std::filesystem;

// Writes one setting and turns a failure into kExitFileFailed, naming the file and the failure.
CommandResult Write(const fs::path& settingsFile, std::string_view key, std::string_view value) {
  const FileStatus written = rgbsdk::WriteSdkServerSetting(settingsFile, key, value);
  if (!written.ok())
    return {kExitFileFailed, settingsFile.string() + ": " + DescribeFileStatus(written)};
  return {};
}

// The status file of a program that still runs; one left by a program that died says nothing.
std::optional<rgbsdk::SdkServerStatus> RunningProgramStatus(const fs::path& statusFile) {
  if (statusFile.empty()) return std::nullopt;
  const auto status = rgbsdk::ReadSdkServerStatus(statusFile);
  if (!status || status->pid <= 0) return std::nullopt;
  // Signal 0 only checks that the pid exists. EPERM means the process exists but may not be
  // signalled by this user, so it still counts as running.
  if (kill(static_cast<pid_t>(status->pid), 0) != 0 && errno != EPERM) return std::nullopt;
  return status;
}

// Whether the running program has acted on the settings as stored: off, its server is gone;
// on, its status names the port and was written anew since `before` (or it listens there
// already, which it does not say again).
bool Taken(const rgbsdk::SdkServerSettings& settings, const fs::path& statusFile,
           const std::optional<FileVersion>& before) {
  const auto status = RunningProgramStatus(statusFile);
  if (!settings.enabled) return !status;
  if (!status || status->port != settings.port) return false;
  // Listening on the stored port counts as taken at once. Otherwise the status file's version must
  // differ from the one taken before the write, so a status left from before the change does not
  // end the wait.
  return status->state == rgbsdk::SdkServerState::Listening || VersionOf(statusFile) != before;
}

// wanted is the port the report checks the program against: the stored port after on or off, or
// for status the --port given, falling back to the stored port.
void TellStatus(const rgbsdk::SdkServerSettings& settings, uint16_t wanted,
                const fs::path& statusFile, bool programRuns, std::ostream& out) {
  if (!settings.enabled) {
    out << "off\n";
    return;
  }
  out << "on, port " << settings.port << ": ";
  const auto status = RunningProgramStatus(statusFile);
  if (!status) {
    out << (programRuns ? "the running program does not share it yet\n"
                        : "the program is not running\n");
  } else if (status->port != wanted) {
    out << "the program serves port " << status->port << "\n";
  } else if (status->state == rgbsdk::SdkServerState::Listening) {
    out << "listening on 127.0.0.1 and ::1\n";
  } else if (status->state == rgbsdk::SdkServerState::PortInUse) {
    out << "the port is in use by another program (" << status->message << ")\n";
  } else {
    out << "not listening (" << status->message << ")\n";
  }
}

}  // namespace

CommandResult RunSdkServerCommand(const std::vector<std::string>& args,
                                  const fs::path& settingsFile, const fs::path& statusFile,
                                  std::ostream& out, const SdkServerProgram& program) {
  const char* usage = "sdk-server: expects on, off or status, optionally with --port N (1-65535)";
  if (args.empty() || (args[0] != "on" && args[0] != "off" && args[0] != "status")) {
    return {kExitBadInput, usage};
  }
  std::optional<uint16_t> port;
  // Only two forms pass: a single word, or a word followed by --port and a number. "on --port" or
  // any extra word gives the usage message.
  if (args.size() == 3 && args[1] == "--port") {
    port = rgbsdk::ParsePort(args[2]);
    if (!port) return {kExitBadInput, usage};
  } else if (args.size() != 1) {
    return {kExitBadInput, usage};
  }
  // An empty settings path means no settings folder was found; this is checked after the
  // arguments, so bad arguments are reported first.
  if (settingsFile.empty()) {
    return {kExitBadInput, "sdk-server: no settings folder: set HOME or XDG_CONFIG_HOME"};
  }
  // With no runs function the program counts as not running, so on and off do not wait.
  const bool programRuns = program.runs && program.runs();
  if (args[0] != "status") {
    // The version is read before anything is written, so that Taken can tell a status written
    // after the change from an old one.
    const std::optional<FileVersion> before = VersionOf(statusFile);
    // The port is written before the enable flag, and a failed port write returns without touching
    // the enable flag.
    if (port) {
      if (CommandResult written = Write(settingsFile, rgbsdk::kSdkPortKey, std::to_string(*port));
          written.exitCode != kExitOk) {
        return written;
      }
    }
    if (CommandResult written =
            Write(settingsFile, rgbsdk::kSdkServerKey, args[0] == "on" ? "true" : "false");
        written.exitCode != kExitOk) {
      return written;
    }
    // The settings are read back from the file instead of taken from the arguments, so the wait
    // and the report follow what the file holds after both writes.
    const rgbsdk::SdkServerSettings stored = rgbsdk::ReadSdkServerSettingsFile(settingsFile);
    const auto deadline = std::chrono::steady_clock::now() + program.wait;
    // Polls every 20 ms until the deadline; with the default 3000 ms that is about 150 checks.
    // When no program runs it does not wait at all.
    while (programRuns && !Taken(stored, statusFile, before) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    TellStatus(stored, stored.port, statusFile, programRuns, out);
    return {};
  }

  const rgbsdk::SdkServerSettings settings = rgbsdk::ReadSdkServerSettingsFile(settingsFile);
  // With status, --port N asks whether the program serves that port instead of the stored one.
  TellStatus(settings, port.value_or(settings.port), statusFile, programRuns, out);
  return {};
}

}  // namespace tarsel
