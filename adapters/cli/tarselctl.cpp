#include "tarselctl.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <variant>

#include "cli/assign_command.h"
#include "cli/file_input.h"
#include "cli/follow_focus_command.h"
#include "cli/keymap_report.h"
#include "cli/list_report.h"
#include "cli/macros_command.h"
#include "cli/message_loop.h"
#include "cli/profiles_command.h"
#include "cli/report_text.h"
#include "cli/sdk_server_command.h"
#include "cli/show_command.h"
#include "config/atomic_file.h"
#include "config/autostart_entry.h"
#include "config/configuration.h"
#include "config/key_labels.h"
#include "config/keymap_file.h"
#include "config/program_folder.h"
#include "config/utf_text.h"
#include "control/control_protocol.h"
#include "control/setting_change.h"
#include "control/write_outcome.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/keyboard_access_text.h"
#include "device/link_report_log.h"
#include "device/opened_keyboard.h"
#include "keyassign/host_action.h"
#include "platform/messages.h"
#include "platform/system_clock.h"
#include "posix/control_client.h"
#include "posix/posix_shell.h"
#include "rgbsdk/sdk_server_status.h"
#include "tarsel_version.h"

namespace tarsel {

namespace {

namespace fs = std::filesystem;

struct Context {
  // Only the environment is given: every other field keeps its default until an option changes
  // it (a braced {} for a field would replace its default with zero).
  explicit Context(ToolEnvironment& environment) : env(environment) {}

  ToolEnvironment& env;
  std::chrono::milliseconds ackTimeout = SequenceOptions{}.ackTimeout;
  // How long to wait for a keyboard another process holds (--wait).
  std::chrono::milliseconds lockWait{10000};
  std::unique_ptr<LinkReportLog> reportLog;  // with --log-reports

  ReportLogger Logger() const { return reportLog ? reportLog->Logger() : ReportLogger{}; }
};

// Messages echo arguments and file contents; escaping keeps each on its one line.
int Fail(Context& context, int code, const std::string& message) {
  context.env.err << "tarselctl: " << EscapedText(message) << "\n";
  return code;
}

// Profiles are never looked for relative to the working directory.
int FailWithoutDataFolder(Context& context) {
  return Fail(context, kExitBadInput,
              "no data folder: set HOME or XDG_DATA_HOME, or give --program-folder");
}

// keymap.bin of the program folder when there is one; nothing is created.
void LoadProgramKeymap(Context& context, Configuration& config) {
  if (context.env.programFolder.empty()) return;  // never the working directory's
  std::vector<uint8_t> bytes;
  if (ReadFilePrefix(KeymapFilePath(context.env.programFolder), sizeof(KeymapFile), bytes).ok()) {
    ParseKeymapBytes(bytes, config.block, config.store, false);
    ResetKeyCodes(config.store);
  }
}

// The keyboard over the tool's transport, for one command. The transport goes before the
// keyboard that uses it is closed.
class ToolKeyboard {
 public:
  // schedule, for `watch`, runs the pause after an arrival on its message loop.
  explicit ToolKeyboard(Context& context, OpenedKeyboard::Schedule schedule = {})
      : transport_(context.env.makeTransport()),
        keyboard_(*transport_, clock_,
                  {.sequences = SequenceOptions{context.ackTimeout},
                   .logger = context.Logger(),
                   .schedule = std::move(schedule)}) {}

  OpenedKeyboard& operator*() { return keyboard_; }
  OpenedKeyboard* operator->() { return &keyboard_; }
  HidTransport& Transport() { return *transport_; }

