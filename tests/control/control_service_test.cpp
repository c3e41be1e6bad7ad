// The program's side of a tarselctl request: carried out on the keyboard it owns, answered with
// the codes and messages tarselctl gives when it opens the keyboard itself.
#include "control/control_service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/keymap_file.h"
#include "control/command_result.h"
#include "support/scripted_keyboard_owner.h"

namespace tarsel {
namespace {

using testing::ScriptedKeyboardOwner;
using testing::Written;

// code starts at -1 and stays there when no result line arrives; Decode also fails the test in
// that case.
struct Reply {
  std::vector<ControlReplyLine> data;  // every line before the result
  int code = -1;
  std::string message;
};

// The reply as tarselctl reads it; a line it would not understand fails the test.
Reply Decode(const std::string& lines) {
  // Each line is read in order. Data lines are kept, the result line ends the reply, and any line
  // after it fails the test. An unparsable line is reported and skipped so that the rest is still
  // checked.
  Reply reply;
  std::istringstream text(lines);
  bool ended = false;
  for (std::string line; std::getline(text, line);) {
    EXPECT_FALSE(ended) << "a line after the result: " << line;
    const auto parsed = ParseReplyLine(line);
    EXPECT_TRUE(parsed) << line;
    if (!parsed) continue;
    if (parsed->tag == "result") {
      reply.code = parsed->code;
      reply.message = parsed->text;
      ended = true;
    } else {
      reply.data.push_back(*parsed);
    }
  }
  EXPECT_TRUE(ended) << "no result line in: " << lines;
  return reply;
}

// service holds a reference to *owner, so owner must be declared, and therefore built, before
// service.
class ControlServiceTest : public ::testing::Test {
 protected:
  Reply Serve(const ControlRequest& request) { return Decode(service.Serve(request)); }
  static ControlRequest Set(std::vector<std::string> args) {
    return {ControlKind::Set, std::move(args), {}};
  }
  static ControlRequest Apply(std::vector<uint8_t> payload) {
    return {ControlKind::Apply, {}, std::move(payload)};
  }
  std::vector<uint8_t> HeldFile() const {
    // The owner's held configuration serialized as a keymap file. It is a valid apply payload that
    // tests can corrupt byte by byte.
    return SerializeKeymap(owner->held->block, owner->held->store);
  }

