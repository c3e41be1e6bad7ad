// Writes a starting corpus for every harness into the folder given: one well-formed input each
// (made by the program's own writers and by the simulator's firmware model), so that fuzzing
// starts from inputs that reach deep into each parser.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/key_labels.h"
#include "config/keymap_file.h"
#include "control/control_protocol.h"
#include "device/opened_keyboard.h"
#include "factory_settings.h"
#include "keyboard_model.h"
#include "lighting/sdk_lighting_map.h"
#include "macro/event_string.h"
#include "macro/macro_library.h"
#include "rgbsdk/packet.h"
#include "socket_protocol.h"
#include "support/sdk_requests.h"
#include "support/virtual_clock.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Creates the harness's subfolder if needed and writes the bytes to a file of the given name
// there; the stream is a temporary and closes at the end of the statement.
void Write(const fs::path& folder, const std::string& harness, const std::string& name,
           std::span<const uint8_t> bytes) {
  fs::create_directories(folder / harness);
  std::ofstream(folder / harness / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Stores each UTF-16 unit low byte first, so '/' (0x2F) becomes 0x2F, 0x00. It stops when the text
// ends or when a whole unit no longer fits, and bytes of the path array past the text are left as
// they were.
void SetPath(tarsel::ActionRecord& record, std::u16string_view path) {
  for (std::size_t i = 0; i < path.size() && 2 * i + 1 < record.path.size(); ++i) {
    record.path[2 * i] = static_cast<uint8_t>(path[i] & 0xFF);
    record.path[2 * i + 1] = static_cast<uint8_t>(path[i] >> 8);
  }
}

// Starts from factory settings and reset key codes, then gives records 5 and 6 an open-file action
// and a combine action with two data bytes, so the serialized keymap carries records of more than
// one kind.
Bytes Keymap() {
  auto config = std::make_unique<tarsel::Configuration>();
  config->block = tarsel::FactorySettings();
  tarsel::ResetKeyCodes(config->store);
  tarsel::ActionRecord& open = config->store.records[5];
  open.kind = tarsel::KindOpenFile;
  SetPath(open, u"/home/user/notes.txt");
  tarsel::ActionRecord& combine = config->store.records[6];
  combine.kind = tarsel::KindCombine;
  combine.data[0] = 0x11;
  combine.data[1] = 0x41;
  combine.dataLength = 2;
  return tarsel::SerializeKeymap(config->block, config->store);
}

// Each write starts at the position the previous one returned, so the four events follow one
// another: key 0x41 with delays 1 and 90, then key 0x10 with delays 900 and 20, each pair first
// with the flag false, then true.
tarsel::EventStrings Recorded(const tarsel::KeyLabels& labels) {
  tarsel::EventStrings strings;
  tarsel::EventWrite write = tarsel::WriteEventAt(strings, 0, labels, 0x41, false, 1);
  write = tarsel::WriteEventAt(strings, write.next, labels, 0x41, true, 90);
  write = tarsel::WriteEventAt(strings, write.next, labels, 0x10, false, 900);
  tarsel::WriteEventAt(strings, write.next, labels, 0x10, true, 20);
  return strings;
}

// The file is the raw in-memory layout of the whole library, sizeof(MacroLibrary) bytes, including
// every record left as constructed. Record 1 copies record 0 and differs only in its name.
Bytes MacroFile(const tarsel::KeyLabels& labels) {
  auto library = std::make_unique<tarsel::MacroLibrary>();
  tarsel::MacroRecord& record = library->records[0];
  record.SetName(u"Greeting");
  record.SetLoopCount(2);
  record.flags = 1;
  const tarsel::EventStrings strings = Recorded(labels);
  record.deviceEvents = strings.device;
  record.displayEvents = strings.display;
  library->records[1] = record;
  library->records[1].SetName(u"\u5b8f");
  const auto* begin = reinterpret_cast<const uint8_t*>(library.get());
  return Bytes(begin, begin + sizeof(tarsel::MacroLibrary));
}

// Laid out as the event-string harness reads it: the device array, the display array, then
// five-byte commands.
Bytes EventStrings(const tarsel::KeyLabels& labels) {
  const tarsel::EventStrings strings = Recorded(labels);
  Bytes bytes(strings.device.begin(), strings.device.end());
  bytes.insert(bytes.end(), strings.display.begin(), strings.display.end());
  // Insert a key before row 1, set a delay, delete row 0.
  const Bytes commands = {0, 1, 0x42, 0, 0, 3, 1, 0, 200, 0, 1, 0, 0, 0, 0};
  // Traced through the harness: 0,1,0x42,0,0 inserts key 0x42 at row 1 with flag 0; 3,1,0,200,0
  // edits row 1's delay to 200; 1,0,0,0,0 deletes row 0.
  bytes.insert(bytes.end(), commands.begin(), commands.end());
  return bytes;
}

// A keyboard interface with boot keyboard (no report ids).
const Bytes kBootKeyboard = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29,
                             0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
                             0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15,
                             0x00, 0x25, 0x65, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};
// Four numbered top-level collections, the fourth with input report id 4; one pushes globals.
const Bytes kFourCollections = {
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x01, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1,
    0x01, 0x85, 0x02, 0xA4, 0x15, 0x00, 0x26, 0xFF, 0x03, 0xB4, 0x19, 0x00, 0x2A, 0xFF, 0x03, 0x75,
    0x10, 0x95, 0x01, 0x81, 0x00, 0xC0, 0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x09,
    0x02, 0x75, 0x08, 0x95, 0x03, 0xB1, 0x02, 0xC0, 0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
    0x04, 0x09, 0x03, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02, 0xC0, 0xFE, 0x01, 0x00, 0x00};

// A transport over the firmware model that writes down, in the input-report harness's format,
// every reply and page the keyboard sends during an initial read.
class RecordingModel final : public tarsel::HidTransport {
 public:
  // Reports a single interface with the keyboard's vendor and product ids, matching the command
  // node the input-report harness enumerates first.
  std::vector<tarsel::HidInterfaceInfo> Enumerate() override {
    return {{"node#mi_03", tarsel::kKeyboardVendorId, tarsel::kKeyboardProductId}};
  }
  // Each device opened shares this object's firmware model and script.
  std::unique_ptr<tarsel::HidDevice> Open(const std::string&) override {
    return std::make_unique<Device>(*this);
  }
  // Byte 0 is the harness's numbering byte; its low bit is 0, so the harness frames the command
  // node as unnumbered.
  Bytes script{0};  // an unnumbered command node

 private:
  // Passes each host call to the owner's firmware model and records in the script what the
  // keyboard returns.
  class Device final : public tarsel::HidDevice {
   public:
    explicit Device(RecordingModel& owner) : owner_(owner) {}
    tarsel::HidStatus SendFeatureReport(std::span<const uint8_t> report) override {
      // A record of kind 3 is a pause in the harness, where its node holds back further pages
      // until the host sends its next feature report. Writing the pause before the model handles
      // the command keeps that command's pages behind it on replay.
      owner_.Add(3, {});  // the pages of each read come after its command
      owner_.model_.HostSetFeature(report);
      return tarsel::HidStatus::Ok;
    }
    tarsel::HidStatus GetFeatureReport(std::span<uint8_t> report) override {
      // Records the reply as kind 0, which the harness returns to the host's next feature request
      // in order.
      const tarsel::FeatureReport reply = owner_.model_.HostGetFeature(report[0]);
      std::copy(reply.begin(), reply.end(), report.begin());
      owner_.Add(0, reply);
      return tarsel::HidStatus::Ok;
    }
    tarsel::HidStatus WriteReport(std::span<const uint8_t> report) override {
      // Pages the host writes go to the model but are not recorded, since the harness's node
      // accepts any write.
      owner_.model_.HostWritePage(report);
      return tarsel::HidStatus::Ok;
    }
    tarsel::HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds,
                                 std::size_t& bytesRead) override {
      auto page = owner_.model_.TakeReport(tarsel::ModelInterface::Command);
      // No queued report returns TimedOut at once, ending the read. The timeout argument is
      // unused, and bytesRead counts the whole page, its first byte included.
      if (!page) return tarsel::HidStatus::TimedOut;
      owner_.Add(1, std::span<const uint8_t>(*page).subspan(1));  // the node drops id 0
      std::copy(page->begin(), page->end(), buffer.begin());
      bytesRead = page->size();
      return tarsel::HidStatus::Ok;
    }
    void Close() override {}

   private:
    RecordingModel& owner_;
  };

  // Record format: kind byte, one length byte, then the bytes; Add(3, {}) appends 3, 0. Lengths
  // above 255 wrap in the length byte.
  void Add(uint8_t where, std::span<const uint8_t> bytes) {
    script.push_back(where);
    script.push_back(static_cast<uint8_t>(bytes.size()));
    script.insert(script.end(), bytes.begin(), bytes.end());
  }

  // The single firmware model behind every device this transport opens.
  tarsel::KeyboardModel model_;
};

