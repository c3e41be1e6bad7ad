/*
 * Turns the words of an assign command into one key's new assignment and writes it back into a
 * keymap file. ParseRequest takes out --macros and reads FILE, KEY and KIND, and ParseKind fills a
 * PendingAssignment from the words after the kind. RunAssignCommand then loads FILE at its exact
 * size, and loads and resolves the macro library only for a macro assignment. It compiles either
 * the assignment or an enable/disable change, applies it to the configuration held in memory, and
 * replaces the file atomically. Each parsing problem becomes a Refusal holding an exit code and a
 * one-line message, and is returned before anything is written; on success one line describing the
 * key goes to out.
 */
#include "assign_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <variant>

#include "cli/file_input.h"
#include "cli/key_names.h"
#include "cli/keymap_report.h"
#include "cli/report_text.h"
#include "config/atomic_file.h"
#include "config/key_table.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "keyassign/assignment_compiler.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// Compile replaces the key's function. Enable and Disable are set by ParseKind from the enable and
// disable kinds, and RunAssignCommand sends them to CompileKeyEnable instead of CompileAssignment.
enum class AssignAction { Compile, Enable, Disable };

// Everything read from the command line. key is a KeyTable row from ParseKeyIndex, and pending is
// filled by ParseKind. macroWord stays unresolved until RunAssignCommand has loaded the library.
struct AssignRequest {
  fs::path file;
  std::size_t key = 0;
  AssignAction action = AssignAction::Compile;
  PendingAssignment pending;
  std::optional<fs::path> macroFile;  // --macros
  std::string macroWord;              // index or name, resolved against the library
};

// A reason to stop, passed back up to RunAssignCommand, which copies it into the CommandResult.
// Every refusal in this file keeps the default bad-input exit code.
struct Refusal {
  int exitCode = kExitBadInput;
  std::string message;
};

// Shown in the unknown-kind message, so it has to name the same kinds that ParseKind and HostKind
// accept.
constexpr const char* kKindNames =
    "single, combine, macro, basic, play-sound, startup, open-file, open-folder, default, "
    "disable, enable";

// True for exactly four usage values. ParseKind treats these as media keys and refuses them inside
// a combination.
bool IsConsumerUsage(uint8_t usage) {
  return usage == 0x83 || usage == 0xCD || usage == 0xE9 || usage == 0xEA;
}

// A key as a key press would capture it: one the keyboard can send as a key.
std::variant<uint8_t, Refusal> CapturedKey(const std::string& word, const KeyLabels& labels) {
  // A hex code or a label is accepted here; a label shared by several codes comes back as an error
  // from ParseKeyCode.
  auto parsed = ParseKeyCode(word, labels);
  if (auto* error = std::get_if<KeyNameError>(&parsed)) {
    return Refusal{kExitBadInput, "assign: " + error->message};
  }
  const uint8_t code = std::get<uint8_t>(parsed);
  // Codes from 0xF0 up are refused before any usage lookup.
  if (code >= 0xF0)
    return Refusal{kExitBadInput, "assign: '" + word + "' is not a key of a keyboard"};
  // A usage of zero means the labels know no usage for the code, so a key press could never
  // capture it.
  if (labels.UsageOf(code) == 0) {
    return Refusal{kExitBadInput,
                   "assign: '" + word + "' has no key usage; the keyboard cannot send it"};
  }
  return code;
}