 private:
  std::unique_ptr<HidTransport> transport_;
  SystemClock clock_;
  OpenedKeyboard keyboard_;
};

class DiscardingSink final : public MessageSink {
 public:
  void Post(uint32_t, uintptr_t, intptr_t) override {}
  intptr_t Send(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

int ReportWrite(Context& context, const WriteResult& result) {
  const CommandResult outcome = DescribeWrite(result);
  return outcome.error.empty() ? outcome.exitCode : Fail(context, outcome.exitCode, outcome.error);
}

std::string InUseMessage(const HidOpenProblem& problem) {
  std::string holder = "another process";
  if (problem.holderPid != 0) {
    holder = (problem.holderProgram.empty() ? std::string("process") : problem.holderProgram) +
             " (pid " + std::to_string(problem.holderPid) + ")";
  }
  return "keyboard in use by " + holder + "; try again when it is done, or give --wait SECONDS";
}

// How a keyboard command reaches the keyboard: through the running program, which owns it, or
// by opening it here, for the command only.
struct Route {
  std::optional<ControlConnection> program;  // set: the program serves the command
  bool opened = false;                       // the command interface is open here, locked
  HidOpenProblem problem;                    // neither: why (in use past the wait, or absent)
};

// Waits (up to --wait) while another process holds the keyboard; a program that starts meanwhile
// is asked instead.
Route WaitForKeyboard(Context& context, ToolKeyboard& keyboard) {
  const auto deadline = std::chrono::steady_clock::now() + context.lockWait;
  for (;;) {
    Route route;
    if (!context.env.controlSocket.empty()) {
      route.program = ControlConnection::Connect(context.env.controlSocket);
      if (route.program) {
        if (context.reportLog) {
          context.env.err << "tarselctl: the running program talks to the keyboard: its reports "
                             "are logged by tarsel --log-reports\n";
        }
        return route;
      }
    }
    route.opened = keyboard->OpenCommandInterface();
    if (route.opened) return route;
    route.problem = keyboard->CommandOpenProblem();
    if (!route.problem.inUse || std::chrono::steady_clock::now() >= deadline) return route;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// As WaitForKeyboard; when the keyboard cannot be had the user is told, and the exit code is
// returned in failure.
struct FoundRoute {
  std::optional<ControlConnection> program;
  int failure = kExitOk;
};

FoundRoute FindRoute(Context& context, ToolKeyboard& keyboard) {
  Route route = WaitForKeyboard(context, keyboard);
  if (route.program || route.opened) return {std::move(route.program), kExitOk};
  if (route.problem.inUse) {
    return {std::nullopt, Fail(context, kExitInUse, InUseMessage(route.problem))};
  }
  return {std::nullopt, Fail(context, kExitNoKeyboard, kNoKeyboardMessage)};
}

// Sends request to the program and reads its answer; data lines go to onData. The exit code,
// with the program's message told as the tool tells its own.
CommandResult ProgramAnswer(ControlConnection& program, const ControlRequest& request,
                            const std::function<void(const ControlReplyLine&)>& onData) {
  // A write of every region with its pauses takes seconds; a program that says nothing for this
  // long is hung.
  constexpr std::chrono::milliseconds kReplyTimeout{120000};
  if (!program.Send(request)) {
    return {kExitDeviceFailed, "the running program closed the connection"};
  }
  for (;;) {
    const std::optional<std::string> line = program.ReadLine(kReplyTimeout);
    const std::optional<ControlReplyLine> reply = line ? ParseReplyLine(*line) : std::nullopt;
    if (!reply) {
      return {kExitDeviceFailed,
              line ? "the running program answered what this tarselctl does not understand"
                   : "the running program did not answer"};
    }
    if (reply->tag == "result") return {reply->code, reply->text};
    if (reply->tag == "error") continue;  // its result line follows
    if (onData) onData(*reply);
  }
}

int AskProgram(Context& context, ControlConnection& program, const ControlRequest& request,
               const std::function<void(const ControlReplyLine&)>& onData = {}) {
  const CommandResult answer = ProgramAnswer(program, request, onData);
  return answer.error.empty() ? answer.exitCode : Fail(context, answer.exitCode, answer.error);
}

// Reads the keyboard, takes the saved copy, lets edit change the live block, writes the changes.
// Once the keyboard holds the result, afterStored (when given) finishes the command.
// With the program running, served asks it instead: it writes the change on what the keyboard
// holds and keeps keymap.bin itself.
template <typename Edit>
int ReadChangeWrite(Context& context, Configuration& config, Edit edit,
                    const ControlRequest& served, const std::function<int()>& afterStored = {}) {
  DiscardingSink sink;
  ToolKeyboard keyboard(context);
  keyboard->Bind(sink, config);
  FoundRoute route = FindRoute(context, keyboard);
  if (route.program) return AskProgram(context, *route.program, served);
  if (route.failure != kExitOk) return route.failure;
  if (!keyboard->OpenAndStartListener()) return Fail(context, kExitNoKeyboard, kNoKeyboardMessage);
  if (!keyboard->ReadConfiguration(config).ok()) {
    return Fail(context, kExitDeviceFailed, kReadFailedMessage);
  }
  config.TakeSavedBlockCopy();
  edit(config.block);
  const int code = ReportWrite(context, keyboard->WriteChanges());
  return code == kExitOk && afterStored ? afterStored() : code;
}

// The running program launches the host actions bound to keys from keymap.bin in its data
// folder, and keeps there the block it last wrote: an applied configuration goes there whole,
// as the window stores a loaded profile once Save sent it.
int KeepInProgramKeymap(Context& context, const Configuration& config) {
  const FileStatus status = SaveKeymapFile(config, context.env.programFolder, KeymapSource::Live);
  if (status.ok()) return kExitOk;
  return Fail(context, kExitFileFailed,
              "the keyboard holds the new configuration, but the file system refused " +
                  KeymapFilePath(context.env.programFolder).string() + " (" +
                  DescribeFileStatus(status) + "); the keys' host actions stay as they were");
}

int RunList(Context& context, const std::vector<std::string>& args) {
  const auto parsed = ParseJsonOnly("list", args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    return Fail(context, kExitBadInput, *problem);
  }
  const bool json = std::get<bool>(parsed);
  const auto print = [&](const std::optional<ListedKeyboard>& listed) {
    context.env.out << (json ? ListJson(listed) : ListText(listed));
  };
  ToolKeyboard keyboard(context);
  ListedKeyboard listed;
  listed.commandInterface = keyboard->Link().FindInterfacePath(kCommandInterfaceMarker);
  listed.eventInterface = keyboard->Link().FindInterfacePath(kEventInterfaceMarker);
  if (!listed.commandInterface && !listed.eventInterface) {
    print(std::nullopt);
    return Fail(context, kExitNoKeyboard, "no keyboard found");
  }
  // The firmware read waits for a keyboard another process holds, as every keyboard command does.
  Route route;
  if (listed.commandInterface) route = WaitForKeyboard(context, keyboard);
  std::optional<ControlConnection>& program = route.program;
  if (program) {
    // The program holds the keyboard open; it reads the version.
    listed.access = ListedKeyboard::Access::Open;
    // A keyboard that does not tell its version is listed without one.
    (void)ProgramAnswer(*program, {ControlKind::Version, {}, {}},
                        [&](const ControlReplyLine& reply) {
                          const auto bytes = HexDecode(reply.text);
                          if (reply.tag == "firmware" && bytes && bytes->size() == 4) {
                            std::array<uint8_t, 4> version{};
                            std::copy(bytes->begin(), bytes->end(), version.begin());
                            listed.firmware = version;
                          }
                        });
  } else if (route.opened) {
    listed.access = ListedKeyboard::Access::Open;
    std::array<uint8_t, 4> version{};
    // A keyboard that does not tell its version is listed without one.
    if (keyboard->ReadVersion(version).ok()) listed.firmware = version;
  } else if (route.problem.inUse) {
    // Listed as found; that another process holds it past the wait is the failure.
    listed.problem = InUseMessage(route.problem);
  } else if (listed.commandInterface) {
    // Present but closed to this user is no missing keyboard: say so, and how to open it.
    const HidOpenProblem& problem = route.problem;
    if (problem.permissionDenied) {
      // The transport's words as they are (Fail escapes what a terminal would act on).
      const std::u16string reason =
          Utf8ToUtf16(problem.message)
              .value_or(Utf8ToUtf16(EscapedText(problem.message)).value_or(u"?"));
      const KeyboardAccessText text = KeyboardClosedToUserText(reason);
      listed.access = ListedKeyboard::Access::Denied;
      listed.problem = Utf16ToUtf8(Pick(context.env.language, text.english, text.chinese));
    }
  }
  print(listed);
  if (listed.access == ListedKeyboard::Access::Denied) {
    return Fail(context, kExitNoPermission, listed.problem);
  }
  if (route.problem.inUse) return Fail(context, kExitInUse, listed.problem);
  return kExitOk;
}

int RunRead(Context& context, const std::vector<std::string>& args) {
  std::optional<fs::path> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size() && !output) {
      output = args[++i];
    } else {
      return Fail(context, kExitBadInput, "read: unexpected argument '" + args[i] + "'");
    }
  }
  if (output) {
    std::error_code error;
    const fs::path folder = output->has_parent_path() ? output->parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error)) {
      return Fail(context, kExitBadInput, "read: no folder " + folder.string());
    }
  }
  auto config = std::make_unique<Configuration>();
  LoadProgramKeymap(context, *config);
  ToolKeyboard keyboard(context);
  FoundRoute route = FindRoute(context, keyboard);
  if (route.program) {
    bool whole = false;
    const int code = AskProgram(
        context, *route.program, {ControlKind::Read, {}, {}}, [&](const ControlReplyLine& reply) {
          const auto bytes = HexDecode(reply.text);
          if (!bytes) return;
          if (reply.tag == "firmware" && bytes->size() == 4) {
            std::copy(bytes->begin(), bytes->end(), config->firmwareVersion.begin());
          } else if (reply.tag == "block" && bytes->size() == sizeof(DeviceStateBlock)) {
            std::memcpy(&config->block, bytes->data(), bytes->size());
            whole = true;
          }
        });
    if (code != kExitOk) return code;
    if (!whole) return Fail(context, kExitDeviceFailed, kReadFailedMessage);
  } else if (route.failure != kExitOk) {
    return route.failure;
  } else if (!keyboard->ReadConfiguration(*config).ok()) {
    return Fail(context, kExitDeviceFailed, kReadFailedMessage);
  }
  if (!output) {
    context.env.out << "firmware: " << int{config->firmwareVersion[0]} << "."
                    << int{config->firmwareVersion[1]} << "\n"
                    << KeymapText(config->block, &config->store, KeyLabels::BuildKeyLabels());
    return kExitOk;
  }
  const FileStatus status =
      ReplaceFileAtomically(*output, SerializeKeymap(config->block, config->store));
  if (!status.ok()) {
    return Fail(context, kExitFileFailed, output->string() + ": " + DescribeFileStatus(status));
  }
  return kExitOk;
}

int RunApply(Context& context, const std::vector<std::string>& args) {
  const bool byName = args.size() == 2 && args[0] == "--profile";
  if (!byName && (args.size() != 1 || args[0].starts_with("-"))) {
    return Fail(context, kExitBadInput, "apply: expects one keymap file or --profile NAME");
  }
  // What is applied also goes to keymap.bin: there must be a data folder for it.
  if (context.env.programFolder.empty()) return FailWithoutDataFolder(context);
  // The file is checked before the keyboard is touched. A profile of the block alone keeps the
  // assignments the program has, as the window's Load does.
  auto fromFile = std::make_unique<Configuration>();
  LoadProgramKeymap(context, *fromFile);
  if (auto problem = byName ? LoadNamedProfile(context.env.programFolder, args[1], *fromFile)
                            : LoadConfigurationFile(args[0], *fromFile)) {
    return Fail(context, kExitBadInput, *problem);
  }
  ResetKeyCodes(fromFile->store);
  // A data folder that cannot be made would leave the keyboard and keymap.bin apart.
  const ProgramFolders folders{context.env.programFolder, {}, context.env.perUserDataFolder};
  if (const int error = PrepareDataFolder(folders); error != 0) {
    return Fail(context, kExitFileFailed,
                "the file system refused the data folder " + folders.data.string() + " (" +
                    std::strerror(error) + "); nothing was sent");
  }
  auto config = std::make_unique<Configuration>();
  ControlRequest served{ControlKind::Apply, {}, SerializeKeymap(fromFile->block, fromFile->store)};
  return ReadChangeWrite(
      context, *config, [&](DeviceStateBlock& block) { block = fromFile->block; }, served,
      [&] {
        config->store = fromFile->store;
        return KeepInProgramKeymap(context, *config);
      });
}

int RunSet(Context& context, const std::vector<std::string>& args) {
  auto parsed = ParseSettingChanges(args);
  if (auto* error = std::get_if<SettingError>(&parsed)) {
    return Fail(context, kExitBadInput, error->message);
  }
  const auto changes = std::get<std::vector<SettingChange>>(parsed);
  auto config = std::make_unique<Configuration>();
  const ControlRequest served{ControlKind::Set, args, {}};
  return ReadChangeWrite(
      context, *config,
      [&](DeviceStateBlock& block) {
        for (const SettingChange& change : changes) ApplySettingChange(change, block);
      },
      served);
}

int RunWatch(Context& context, const std::vector<std::string>& args) {
  bool launch = false;
  for (const std::string& arg : args) {
    if (arg == "--launch") {
      launch = true;
    } else {
      return Fail(context, kExitBadInput, "watch: unexpected argument '" + arg + "'");
    }
  }
  // Signals are arranged before any thread starts, so that every thread inherits that.
  MessageLoop loop;
  std::atomic<bool> stopped{false};
  std::optional<ControlConnection> program;
  if (!context.env.controlSocket.empty()) {
    program = ControlConnection::Connect(context.env.controlSocket);
  }
  // The stop runs on the signal's thread and wakes this one through the kernel (a socket shut
  // down), which orders nothing: this one takes the mutex before it lets go of what the stop
  // touched.
  std::mutex stopping;
  if (context.env.onWatchStarted) {
    context.env.onWatchStarted([&] {
      const std::lock_guard lock(stopping);
      stopped = true;
      loop.Quit();
      if (program) program->Interrupt();
    });
  }
  std::ostream& out = context.env.out;
  // With the program running, it tells the key events; it also launches what is bound to them,
  // so this watch never launches a second time.
  if (program && program->Send({ControlKind::Watch, {}, {}})) {
    if (launch) {
      context.env.err << "tarselctl: the running program launches the programs, files and "
                         "sounds bound to keys; this watch only shows the keys\n";
    }
    out << "watching" << std::endl;
    while (!stopped) {
      const std::optional<std::string> line = program->ReadLine(std::chrono::milliseconds(-1));
      const std::optional<ControlReplyLine> reply = line ? ParseReplyLine(*line) : std::nullopt;
      if (!reply) break;
      if (reply->tag == "event") out << reply->text << std::endl;
    }
    if (stopped) {
      const std::lock_guard lock(stopping);
      return kExitOk;
    }
    // The program ended: the keyboard is free, and this watch goes on by itself.
    out << "removed" << std::endl;
  }
  auto config = std::make_unique<Configuration>();
  if (launch) LoadProgramKeymap(context, *config);
  PosixShell shell;
  ToolKeyboard keyboard(context, [&](std::chrono::milliseconds delay, std::function<void()> task) {
    loop.Schedule(delay, std::move(task));
  });
  OpenedKeyboard& session = *keyboard;
  session.Bind(loop, *config);
  session.SetAckObserver([&] { loop.PostTask([&] { out << "ack" << std::endl; }); });
  loop.SetHandler([&](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
    if (message == WM_HOST_ACTION_KEY) {
      const auto code = static_cast<uint8_t>(wParam);
      out << "key " << int{code};
      if (launch) {
        switch (OnHostActionKey(config->store, code, shell)) {
          case HostActionOutcome::NoRecord:
            out << " (no host action)";
            break;
          case HostActionOutcome::BadPath:
            out << " (path cannot be opened)";
            break;
          case HostActionOutcome::Launched:
            out << " launched";
            break;
          case HostActionOutcome::LaunchFailed:
            out << " (launch failed)";
            break;
        }
      }
      out << std::endl;
    } else if (message == WM_DEVICE_STATE_READY) {
      session.TakeDeviceState();
      out << "connected" << std::endl;
    } else if (message == kDeviceChangeMessage) {
      // The listener's own notice: the keyboard stopped answering without a removal.
      const DeviceChange change = DeviceChangeOfNotice(wParam);
      if (change == DeviceChange::Removal) out << "removed" << std::endl;
      session.OnDeviceChange(change);
    }
    return 0;
  });
  auto sources = context.env.makeChangeSources ? context.env.makeChangeSources()
                                               : std::vector<std::unique_ptr<DeviceChangeSource>>{};
  for (auto& source : sources) {
    source->Start([&](DeviceChange change) {
      loop.PostTask([&, change] {
        if (change == DeviceChange::Removal) out << "removed" << std::endl;
        session.OnDeviceChange(change);
      });
    });
  }
  if (!session.OpenAndStartListener()) out << "waiting for the keyboard" << std::endl;
  out << "watching" << std::endl;
  loop.Run();
  for (auto& source : sources) source->Stop();
  session.Shutdown();
  const std::lock_guard lock(stopping);
  return kExitOk;
}

int Report(Context& context, const CommandResult& result) {
  return result.error.empty() ? result.exitCode : Fail(context, result.exitCode, result.error);
}

int RunShow(Context& context, const std::vector<std::string>& args) {
  return Report(context, RunShowCommand(args, context.env.out));
}

int RunMacros(Context& context, const std::vector<std::string>& args) {
  return Report(context, RunMacrosCommand(args, context.env.out));
}

int RunAssign(Context& context, const std::vector<std::string>& args) {
  return Report(context, RunAssignCommand(args, context.env.out));
}

int RunProfiles(Context& context, const std::vector<std::string>& args) {
  if (context.env.programFolder.empty()) return FailWithoutDataFolder(context);
  const int code =
      Report(context, RunProfilesCommand(args, context.env.programFolder, context.env.out));
  if (code == kExitOk) ReportAppBindingProblems(context.env.programFolder, context.env.err);
  return code;
}

int RunProfileApps(Context& context, const std::vector<std::string>& args) {
  if (context.env.programFolder.empty()) return FailWithoutDataFolder(context);
  return Report(context, RunProfileAppsCommand(args, context.env.programFolder, context.env.out,
                                               context.env.err));
}

int RunFollowFocus(Context& context, const std::vector<std::string>& args) {
  return Report(context, RunFollowFocusCommand(args, context.env.programFolder,
                                               context.env.settingsFile, context.env.out));
}

int RunSdkServer(Context& context, const std::vector<std::string>& args) {
  const std::filesystem::path statusFile =
      context.env.runtimeFolder.empty() ? std::filesystem::path()
                                        : rgbsdk::SdkServerStatusFile(context.env.runtimeFolder);
  const SdkServerProgram program{.runs = [&context] {
    return !context.env.controlSocket.empty() &&
           ControlConnection::Connect(context.env.controlSocket).has_value();
  }};
  return Report(context, RunSdkServerCommand(args, context.env.settingsFile, statusFile,
                                             context.env.out, program));
}

int RunFolders(Context& context, const std::vector<std::string>& args) {
  const auto parsed = ParseJsonOnly("folders", args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    return Fail(context, kExitBadInput, *problem);
  }
  const std::pair<const char*, const fs::path*> folders[] = {
      {"data", &context.env.programFolder},
      {"resources", &context.env.resourceFolder},
      {"autostart entry", &context.env.autostartEntry}};
  if (std::get<bool>(parsed)) {
    // Unknown folders are null rather than the text people read.
    const char* const keys[] = {"data", "resources", "autostartEntry"};
    context.env.out << "{";
    for (std::size_t i = 0; i < std::size(folders); ++i) {
      const fs::path& folder = *folders[i].second;
      context.env.out << (i ? ",\n  \"" : "\n  \"") << keys[i] << "\": "
                      << (folder.empty() ? std::string("null") : JsonString(folder.string()));
    }
    context.env.out << "\n}\n";
    return kExitOk;
  }
  for (const auto& [name, folder] : folders) {
    context.env.out << name << ": "
                    << (folder->empty() ? std::string("(none: set HOME)") : folder->string())
                    << "\n";
  }
  return kExitOk;
}

int RunAutostart(Context& context, const std::vector<std::string>& args) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off" && args[0] != "status")) {
    return Fail(context, kExitBadInput, "autostart: expects on, off or status");
  }
  const fs::path& entry = context.env.autostartEntry;
  if (args[0] == "status") {
    context.env.out << (IsAutostartOn(entry) ? "on" : "off") << "\n";
    return kExitOk;
  }
  AutostartResult result;
  if (args[0] == "off") {
    result = TurnAutostartOff(entry);
  } else {
    std::error_code error;
    if (!fs::is_regular_file(context.env.program, error)) {
      return Fail(context, kExitFileFailed,
                  "autostart: no program to start at " + context.env.program.string());
    }
    result = TurnAutostartOn(entry, context.env.program);
  }
  if (!result.ok()) {
    return Fail(context, kExitFileFailed,
                "autostart: " + entry.string() + ": " + DescribeAutostartResult(result));
  }
  return kExitOk;
}

struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(Context&, const std::vector<std::string>&);
};

constexpr Subcommand kSubcommands[] = {
    {"list", "list [--json]", RunList},
    {"read", "read [-o FILE]", RunRead},
    {"show", "show FILE [--json]", RunShow},
    {"apply", "apply FILE | apply --profile NAME", RunApply},
    {"set", "set SETTING VALUE [SETTING VALUE ...]", RunSet},
    {"watch", "watch [--launch]", RunWatch},
    {"macros", "macros FILE [--json]", RunMacros},
    {"assign", "assign FILE KEY KIND [ARGS] [--macros LIBRARY]", RunAssign},
    {"profiles", "profiles [--json]", RunProfiles},
    {"profile-apps", "profile-apps NAME [add APP... | remove APP...]", RunProfileApps},
    {"follow-focus", "follow-focus on|off|status | follow-focus fallback [NAME|none]",
     RunFollowFocus},
    {"sdk-server", "sdk-server on|off|status [--port N]", RunSdkServer},
    {"folders", "folders [--json]", RunFolders},
    {"autostart", "autostart on|off|status", RunAutostart},
};

std::string Usage() {
  std::string text =
      "usage: tarselctl [--program-folder DIR] [--ack-timeout-ms N] [--wait SECONDS]\n"
      "                 [--log-reports FILE] COMMAND [ARGS]\n"
      "       tarselctl --help | --version\n"
      "Scripts the Tarsel Gaming Keyboard from a shell over the same files as the tarsel window.\n"
      "\n"
      "options:\n"
      "  --program-folder DIR  the folder of keymap.bin and Configure/ (default: the data folder,\n"
      "                        see folders)\n"
      "  --ack-timeout-ms N    how long to wait for each write's acknowledgement (10 to 60000)\n"
      "  --wait SECONDS        how long to wait for a keyboard another tarselctl holds (default\n"
      "                        10, 0 to 3600)\n"
      "  --log-reports FILE    write every report to and from the keyboard to FILE\n"
      "  --help                print this text\n"
      "  --version             print the version\n"
      "\n"
      "commands:\n";
  for (const Subcommand& command : kSubcommands) text += std::string("  ") + command.usage + "\n";
  text +=
      "--json: list, show, macros, profiles and folders print JSON instead of text; list prints\n"
      "  it also when there is no keyboard (exit 2) and when it is closed to this user (exit 6)\n";
  text +=
      "profiles: each profile's line lists its applications after tabs; an application is the\n"
      "  file name of its executable or an absolute path (kept in Configure/NAME.apps)\n"
      "follow-focus: whether the running window applies the profile of the focused application,\n"
      "  and the profile other applications get (FollowFocus and FocusFallbackProfile in\n"
      "  ~/.config/Brenmor.conf)\n"
      "sdk-server: whether the running window shares the lighting with RGB programs over the\n"
      "  OpenRGB SDK protocol on 127.0.0.1 and ::1 (SdkServer and SdkPort in\n"
      "  ~/.config/Brenmor.conf; default port 6742), and what its server does\n";
  text += "settings: " + SettingUsage() + "\n";
  text += AssignUsage();
  text +=
      "exit codes: 0 done, 1 bad input, 2 no keyboard, 3 write not confirmed, 4 keyboard stopped "
      "answering, 5 file not written, 6 keyboard present but not permitted to open, 7 keyboard in "
      "use (another process held it for longer than --wait)\n"
      "with the tarsel window running, read, apply, set, list and watch go through it: it owns\n"
      "  the keyboard, shows what they change and keeps it in keymap.bin; --ack-timeout-ms and\n"
      "  --log-reports are then the program's own\n"
      "language: the message of exit code 6 is in Chinese when the window's setting is\n"
      "  (Language=chinese in ~/.config/Brenmor.conf); everything else is in English\n";
  return text;
}

}  // namespace

