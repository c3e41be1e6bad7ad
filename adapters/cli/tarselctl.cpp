#include "tarselctl.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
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
#include "cli/setting_change.h"
#include "cli/show_command.h"
#include "config/atomic_file.h"
#include "config/autostart_entry.h"
#include "config/configuration.h"
#include "config/configuration_ranges.h"
#include "config/key_labels.h"
#include "config/keymap_file.h"
#include "config/program_folder.h"
#include "config/utf_text.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/keyboard_access_text.h"
#include "device/link_report_log.h"
#include "device/opened_keyboard.h"
#include "keyassign/host_action.h"
#include "platform/messages.h"
#include "platform/system_clock.h"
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
  switch (result.status) {
    case WriteStatus::NothingToSend:
      context.env.err << "tarselctl: the keyboard already holds this configuration\n";
      return kExitOk;
    case WriteStatus::Confirmed:
      return kExitOk;
    case WriteStatus::NoKeyboard:
      return Fail(context, kExitNoKeyboard, "no keyboard found");
    case WriteStatus::NotConfirmed:
      break;
  }
  std::string regions;
  for (const Region& region : result.unconfirmed) {
    regions += (regions.empty() ? "" : ", ") + RegionName(region);
  }
  return Fail(context, kExitNotConfirmed, "the keyboard did not confirm: " + regions);
}

// Reads the keyboard, takes the saved copy, lets edit change the live block, writes the changes.
// Once the keyboard holds the result, afterStored (when given) finishes the command.
template <typename Edit>
int ReadChangeWrite(Context& context, Configuration& config, Edit edit,
                    const std::function<int()>& afterStored = {}) {
  DiscardingSink sink;
  ToolKeyboard keyboard(context);
  keyboard->Bind(sink, config);
  if (!keyboard->OpenCommandInterface() || !keyboard->OpenAndStartListener()) {
    return Fail(context, kExitNoKeyboard, "no keyboard found");
  }
  if (!keyboard->ReadConfiguration(config).ok()) {
    return Fail(context, kExitDeviceFailed, "the keyboard stopped answering during the read");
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
  if (listed.commandInterface && keyboard->OpenCommandInterface()) {
    listed.access = ListedKeyboard::Access::Open;
    std::array<uint8_t, 4> version{};
    // A keyboard that does not tell its version is listed without one.
    if (keyboard->ReadVersion(version).ok()) listed.firmware = version;
  } else if (listed.commandInterface) {
    // Present but closed to this user is no missing keyboard: say so, and how to open it.
    const HidOpenProblem problem = keyboard.Transport().DiagnoseOpen(*listed.commandInterface);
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
  if (!keyboard->OpenCommandInterface()) return Fail(context, kExitNoKeyboard, "no keyboard found");
  if (!keyboard->ReadConfiguration(*config).ok()) {
    return Fail(context, kExitDeviceFailed, "the keyboard stopped answering during the read");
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
                            : LoadKeymapExactly(args[0], *fromFile)) {
    return Fail(context, kExitBadInput, *problem);
  }
  // A file of the right size may still be no configuration; its values never reach the keyboard.
  if (!byName) {
    std::optional<FieldOutOfRange> field = FindFieldOutOfRange(fromFile->block);
    if (!field) field = FindFieldOutOfRange(fromFile->store);
    if (field) {
      return Fail(context, kExitBadInput,
                  args[0] + ": not a configuration: " + DescribeFieldOutOfRange(*field));
    }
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
  return ReadChangeWrite(
      context, *config, [&](DeviceStateBlock& block) { block = fromFile->block; },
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
  return ReadChangeWrite(context, *config, [&](DeviceStateBlock& block) {
    for (const SettingChange& change : changes) ApplySettingChange(change, block);
  });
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
  if (context.env.onWatchStarted) context.env.onWatchStarted([&] { loop.Quit(); });
  auto config = std::make_unique<Configuration>();
  if (launch) LoadProgramKeymap(context, *config);
  std::ostream& out = context.env.out;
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
  return Report(context,
                RunSdkServerCommand(args, context.env.settingsFile, statusFile, context.env.out));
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
      "usage: tarselctl [--program-folder DIR] [--ack-timeout-ms N] [--log-reports FILE] COMMAND "
      "[ARGS]\n"
      "       tarselctl --help | --version\n"
      "Scripts the Tarsel Gaming Keyboard from a shell over the same files as the tarsel window.\n"
      "\n"
      "options:\n"
      "  --program-folder DIR  the folder of keymap.bin and Configure/ (default: the data folder,\n"
      "                        see folders)\n"
      "  --ack-timeout-ms N    how long to wait for each write's acknowledgement (10 to 60000)\n"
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
      "answering, 5 file not written, 6 keyboard present but not permitted to open\n"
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