// Compares word with each basic function's English name, ignoring case, and returns the name as
// the table spells it; the first match in table order wins.
std::optional<std::u16string> BasicFunctionName(const std::string& word) {
  for (const BasicFunction& function : BasicFunctions()) {
    const std::string name(function.english.begin(), function.english.end());
    if (name.size() == word.size() &&
        std::equal(name.begin(), name.end(), word.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return std::u16string(function.english);
    }
  }
  return std::nullopt;
}

// Comma-separated English names in table order, used both in the basic refusal and in the usage
// text.
std::string BasicFunctionList() {
  std::string names;
  for (const BasicFunction& function : BasicFunctions()) {
    names +=
        (names.empty() ? "" : ", ") + std::string(function.english.begin(), function.english.end());
  }
  return names;
}

// Maps the four host-action kind words to their record kinds. Any other word gives nullopt, and
// ParseKind then goes on to try default, disable and enable.
std::optional<uint8_t> HostKind(const std::string& word) {
  if (word == "play-sound") return KindPlaySound;
  if (word == "startup") return KindStartup;
  if (word == "open-file") return KindOpenFile;
  if (word == "open-folder") return KindOpenFolder;
  return std::nullopt;
}

// The kind's words after KIND, into the pending assignment.
std::optional<Refusal> ParseKind(const std::string& kind, const std::vector<std::string>& words,
                                 const KeyLabels& labels, AssignRequest& request) {
  PendingAssignment& pending = request.pending;
  // Refuses unless exactly count words follow the kind. what completes the message, for example
  // "assign: macro takes a macro's index or name".
  auto expect = [&](std::size_t count, const char* what) -> std::optional<Refusal> {
    if (words.size() == count) return std::nullopt;
    return Refusal{kExitBadInput, "assign: " + kind + " takes " + what};
  };
  if (kind == "single" || kind == "combine") {
    const bool single = kind == "single";
    // single needs exactly one key and combine two or three. Four keys after combine are refused
    // here, before any of them is looked up.
    if (single ? words.size() != 1 : (words.size() < 2 || words.size() > 3)) {
      return Refusal{kExitBadInput,
                     "assign: " + kind + (single ? " takes one key" : " takes 2 or 3 keys")};
    }
    pending.kind = single ? KindSingle : KindCombine;
    // Keys are stored in pending.keys in word order, and i also limits the duplicate search to the
    // keys already stored.
    for (std::size_t i = 0; i < words.size(); ++i) {
      auto captured = CapturedKey(words[i], labels);
      if (auto* refusal = std::get_if<Refusal>(&captured)) return *refusal;
      const uint8_t code = std::get<uint8_t>(captured);
      // A media key is a consumer function, not a keyboard usage the combination could hold.
      if (!single && IsConsumerUsage(labels.UsageOf(code))) {
        return Refusal{kExitBadInput, "assign: '" + words[i] +
                                          "' is a media key and cannot be part of a combination"};
      }
      // The search covers only the first i slots. It catches an earlier word that resolved to the
      // same code, even when it was spelled differently, such as a label and its hex code.
      if (std::find(pending.keys.begin(), pending.keys.begin() + i, code) !=
          pending.keys.begin() + i) {
        return Refusal{kExitBadInput, "assign: '" + words[i] + "' is named twice"};
      }
      pending.keys[i] = code;
    }
    pending.count = static_cast<uint32_t>(words.size());
    return std::nullopt;
  }
  if (kind == "macro") {
    if (auto refusal = expect(1, "a macro's index or name")) return refusal;
    pending.kind = KindMacro;
    // The word is kept as typed. It can only be resolved once RunAssignCommand has loaded the
    // library, whose location depends on FILE and --macros.
    request.macroWord = words[0];
    return std::nullopt;
  }
  if (kind == "basic") {
    if (auto refusal = expect(1, "a function name")) return refusal;
    const std::optional<std::u16string> name = BasicFunctionName(words[0]);
    if (!name) {
      return Refusal{kExitBadInput, "assign: no basic function is named '" + words[0] + "' (" +
                                        BasicFunctionList() + ")"};
    }
    pending.kind = KindBasic;
    pending.functionLabel = *name;
    return std::nullopt;
  }
  if (const std::optional<uint8_t> host = HostKind(kind)) {
    if (auto refusal = expect(1, "a path")) return refusal;
    if (words[0].empty()) return Refusal{kExitBadInput, "assign: " + kind + ": empty path"};
    // Host actions are opened from the program's own folder later: keep the path whole.
    std::error_code error;
    // A relative path is joined to the current directory here, so the stored path does not depend
    // on where it is later opened from.
    const fs::path absolute = fs::absolute(words[0], error);
    if (error) return Refusal{kExitBadInput, "assign: " + kind + ": " + error.message()};
    const std::optional<std::u16string> path = Utf8ToUtf16(absolute.string());
    if (!path) return Refusal{kExitBadInput, "assign: " + kind + ": path is not valid UTF-8"};
    // One unit of kActionPathUnits is kept free, so the longest path accepted has kActionPathUnits
    // - 1 UTF-16 units.
    if (path->size() > kActionPathUnits - 1) {
      return Refusal{kExitBadInput, "assign: " + kind + ": path longer than " +
                                        std::to_string(kActionPathUnits - 1) +
                                        " UTF-16 code units"};
    }
    pending.kind = *host;
    pending.hostPath = *path;
    return std::nullopt;
  }
  if (kind == "default") {
    if (auto refusal = expect(0, "nothing more")) return refusal;
    pending.kind = KindDefault;
    pending.count = kDefaultButtonCount;  // the Default button: own function, key enabled
    return std::nullopt;
  }
  if (kind == "disable" || kind == "enable") {
    if (auto refusal = expect(0, "nothing more")) return refusal;
    // No PendingAssignment is compiled for these two kinds; RunAssignCommand hands them to
    // CompileKeyEnable.
    request.action = kind == "disable" ? AssignAction::Disable : AssignAction::Enable;
    pending.keyEnabled = kind == "enable" ? 1 : 0;
    return std::nullopt;
  }
  return Refusal{kExitBadInput, "assign: unknown kind '" + kind + "' (" + kKindNames + ")"};
}

// --macros may appear anywhere but only once. Every other argument is a positional word, so FILE,
// KEY and KIND are the first three non-option words.
std::variant<AssignRequest, Refusal> ParseRequest(const std::vector<std::string>& args,
                                                  const KeyLabels& labels) {
  std::vector<std::string> words;
  AssignRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--macros") {
      // Refused when --macros is the last argument or when it is given a second time.
      if (i + 1 >= args.size() || request.macroFile) {
        return Refusal{kExitBadInput, "assign: --macros takes one file"};
      }
      // ++i consumes the file name so it is not also collected as a word.
      request.macroFile = args[++i];
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() < 3) return Refusal{kExitBadInput, "assign: expects FILE KEY KIND ..."};
  request.file = words[0];
  // KEY is resolved to a KeyTable row here, before FILE is read.
  auto key = ParseKeyIndex(words[1], labels);
  if (auto* error = std::get_if<KeyNameError>(&key)) {
    return Refusal{kExitBadInput, "assign: " + error->message};
  }
  request.key = std::get<std::size_t>(key);
  // The words after KIND, possibly none; default, disable and enable require none.
  const std::vector<std::string> kindWords(words.begin() + 3, words.end());
  if (auto refusal = ParseKind(words[2], kindWords, labels, request)) return *refusal;
  return request;
}