// Returns an empty seed if the command interface does not open. The read's result is ignored, so
// whatever was exchanged before a failure is still kept.
Bytes InitialReadExchange() {
  RecordingModel transport;
  tarsel::testing::VirtualClock clock;
  tarsel::OpenedKeyboard keyboard(transport, clock);
  if (!keyboard.OpenCommandInterface()) return {};
  auto config = std::make_unique<tarsel::Configuration>();
  (void)keyboard.ReadConfiguration(*config);
  // Then an acknowledgement and a key event on the event node.
  const Bytes events = {2, 4, 4, 4, 0, 0, 2, 4, 4, 1, 0x1B, 0};
  // Two event-node records of four bytes each: kind 2, length 4, then 4, 4, 0, 0; and kind 2,
  // length 4, then 4, 1, 0x1B, 0.
  transport.script.insert(transport.script.end(), events.begin(), events.end());
  return transport.script;
}

// Frame: a length byte counting the type byte and the report, then the type, then the report; a
// 3-byte report gives 4, type, and the three bytes.
Bytes Packet(char type, std::span<const uint8_t> report) {
  Bytes packet = {static_cast<uint8_t>(report.size() + 1), static_cast<uint8_t>(type)};
  packet.insert(packet.end(), report.begin(), report.end());
  return packet;
}