  std::unique_ptr<ScriptedKeyboardOwner> owner = std::make_unique<ScriptedKeyboardOwner>();
  ControlService service{*owner};
};

TEST_F(ControlServiceTest, SetChangesWhatTheKeyboardHoldsAndSaysNothingOnSuccess) {
  const Reply reply = Serve(Set({"brightness", "10", "effect", "wave"}));
  EXPECT_EQ(reply.code, kExitOk);
  EXPECT_EQ(reply.message, "");
  EXPECT_TRUE(reply.data.empty());
  // written is what the owner was asked to send to the keyboard. Colour choice 8 follows from the
  // effect rule alone, since the set request gave no colour.
  ASSERT_TRUE(owner->written);
  EXPECT_EQ(owner->written->brightness, 10);
  EXPECT_EQ(owner->written->effect, 3);
  EXPECT_EQ(owner->written->colorChoice, 8);  // the lighting panel's rule for Wave
  EXPECT_EQ(owner->assignments, nullptr) << "set leaves the key assignments alone";
}

TEST_F(ControlServiceTest, BadInputIsRefusedBeforeTheKeyboardIsTouched) {
  // The serialized file begins with the DeviceStateBlock, so offsetof inside the block locates the
  // effect byte in the file. Record 0's ActionRecord follows directly, so its kind sits at
  // sizeof(DeviceStateBlock) plus offsetof(ActionRecord, kind).
  std::vector<uint8_t> outOfRange = HeldFile();
  outOfRange[offsetof(DeviceStateBlock, effect)] = 169;
  std::vector<uint8_t> badKind = HeldFile();
  badKind[sizeof(DeviceStateBlock) + offsetof(ActionRecord, kind)] = 9;
  struct Case {
    std::string name;
    ControlRequest request;
    std::string message;
  } const cases[] = {
      {"set without settings", Set({}), "set: no setting given"},
      {"set out of range", Set({"brightness", "51"}),
       "set: bad value '51' for brightness (0 to 50)"},
      {"set unknown", Set({"volume", "3"}), "set: unknown setting 'volume'"},
      {"set without a value", Set({"brightness", "10", "speed"}), "set: speed needs a value"},
      {"apply of nothing", Apply({}), "apply: not a whole configuration"},
      {"apply of a block alone", Apply(std::vector<uint8_t>(sizeof(DeviceStateBlock))),
       "apply: not a whole configuration"},
      {"apply one byte long", Apply(std::vector<uint8_t>(sizeof(KeymapFile) + 1)),
       "apply: not a whole configuration"},
      {"apply with an effect out of range", Apply(outOfRange),
       "apply: not a configuration: effect is 169, outside"},
      {"apply with an unknown action", Apply(badKind),
       "apply: not a configuration: kind of action record 0 is 9"},
  };
  // rfind(message, 0) == 0 means the reply begins with the expected text, so detail after it is
  // allowed. changes staying 0 after every case shows that no refused request reached the
  // keyboard.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = Serve(c.request);
    EXPECT_EQ(reply.code, kExitBadInput);
    EXPECT_EQ(reply.message.rfind(c.message, 0), 0u) << reply.message;
  }
  EXPECT_EQ(owner->changes, 0);
}

TEST_F(ControlServiceTest, ApplyWritesTheFilesBlockAndTakesItsAssignments) {
  // The file starts as a copy of what the keyboard holds, with three edits. Record 3's key code is
  // zeroed in the file, yet the assignments handed over carry the held store's code, so key codes
  // are taken from the program and not from the file.
  auto file = std::make_unique<Configuration>(*owner->held);
  file->block.brightness = 20;
  file->store.records[200].kind = KindOpenFile;
  file->store.records[200].keyCode = 0x70;
  file->store.records[3].keyCode = 0;  // the program stamps the key codes again
  const Reply reply = Serve(Apply(SerializeKeymap(file->block, file->store)));
  EXPECT_EQ(reply.code, kExitOk) << reply.message;
  ASSERT_TRUE(owner->written);
  EXPECT_EQ(owner->written->brightness, 20);
  ASSERT_NE(owner->assignments, nullptr);
  EXPECT_EQ(owner->assignments->records[200].kind, KindOpenFile);
  EXPECT_EQ(owner->assignments->records[200].keyCode, 0x70);
  EXPECT_EQ(owner->assignments->records[3].keyCode, owner->held->store.records[3].keyCode);
}

TEST_F(ControlServiceTest, AWritesOutcomeHasTarselctlsCodeAndWords) {
  // The palette region is confirmed; key enable and lighting are not. The expected message names
  // only the unconfirmed regions, in the order the result lists them.
  WriteResult notConfirmed = Written(WriteStatus::NotConfirmed);
  notConfirmed.confirmed = {{RegionKind::Palette}};
  notConfirmed.unconfirmed = {{RegionKind::KeyEnable}, {RegionKind::Lighting}};
  struct Case {
    std::string name;
    bool ready;
    WriteResult result;
    std::string keymapProblem;
    int code;
    std::string message;
  } const cases[] = {
      {"confirmed", true, Written(WriteStatus::Confirmed), "", kExitOk, ""},
      {"nothing to send", true, Written(WriteStatus::NothingToSend), "", kExitOk,
       "the keyboard already holds this configuration"},
      {"no keyboard", false, Written(WriteStatus::Confirmed), "", kExitNoKeyboard,
       "no keyboard found"},
      {"not confirmed", true, notConfirmed, "", kExitNotConfirmed,
       "the keyboard did not confirm: key enable, lighting"},
      {"keymap.bin refused", true, Written(WriteStatus::Confirmed),
       "/data/keymap.bin (no space left)", kExitFileFailed,
       "the keyboard holds the new configuration, but the file system refused /data/keymap.bin "
       "(no space left); the keys' host actions stay as they were"},
      // What was not written is not blamed on the file.
      {"not confirmed, keymap.bin untouched", true, notConfirmed, "/data/keymap.bin (stale)",
       kExitNotConfirmed, "the keyboard did not confirm: key enable, lighting"},
  };
  // Each outcome is scripted on the owner, and then both a set request and an apply request are
  // served. Both must map the outcome to the same code and message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner->ready = c.ready;
    owner->writeResult = c.result;
    owner->keymapProblem = c.keymapProblem;
    for (const ControlRequest& request :
         {Set({"brightness", "10"}),
          Apply(SerializeKeymap(owner->held->block, owner->held->store))}) {
      const Reply reply = Serve(request);
      EXPECT_EQ(reply.code, c.code);
      EXPECT_EQ(reply.message, c.message);
    }
  }
}

TEST_F(ControlServiceTest, ReadsAnswerTheBlockAndVersionOrWhyNot) {
  // The block line carries the held DeviceStateBlock as hex, and memcmp checks it byte for byte
  // against the owner's copy.
  owner->held->block.brightness = 33;
  const Reply whole = Serve({ControlKind::Read, {}, {}});
  EXPECT_EQ(whole.code, kExitOk);
  ASSERT_EQ(whole.data.size(), 2u);
  EXPECT_EQ(whole.data[0].tag, "firmware");
  EXPECT_EQ(whole.data[0].text, "01070000");
  EXPECT_EQ(whole.data[1].tag, "block");
  const auto block = HexDecode(whole.data[1].text);
  ASSERT_TRUE(block);
  ASSERT_EQ(block->size(), sizeof(DeviceStateBlock));
  EXPECT_EQ(std::memcmp(block->data(), &owner->held->block, sizeof(DeviceStateBlock)), 0);

  const Reply version = Serve({ControlKind::Version, {}, {}});
  EXPECT_EQ(version.code, kExitOk);
  ASSERT_EQ(version.data.size(), 1u);
  EXPECT_EQ(version.data[0].text, "01070000");

  // For both kinds, a failing read yields an error and no data lines, and a missing keyboard is
  // reported before any read. Ready and readFails are restored at the end of each pass so the next
  // kind starts from a working keyboard.
  for (const ControlKind kind : {ControlKind::Read, ControlKind::Version}) {
    owner->readFails = true;
    Reply reply = Serve({kind, {}, {}});
    EXPECT_EQ(reply.code, kExitDeviceFailed);
    EXPECT_EQ(reply.message, "the keyboard stopped answering during the read");
    EXPECT_TRUE(reply.data.empty());
    owner->ready = false;
    reply = Serve({kind, {}, {}});
    EXPECT_EQ(reply.code, kExitNoKeyboard);
    EXPECT_EQ(reply.message, "no keyboard found");
    owner->ready = true;
    owner->readFails = false;
  }
  // Neither reads nor their failures may change what the keyboard holds.
  EXPECT_EQ(owner->changes, 0);
}

}  // namespace
}  // namespace tarsel