// The library the macro kind needs: --macros, else MacroDefine.bin beside FILE. Never created.
std::optional<Refusal> LoadLibrary(const AssignRequest& request, MacroLibrary& library) {
  // Without --macros the library is looked for in FILE's folder, or in the current folder when
  // FILE has no folder part. For example, a bare "profile.bin" gives "./" followed by
  // kMacroFileName.
  const fs::path file =
      request.macroFile
          ? *request.macroFile
          : (request.file.has_parent_path() ? request.file.parent_path() : fs::path(".")) /
                kMacroFileName;
  if (auto problem = LoadMacroLibraryFile(file, library)) {
    // The hint to give --macros is added only when the default location failed.
    return Refusal{kExitBadInput, "assign: macro library " + *problem +
                                      (request.macroFile ? "" : " (give --macros FILE)")};
  }
  return std::nullopt;
}

// The macro's row in the assignment list, which must also be one of the keyboard's slots.
std::variant<int32_t, Refusal> ResolveMacro(const std::string& word, const MacroLibrary& library) {
  const std::vector<std::u16string> names = MacroNames(library);
  // Only the first kMacroSlotCount names can be assigned, however many the library holds. For
  // example, five names with more slots than that offer indexes 0 to 4.
  const std::size_t assignable = std::min(names.size(), kMacroSlotCount);
  std::size_t index = 0;
  // A word made up entirely of decimal digits is taken as an index, and anything else, such as
  // "3x", is looked up as a name. A macro whose name is only digits can therefore only be reached
  // by its index.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), index);
  if (error != std::errc() || end != word.data() + word.size()) {
    const std::optional<std::u16string> name = Utf8ToUtf16(word);
    // The name has to match exactly after conversion to UTF-16, and invalid UTF-8 matches nothing.
    // If two macros share a name, the first row is taken.
    const auto found = name ? std::find(names.begin(), names.end(), *name) : names.end();
    if (found == names.end())
      return Refusal{kExitBadInput, "assign: no macro is named '" + word + "'"};
    index = static_cast<std::size_t>(found - names.begin());
  }
  // This applies to names too: a named macro beyond the assignable count is refused.
  if (index >= assignable) {
    return Refusal{kExitBadInput,
                   "assign: macro " + word + " cannot be assigned; the library offers " +
                       (assignable == 0 ? std::string("no macros")
                                        : "macros 0 to " + std::to_string(assignable - 1))};
  }
  return static_cast<int32_t>(index);
}

}  // namespace

