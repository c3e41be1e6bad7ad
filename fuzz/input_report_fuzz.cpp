// What a keyboard sends: feature replies and input reports (pages and events) of any size and
// content, as the node delivers them. They go through the transport's framing and then the whole
// initial read and the event reader, which must fail cleanly instead of reading or writing out of
// bounds.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "config/device_state_block.h"
#include "device/device_link.h"
#include "device/sequences/whole_device_sequences.h"
#include "input_report_framing.h"

namespace {

using Report = std::vector<uint8_t>;

struct Script {
  std::deque<Report> replies;
  std::deque<Report> inputs;  // as the node delivers them, before framing
  std::deque<Report> events;
};

class ScriptedDevice final : public tarsel::HidDevice {
 public:
  ScriptedDevice(std::deque<Report>& inputs, std::deque<Report>* replies,
                 tarsel::InputReportFraming framing)
      : inputs_(inputs), replies_(replies), framing_(framing) {}
  tarsel::HidStatus SendFeatureReport(std::span<const uint8_t>) override {
    return tarsel::HidStatus::Ok;
  }
  tarsel::HidStatus GetFeatureReport(std::span<uint8_t> report) override {
    if (replies_ == nullptr || replies_->empty()) return tarsel::HidStatus::TimedOut;
    const Report reply = std::move(replies_->front());
    replies_->pop_front();
    std::copy_n(reply.begin(), std::min(reply.size(), report.size()), report.begin());
    return tarsel::HidStatus::Ok;
  }
  tarsel::HidStatus WriteReport(std::span<const uint8_t>) override { return tarsel::HidStatus::Ok; }
  tarsel::HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds,
                               std::size_t& bytesRead) override {
    while (!inputs_.empty()) {
      const Report input = std::move(inputs_.front());
      inputs_.pop_front();
      const std::size_t offset = framing_.PayloadOffset();
      if (offset >= buffer.size()) return tarsel::HidStatus::Failed;
      const std::size_t n = std::min(input.size(), buffer.size() - offset);
      std::copy_n(input.begin(), n, buffer.begin() + static_cast<std::ptrdiff_t>(offset));
      if (auto length = framing_.Accept(buffer, n)) {
        bytesRead = *length;
        return tarsel::HidStatus::Ok;
      }
    }
    return tarsel::HidStatus::TimedOut;
  }
  void Close() override {}

 private:
  std::deque<Report>& inputs_;
  std::deque<Report>* replies_;
  const tarsel::InputReportFraming framing_;
};

class ScriptedTransport final : public tarsel::HidTransport {
 public:
  ScriptedTransport(Script& script, bool numbered) : script_(script), numbered_(numbered) {}
  std::vector<tarsel::HidInterfaceInfo> Enumerate() override {
    return {{"node#mi_03", tarsel::kKeyboardVendorId, tarsel::kKeyboardProductId},
            {"node#mi_01&col04", tarsel::kKeyboardVendorId, tarsel::kKeyboardProductId}};
  }
  std::unique_ptr<tarsel::HidDevice> Open(const std::string& path) override {
    const bool event = path.find("col04") != std::string::npos;
    tarsel::ReportDescriptorInfo descriptor;
    descriptor.usesReportIds = event || numbered_;
    const auto framing = tarsel::InputReportFraming::For(descriptor, event);
    if (event) return std::make_unique<ScriptedDevice>(script_.events, nullptr, framing);
    return std::make_unique<ScriptedDevice>(script_.inputs, &script_.replies, framing);
  }

 private:
  Script& script_;
  const bool numbered_;
};

// Pauses cost nothing; time moves on by them.
class InstantClock final : public tarsel::Clock {
 public:
  void Sleep(std::chrono::milliseconds duration) override { now_ += duration; }
  std::chrono::steady_clock::time_point Now() override { return now_; }

 private:
  std::chrono::steady_clock::time_point now_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Byte 0: how the command node numbers its reports. Then reports, each a byte saying where it
  // goes (reply, command node, event node) and its length, then its bytes.
  Script script;
  std::size_t pos = 1;
  while (pos + 2 <= size) {
    const uint8_t where = data[pos] % 3;
    const std::size_t length = std::min<std::size_t>(data[pos + 1], size - pos - 2);
    Report report(data + pos + 2, data + pos + 2 + length);
    pos += 2 + length;
    (where == 0 ? script.replies : where == 1 ? script.inputs : script.events)
        .push_back(std::move(report));
  }
  ScriptedTransport transport(script, data[0] & 1);
  tarsel::DeviceLink link(transport);
  link.SetPageTimeout(std::chrono::milliseconds(0));
  if (!link.OpenCommandInterface() || !link.OpenEventInterface()) return 0;
  InstantClock clock;
  tarsel::AckFlag ack;
  tarsel::WholeDeviceSequences sequences(link, clock, ack);
  auto block = std::make_unique<tarsel::DeviceStateBlock>();
  std::array<uint8_t, 4> version{};
  (void)sequences.InitialRead(*block, version);
  while (!script.events.empty()) {
    tarsel::EventReport event{};
    (void)link.ReadEvent(event, std::chrono::milliseconds(0));
  }
  return 0;
}
