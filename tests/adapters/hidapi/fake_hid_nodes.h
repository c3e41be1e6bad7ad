// hidraw nodes without a kernel device: what each node holds and delivers is set by the test.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hid_node.h"

namespace tarsel::testing {

using Bytes = std::vector<uint8_t>;

// What a node delivers and what it was sent; shared by every handle opened on it.
struct FakeNodeState {
  std::deque<Bytes> input;  // as the node delivers reports (unnumbered ones without an id)
  std::vector<Bytes> featuresSent;
  // Runs after each feature report sent (a keyboard answering a command).
  std::function<void(FakeNodeState&, std::span<const uint8_t>)> onFeature;
};

class FakeHidNode final : public HidNode {
 public:
  explicit FakeHidNode(std::shared_ptr<FakeNodeState> state) : state_(std::move(state)) {}
  int SendFeatureReport(std::span<const uint8_t> report) override {
    state_->featuresSent.emplace_back(report.begin(), report.end());
    if (state_->onFeature) state_->onFeature(*state_, report);
    return static_cast<int>(report.size());
  }
  int GetFeatureReport(std::span<uint8_t> report) override {
    return static_cast<int>(report.size());
  }
  int Write(std::span<const uint8_t> report) override { return static_cast<int>(report.size()); }
  // Never waits: what is queued, or nothing.
  int Read(std::span<uint8_t> buffer, int) override {
    if (state_->input.empty()) return 0;
    const Bytes report = std::move(state_->input.front());
    state_->input.pop_front();
    const std::size_t n = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return static_cast<int>(n);
  }

 private:
  std::shared_ptr<FakeNodeState> state_;
};

struct FakeNodeSetup {
  HidNodeInfo info;
  std::optional<Bytes> sysfsDescriptor;
  std::optional<Bytes> nodeDescriptor;
};

class FakeHidNodes final : public HidNodeSystem {
 public:
  explicit FakeHidNodes(std::vector<FakeNodeSetup> nodes) : nodes_(std::move(nodes)) {
    for (const FakeNodeSetup& setup : nodes_)
      states_[setup.info.node] = std::make_shared<FakeNodeState>();
  }
  std::shared_ptr<FakeNodeState> State(const std::string& node) { return states_.at(node); }

  std::vector<HidNodeInfo> Enumerate() override {
    std::vector<HidNodeInfo> infos;
    for (const FakeNodeSetup& setup : nodes_) infos.push_back(setup.info);
    return infos;
  }
  std::optional<Bytes> SysfsDescriptor(const std::string& node) override {
    const FakeNodeSetup* setup = Find(node);
    return setup ? setup->sysfsDescriptor : std::nullopt;
  }
  std::optional<Bytes> NodeDescriptor(const std::string& node) override {
    const FakeNodeSetup* setup = Find(node);
    return setup ? setup->nodeDescriptor : std::nullopt;
  }
  std::unique_ptr<HidNode> Open(const std::string& node) override {
    if (Find(node) == nullptr) return nullptr;
    return std::make_unique<FakeHidNode>(states_.at(node));
  }

 private:
  const FakeNodeSetup* Find(const std::string& node) const {
    for (const FakeNodeSetup& setup : nodes_) {
      if (setup.info.node == node) return &setup;
    }
    return nullptr;
  }

  std::vector<FakeNodeSetup> nodes_;
  std::map<std::string, std::shared_ptr<FakeNodeState>> states_;
};

}  // namespace tarsel::testing
