// What tarselctl's listing commands print, in-process: `show` on both sizes of profile and on an
// empty one, and the JSON of `show`, `macros`, `profiles` and `folders` read back by a strict
// parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tarselctl.h"
#include "support/file_bytes.h"
#include "support/json_reader.h"
#include "support/temp_folder.h"
#include "tarsel_version.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using testing::GoldenBytes;
using testing::JsonValue;
using testing::ParseJson;

// What one in-process run of the tool left behind. exitCode stays -1 until Run stores the code the
// tool returned.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// True when part occurs anywhere in text. An empty part always matches, since find of an empty
// string returns 0.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets its own temporary folder. The program, resources and autostart paths sit under it
// and are read afresh on every Run, so a test can change them between commands.
class TarselctlListingTest : public ::testing::Test {
 protected:
  // Calls RunTarselctl in this process, with the fixture's current folders and two string streams
  // standing for standard output and error. It then copies out what each stream received.
  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolEnvironment environment{programFolder_, {}, {}, out, err, {}, resources_, autostart_, {}};
    Outcome outcome;
    outcome.exitCode = RunTarselctl(args, environment);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
  }

  // The command's JSON, which must parse; a test of its fields follows.
  JsonValue Json(const std::vector<std::string>& args, int exitCode = 0) {
    // These checks are non-fatal, so a wrong exit code or unparsable output is reported alongside
    // the field checks that follow. The error stream and the raw output go into the failure
    // message.
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exitCode, exitCode) << outcome.err;
    const auto parsed = ParseJson(outcome.out);
    EXPECT_TRUE(parsed.ok()) << parsed.error << "\n" << outcome.out;
    return parsed.value;
  }

  // Files go straight under the temporary folder by name, so writing the same name again replaces
  // the earlier bytes.
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = folder_.path() / name;
    testing::WriteAll(file, bytes);
    return file;
  }

  testing::TempFolder folder_;
  // Members are initialised in declaration order, so folder_ already exists when these paths are
  // built from it.
  fs::path programFolder_ = folder_.path() / "program";
  fs::path resources_ = folder_.path() / "share";
  fs::path autostart_ = folder_.path() / "autostart" / "tarsel.desktop";
};

// Both sizes the program writes are decoded; the configuration alone says it has no assignments
// rather than showing none, and an all-zero configuration is called empty instead of decoded.
TEST_F(TarselctlListingTest, ShowDecodesWholeAndBlockOnlyProfilesAndNamesAnEmptyOne) {
  const std::vector<uint8_t> whole = GoldenBytes("keymap.bin");
  ASSERT_EQ(whole.size(), 206920u);
  // The first 10060 bytes alone make the profile without key assignments. The remaining 196860 of
  // the 206920 bytes are what it lacks.
  const std::vector<uint8_t> blockOnly(whole.begin(), whole.begin() + 10060);
  std::vector<uint8_t> zeroBlockWithStore = whole;
  // Only the first 10060 bytes are zeroed and the rest stays as in the golden file. The case still
  // expects "empty profile", so an all-zero configuration counts as empty whatever follows it.
  std::fill(zeroBlockWithStore.begin(), zeroBlockWithStore.begin() + 10060, 0);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> textParts;
  } cases[] = {
      {"whole.bin",
       whole,
       {"lighting: effect 3", "brightness 40", "game mode: on", "Esc: [0A 00 1B 00] host action",
        "Startup \"/home/user/游戏.sh\""}},
      {"block.bin",
       blockOnly,
       {"lighting: effect 3", "brightness 40", "game mode: on", "Esc: [0A 00 1B 00] host action",
        "actions:\n  (none in this file: it holds the configuration without the key "
        "assignments; loading it keeps the program's own)\n"}},
      {"new.bin", std::vector<uint8_t>(10060, 0), {"empty profile"}},
      {"zero-block.bin", zeroBlockWithStore, {"empty profile"}},
  };
  // Each case is written, shown as text, then shown as JSON. The text and the JSON must agree on
  // whether the profile is empty and on the decoded fields.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write(c.name, c.bytes).string();
    const Outcome text = Run({"show", file});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    for (const std::string& part : c.textParts) EXPECT_TRUE(Has(text.out, part)) << text.out;

    const JsonValue json = Json({"show", file, "--json"});
    // Emptiness is taken from the case name, so renaming either empty case changes what is
    // expected.
    const bool empty = c.name == "new.bin" || c.name == "zero-block.bin";
    ASSERT_TRUE(json.Has("empty")) << text.out;
    EXPECT_EQ(json["empty"].Bool(), empty);
    if (empty) {
      EXPECT_FALSE(Has(text.out, "lighting")) << text.out;
      EXPECT_FALSE(json.Has("lighting"));
      continue;
    }
    EXPECT_EQ(json["lighting"]["brightness"].Number(), 40);
    EXPECT_EQ(json["keys"][0]["label"].Text(), "Esc");
    // The file without assignments gives null actions rather than an empty list, matching the
    // text's "none in this file".
    if (c.name == "block.bin") {
      EXPECT_TRUE(json["actions"].IsNull());
    } else {
      EXPECT_EQ(json["actions"][0]["path"].Text(), "/home/user/游戏.sh");
    }
  }
}