CommandResult RunAssignCommand(const std::vector<std::string>& args, std::ostream& out) {
  // The labels are built once and shared by parsing, compiling and the final description line.
  const KeyLabels labels = KeyLabels::BuildKeyLabels();
  auto parsed = ParseRequest(args, labels);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return {refusal->exitCode, refusal->message};
  AssignRequest& request = std::get<AssignRequest>(parsed);

  auto config = std::make_unique<Configuration>();
  // FILE must have exactly the keymap size, and only then are the block and the store filled from
  // it.
  if (auto problem = LoadKeymapExactly(request.file, *config)) return {kExitBadInput, *problem};
  // As after every load in the program: the host-action code comes from here.
  ResetKeyCodes(config->store);

  auto library = std::make_unique<MacroLibrary>();
  // Only a macro assignment loads the library. Otherwise it stays default-constructed but is still
  // passed to the compiler and to ApplyAssignment.
  if (request.pending.kind == KindMacro && request.action == AssignAction::Compile) {
    if (auto refusal = LoadLibrary(request, *library)) return {refusal->exitCode, refusal->message};
    auto index = ResolveMacro(request.macroWord, *library);
    if (auto* refusal = std::get_if<Refusal>(&index)) return {refusal->exitCode, refusal->message};
    request.pending.macroIndex = std::get<int32_t>(index);
  }

  std::optional<CompiledAssignment> compiled;
  if (request.action == AssignAction::Compile) {
    // As in the dialog, the disable option starts from the key's bit: a new function leaves a
    // disabled key disabled.
    request.pending.keyEnabled = KeyEnabled(config->block, request.key) ? 1 : 0;
    compiled = CompileAssignment(request.key, request.pending,
                                 {*config, *library, labels, Language::English});
  } else {
    // Enable and disable change only the key's bit and ignore the pending assignment.
    compiled = CompileKeyEnable(request.key, request.action == AssignAction::Enable, *config);
  }
  // An empty result is reported as an unknown key.
  if (!compiled) return {kExitBadInput, "no such key"};
  // The compiled result goes into the configuration held in memory, which is serialized below.
  ApplyAssignment(*compiled, *config, *library);

  // A link to a profile keeps being a link: the file it points to is replaced.
  std::error_code error;
  // canonical follows the link to its final target, while a plain file is written at its own path.
  // Either call may set error, which is checked once afterwards.
  const fs::path destination =
      fs::is_symlink(request.file, error) ? fs::canonical(request.file, error) : request.file;
  if (error) return {kExitFileFailed, request.file.string() + ": " + error.message()};
  // The whole block and store are serialized again, so settings this command did not change are
  // written back from what was loaded.
  const FileStatus status =
      ReplaceFileAtomically(destination, SerializeKeymap(config->block, config->store));
  if (!status.ok()) {
    return {kExitFileFailed, request.file.string() + ": " + DescribeFileStatus(status)};
  }
  // The printed line reads the key's entry back from the updated block, and adds " (disabled)"
  // when its enable bit is clear.
  const KeyTableEntry& key = KeyTable[request.key];
  out << KeyCodeName(labels, key.defaultKeyCode) << ": "
      << DescribeEntry(config->block.keyMap[MapEntryIndex(key.position)])
      << (KeyEnabled(config->block, request.key) ? "" : " (disabled)") << "\n";
  return {kExitOk, ""};
}

// The basic names here come from the same table that BasicFunctionName matches against, so the
// usage text cannot list a name that would be refused.
std::string AssignUsage() {
  return "assign kinds: single KEY | combine KEY KEY [KEY] | macro INDEX|NAME | basic NAME |\n"
         "  play-sound PATH | startup PATH | open-file PATH | open-folder PATH | default |\n"
         "  disable | enable\n"
         "  KEY: a label (Esc, A, F12, \"Volume UP\"), a key code (0x1B) or index:N (0-107)\n"
         "  macro: the library is MacroDefine.bin beside FILE, or --macros LIBRARY\n"
         "  basic: " +
         BasicFunctionList() + "\n";
}

}  // namespace tarsel