int RunTarselctl(const std::vector<std::string>& args, ToolEnvironment& environment) {
  Context context(environment);
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const std::string& option = args[i];
    if (option == "-h" || option == "--help") {
      environment.out << Usage();
      return kExitOk;
    }
    if (option == "--version") {
      environment.out << "tarselctl " << kTarselVersion << "\n";
      return kExitOk;
    }
    if (i + 1 >= args.size()) return Fail(context, kExitBadInput, option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--program-folder") {
      environment.programFolder = value;
      environment.perUserDataFolder = false;  // a folder given is used as it is, never made
    } else if (option == "--ack-timeout-ms") {
      int ms = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
      if (error != std::errc() || end != value.data() + value.size() || ms < 10 || ms > 60000) {
        return Fail(context, kExitBadInput, "--ack-timeout-ms: expects 10 to 60000");
      }
      context.ackTimeout = std::chrono::milliseconds(ms);
    } else if (option == "--wait") {
      int seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (error != std::errc() || end != value.data() + value.size() || seconds < 0 ||
          seconds > 3600) {
        return Fail(context, kExitBadInput, "--wait: expects 0 to 3600 seconds");
      }
      context.lockWait = std::chrono::seconds(seconds);
    } else if (option == "--log-reports") {
      // Opened before the keyboard is touched: a log asked for and not written would leave a
      // bug report without its bytes.
      context.reportLog = std::make_unique<LinkReportLog>("tarselctl", environment.err);
      if (!context.reportLog->Open(value)) return kExitFileFailed;
    } else {
      return Fail(context, kExitBadInput, "unknown option '" + option + "'");
    }
  }
  if (i == args.size()) return Fail(context, kExitBadInput, "no command given (see --help)");
  const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                      args.end());
  for (const Subcommand& command : kSubcommands) {
    if (args[i] == command.name) return command.run(context, rest);
  }
  return Fail(context, kExitBadInput, "unknown command '" + args[i] + "' (see --help)");
}

}  // namespace tarsel