TEST_F(TarselctlListingTest, ShowRefusesOtherSizesNamingTheTwoItTakes) {
  // Zero, plus one byte either side of each accepted size. Each is refused with kExitBadInput,
  // nothing on standard output, and a message naming both accepted sizes. One file name is reused,
  // so each size overwrites the last.
  for (std::size_t size : {0u, 10059u, 10061u, 206919u, 206921u}) {
    SCOPED_TRACE(size);
    const std::string file = Write("odd.bin", std::vector<uint8_t>(size, 1)).string();
    const Outcome outcome = Run({"show", file, "--json"});
    EXPECT_EQ(outcome.exitCode, kExitBadInput);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "tarselctl: " + file + ": wrong size, " + std::to_string(size) +
                               " bytes (a keymap file or profile has 206920, a profile without "
                               "key assignments 10060)\n");
  }
}

TEST_F(TarselctlListingTest, ProfilesAndFoldersAsJsonCarryAnyNameOrPathIntact) {
  const fs::path configure = programFolder_ / "Configure";
  // Before the Configure folder exists, profiles lists zero profiles rather than failing.
  EXPECT_EQ(Json({"profiles", "--json"})["profiles"].Items().size(), 0u);
  fs::create_directories(configure);
  // A quote, a backslash and non-ASCII text in the names test that JSON escaping brings each one
  // back intact.
  for (const char* name : {"work \"2\".bin", "Game\\x.bin", "游戏.bin"}) {
    testing::WriteAll(configure / name, std::vector<uint8_t>(10060, 1));
  }
  // The .apps file beside 游戏.bin lists its applications one per line. The second line holds a
  // quote and a backslash.
  std::ofstream(configure / "游戏.apps") << "hl2_linux\n/opt/a \"b\"\\c\n";
  const JsonValue profiles = Json({"profiles", "--json"});
  // Expected in ascending byte order of the names: G, then w, then the UTF-8 lead byte 0xE6. The
  // loop compares by position, so any other order fails. Profiles without an .apps file get an
  // empty list.
  const struct {
    std::string name;
    std::string file;
    std::vector<std::string> apps;
  } expected[] = {{"Game\\x", "Game\\x.bin", {}},
                  {"work \"2\"", "work \"2\".bin", {}},
                  {"游戏", "游戏.bin", {"hl2_linux", "/opt/a \"b\"\\c"}}};
  ASSERT_EQ(profiles["profiles"].Items().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(profiles["profiles"][i]["name"].Text(), expected[i].name);
    // The file field is the full path under Configure, not the bare name.
    EXPECT_EQ(profiles["profiles"][i]["file"].Text(), (configure / expected[i].file).string());
    const JsonValue& apps = profiles["profiles"][i]["applications"];
    ASSERT_EQ(apps.Items().size(), expected[i].apps.size());
    for (std::size_t a = 0; a < expected[i].apps.size(); ++a) {
      EXPECT_EQ(apps[a].Text(), expected[i].apps[a]);
    }
  }

  // Folders from the environment may hold anything a file name can: a newline, a quote, bytes
  // that are not UTF-8 (which JSON cannot carry; they become U+FFFD).
  programFolder_ = folder_.path() / "da\"ta\n\xff";
  // An empty autostart path must appear as a null autostartEntry.
  autostart_.clear();
  const JsonValue folders = Json({"folders", "--json"});
  EXPECT_EQ(folders["data"].Text(), (folder_.path() / "da\"ta\n\xef\xbf\xbd").string());
  EXPECT_EQ(folders["resources"].Text(), resources_.string());
  EXPECT_TRUE(folders["autostartEntry"].IsNull());
}

TEST_F(TarselctlListingTest, MacrosAsJsonParsesWithItsNamesAndEvents) {
  // The golden macro file is copied into the temporary folder first. The checks cover both macros,
  // including the second one's non-ASCII name.
  const std::string file = Write("MacroDefine.bin", GoldenBytes("MacroDefine.bin")).string();
  const JsonValue macros = Json({"macros", file, "--json"});
  ASSERT_EQ(macros["macros"].Items().size(), 2u);
  EXPECT_EQ(macros["macros"][0]["name"].Text(), "Macro_001");
  EXPECT_EQ(macros["macros"][0]["loopCount"].Number(), 300);
  EXPECT_EQ(macros["macros"][1]["name"].Text(), "宏A");
  EXPECT_EQ(macros["macros"][1]["events"][0]["key"].Text(), "LCtrl");
}

TEST_F(TarselctlListingTest, ListingCommandsRefuseWordsBesideJson) {
  // A near miss of --json must be refused, not ignored, by each listing command that takes no
  // file.
  for (const char* command : {"list", "profiles", "folders"}) {
    const Outcome outcome = Run({command, "--jsn"});
    EXPECT_EQ(outcome.exitCode, kExitBadInput);
    EXPECT_EQ(outcome.err,
              std::string("tarselctl: ") + command + ": unexpected argument '--jsn'\n");
  }
}

TEST_F(TarselctlListingTest, HelpNamesJsonOnEveryListingCommandAndVersionPrintsTheVersion) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Each usage line is matched with its two-space indent and trailing newline.
  for (const char* usage :
       {"  list [--json]\n", "  show FILE [--json]\n", "  macros FILE [--json]\n",
        "  profiles [--json]\n", "  folders [--json]\n", "  --version "}) {
    EXPECT_TRUE(Has(help.out, usage)) << usage;
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Exactly the tool name, the built-in version constant and one newline.
  EXPECT_EQ(version.out, std::string("tarselctl ") + kTarselVersion + "\n");
}

}  // namespace
}  // namespace tarsel