// Three feature sets, a get with an all-zero report, a feature set, eight page writes, then a key
// press, one frame after another in a single buffer.
Bytes SimFrames() {
  Bytes frames;
  auto add = [&](const Bytes& packet) {
    frames.insert(frames.end(), packet.begin(), packet.end());
  };
  add(Packet(tarsel::simsocket::kSetFeature, tarsel::BuildFeatureReport(0x08, 2, 1, 5, 50, 8, 1)));
  add(Packet(tarsel::simsocket::kSetFeature, tarsel::BuildFeatureReport(0x80)));
  add(Packet(tarsel::simsocket::kGetFeature, tarsel::FeatureReport{}));
  add(Packet(tarsel::simsocket::kSetFeature, tarsel::BuildFeatureReport(0x06, 0, 0)));
  for (int page = 0; page < 8; ++page) {
    // Each page is filled with its own index so the pages differ, and its byte 0 is then set to 0.
    Bytes report(tarsel::kPageReportSize, static_cast<uint8_t>(page));
    report[0] = 0;
    add(Packet(tarsel::simsocket::kWriteReport, report));
  }
  const Bytes press = {0x1B};
  add(Packet(tarsel::simsocket::kPressKey, press));
  return frames;
}

// What tarselctl sends the running program, back to back as a buffer may hold them: a read, a
// set with arguments that need escaping, an apply with its payload, a watch.
Bytes ControlRequests(const Bytes& keymap) {
  // The apply payload is the keymap's first 64 bytes, so the keymap must hold at least that many.
  Bytes bytes;
  const tarsel::ControlRequest requests[] = {
      {tarsel::ControlKind::Read, {}, {}},
      {tarsel::ControlKind::Set, {"brightness", "10", "palette", "1", "#FF0000", "a b%"}, {}},
      {tarsel::ControlKind::Apply, {}, Bytes(keymap.begin(), keymap.begin() + 64)},
      {tarsel::ControlKind::Watch, {}, {}},
  };
  for (const tarsel::ControlRequest& request : requests) {
    const Bytes encoded = tarsel::EncodeControlRequest(request);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// What the program answers: data lines, an error and result lines.
Bytes ControlReplies() {
  // Each encoded line ends in its own newline, so concatenation yields one line per reply. The
  // last result carries code 0 and no text argument.
  const std::string text = tarsel::EncodeReplyLine("firmware", "01070000") +
                           tarsel::EncodeReplyLine("block", "0a32ff") +
                           tarsel::EncodeReplyLine("event", "key 27") +
                           tarsel::EncodeReplyLine("error", "unknown request frob") +
                           tarsel::EncodeResultLine(3, "the keyboard did not confirm: lighting") +
                           tarsel::EncodeResultLine(0);
  return Bytes(text.begin(), text.end());
}

}  // namespace

// A client's conversation: version, count, controller, a mode, a frame, one LED.
Bytes SdkConversation() {
  using namespace tarsel::rgbsdk;
  // Every packet is encoded with device index 0. Protocol version 5 appears in the version
  // request, the controller-data request and the mode payload, and the mode sent is entry 2 of the
  // modes described for factory settings.
  Bytes wire;
  auto add = [&](uint32_t id, const Bytes& payload) {
    const Bytes packet = EncodePacket(0, id, payload);
    wire.insert(wire.end(), packet.begin(), packet.end());
  };
  add(packet_id::kRequestProtocolVersion, tarsel::testing::U32Payload(5));
  add(packet_id::kRequestControllerCount, {});
  add(packet_id::kRequestControllerData, tarsel::testing::U32Payload(5));
  auto config = std::make_unique<tarsel::Configuration>();
  config->block = tarsel::FactorySettings();
  const ControllerDescription controller = tarsel::DescribeKeyboard(*config, "", 5);
  add(packet_id::kUpdateMode, tarsel::testing::ModePayload(2, controller.modes[2], 5));
  // A frame of 104 LEDs all set to Rgb(1, 2, 3), followed by a single-LED update of index 3.
  add(packet_id::kUpdateLeds,
      tarsel::testing::UpdateLedsPayload(std::vector<uint32_t>(104, Rgb(1, 2, 3))));
  add(packet_id::kUpdateSingleLed, tarsel::testing::UpdateSingleLedPayload(3, Rgb(9, 9, 9)));
  add(packet_id::kRequestPluginList, {});
  return wire;
}

// Takes exactly one argument, the output folder. The keymap is built once and used whole, cut to
// its first 4000 bytes, and as the source of the apply payload.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const tarsel::KeyLabels labels = tarsel::KeyLabels::BuildKeyLabels();
  const Bytes keymap = Keymap();
  Write(folder, "keymap_file_fuzz", "keymap.bin", keymap);
  Write(folder, "keymap_file_fuzz", "cut.bin", std::span(keymap).first(4000));
  Write(folder, "macro_file_fuzz", "MacroDefine.bin", MacroFile(labels));
  Write(folder, "event_string_fuzz", "recorded.bin", EventStrings(labels));
  Write(folder, "report_descriptor_fuzz", "boot_keyboard.bin", kBootKeyboard);
  Write(folder, "report_descriptor_fuzz", "four_collections.bin", kFourCollections);
  Write(folder, "input_report_fuzz", "initial_read.bin", InitialReadExchange());
  Write(folder, "sim_frames_fuzz", "frames.bin", SimFrames());
  Write(folder, "sdk_packets_fuzz", "conversation.bin", SdkConversation());
  Write(folder, "control_request_fuzz", "requests.bin", ControlRequests(keymap));
  Write(folder, "control_request_fuzz", "replies.txt", ControlReplies());
  // One entry per line, with a comment line, a blank line, an entry padded with spaces and ended
  // by a carriage return, and a full path.
  const std::string_view apps =
      "Game, two\n# games\nhl2_linux\n/usr/games/supertux2\n\n  steam  \r\n";
  // A line before any section, two sections, and a quoted value that contains a comma.
  const std::string_view settings =
      "@\"quoted\"\n[General]\nLanguage=chinese\nFollowFocus=true\n[Window]\nx=\"a,b\"\n";
  Write(folder, "text_settings_fuzz", "apps.txt",
        std::span(reinterpret_cast<const uint8_t*>(apps.data()), apps.size()));
  Write(folder, "text_settings_fuzz", "settings.txt",
        std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));
  return 0;
}
