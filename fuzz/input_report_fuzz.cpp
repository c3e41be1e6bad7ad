// What a keyboard sends: feature replies and input reports (pages and events) of any size and
// content, as the node delivers them. They go through the real keyboard's transport (framing,
// dropping of stale input) and then the whole initial read and the event reader, which must fail
// cleanly instead of reading or writing out of bounds.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "config/configuration.h"
#include "device/device_link.h"
#include "device/opened_keyboard.h"
#include "framed_hid_device.h"
#include "hid_node.h"
#include "input_report_framing.h"
#include "support/virtual_clock.h"

namespace {

using Report = std::vector<uint8_t>;

struct Script {
  std::deque<Report> replies;
  // As the node delivers them, before framing; nullopt marks where the keyboard waits for the
  // host's next command before sending more.
  std::deque<std::optional<Report>> inputs;
  std::deque<std::optional<Report>> events;
};

// A node that delivers the scripted reports, never waiting.
class ScriptedNode final : public tarsel::HidNode {
 public:
  ScriptedNode(std::deque<std::optional<Report>>& inputs, std::deque<Report>* replies)
      : inputs_(inputs), replies_(replies) {
    Release();
  }
  int SendFeatureReport(std::span<const uint8_t> report) override {
    Release();
    return static_cast<int>(report.size());
  }
  int GetFeatureReport(std::span<uint8_t> report) override {
    if (replies_ == nullptr || replies_->empty()) return -1;
    const Report reply = std::move(replies_->front());
    replies_->pop_front();
    std::copy_n(reply.begin(), std::min(reply.size(), report.size()), report.begin());
    return static_cast<int>(reply.size());
  }
  int Write(std::span<const uint8_t> report) override { return static_cast<int>(report.size()); }
  int Read(std::span<uint8_t> buffer, int) override {
    if (available_.empty()) return 0;
    const Report input = std::move(available_.front());
    available_.pop_front();
    const std::size_t n = std::min(input.size(), buffer.size());
    std::copy_n(input.begin(), n, buffer.begin());
    return static_cast<int>(n);
  }

 private:
  // The keyboard sends what it has up to the next point where it waits for a command.
  void Release() {
    while (!inputs_.empty()) {
      std::optional<Report> input = std::move(inputs_.front());
      inputs_.pop_front();
      if (!input) break;
      available_.push_back(std::move(*input));
    }
  }

  std::deque<std::optional<Report>>& inputs_;
  std::deque<Report>* replies_;
  std::deque<Report> available_;
};

class ScriptedTransport final : public tarsel::HidTransport {
 public:
  ScriptedTransport(Script& script, bool numbered) : script_(script), numbered_(numbered) {}
  std::vector<tarsel::HidInterfaceInfo> Enumerate() override {
    return {{"node#mi_03", tarsel::kKeyboardVendorId, tarsel::kKeyboardProductId},
            {"node#mi_01&col04", tarsel::kKeyboardVendorId, tarsel::kKeyboardProductId}};
  }
  std::unique_ptr<tarsel::HidDevice> Open(const std::string& path) override {
    return OpenFor(path, tarsel::HidRole::Command);
  }
  std::unique_ptr<tarsel::HidDevice> OpenFor(const std::string&, tarsel::HidRole role) override {
    const bool event = role == tarsel::HidRole::Event;
    tarsel::ReportDescriptorInfo descriptor;
    descriptor.usesReportIds = event || numbered_;
    const auto framing = tarsel::InputReportFraming::For(descriptor, role);
    if (event) {
      return std::make_unique<tarsel::FramedHidDevice>(
          std::make_unique<ScriptedNode>(script_.events, nullptr), role, framing);
    }
    return std::make_unique<tarsel::FramedHidDevice>(
        std::make_unique<ScriptedNode>(script_.inputs, &script_.replies), role, framing);
  }

 private:
  Script& script_;
  const bool numbered_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Byte 0: how the command node numbers its reports. Then reports, each a byte saying where it
  // goes (reply, command node, event node, or a pause of the command node until the host's next
  // command) and its length, then its bytes.
  Script script;
  std::size_t pos = 1;
  while (pos + 2 <= size) {
    const uint8_t where = data[pos] % 4;
    const std::size_t length = std::min<std::size_t>(data[pos + 1], size - pos - 2);
    Report report(data + pos + 2, data + pos + 2 + length);
    pos += 2 + length;
    if (where == 0) {
      script.replies.push_back(std::move(report));
    } else if (where == 1) {
      script.inputs.push_back(std::move(report));
    } else if (where == 2) {
      script.events.push_back(std::move(report));
    } else {
      script.inputs.push_back(std::nullopt);
    }
  }
  ScriptedTransport transport(script, data[0] & 1);
  tarsel::testing::VirtualClock clock;
  tarsel::OpenedKeyboard keyboard(transport, clock);
  tarsel::DeviceLink& link = keyboard.Link();
  link.SetPageTimeout(std::chrono::milliseconds(0));
  // The events are read here, on this thread, instead of by the listener.
  if (!keyboard.OpenCommandInterface() || !link.OpenEventInterface()) return 0;
  auto config = std::make_unique<tarsel::Configuration>();
  (void)keyboard.ReadConfiguration(*config);
  // Each read takes at least one report; the event node was given all of them when opened.
  for (std::size_t i = 0; i < size; ++i) {
    tarsel::EventReport event{};
    if (link.ReadEvent(event, std::chrono::milliseconds(0)) != tarsel::HidStatus::Ok) break;
  }
  return 0;
}
