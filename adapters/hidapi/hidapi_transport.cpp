#include "hidapi_transport.h"

#include <algorithm>
#include <optional>

#include "framed_hid_device.h"
#include "hid_node.h"
#include "input_report_framing.h"
#include "interface_path.h"
#include "posix/keyboard_lock_file.h"
#include "report_descriptor.h"

namespace tarsel {
namespace {

// From sysfs when it can be read there, else from the node itself.
std::optional<ReportDescriptorInfo> DescriptorInfo(HidNodeSystem& system, const std::string& node) {
  std::optional<std::vector<uint8_t>> bytes = system.SysfsDescriptor(node);
  if (!bytes) bytes = system.NodeDescriptor(node);
  if (!bytes) return std::nullopt;
  return ParseReportDescriptor(*bytes);
}

struct Listed {
  HidNodeInfo info;
  std::optional<ReportDescriptorInfo> descriptor;
};

// "col04" names the fourth top-level collection, whose input reports carry id 4. A keyboard
// (vendor and product) whose nodes show no such collection gets the marker on every node with
// input report id 4 in any collection, so that a differently ordered descriptor still works.
bool HoldsEventCollection(const Listed& node, const std::vector<Listed>& all) {
  if (!node.descriptor) return false;
  if (node.descriptor->FourthCollectionHasInputReportId(kEventCollectionReportId)) return true;
  const bool keyboardHasFourth = std::any_of(all.begin(), all.end(), [&](const Listed& other) {
    return other.info.vendorId == node.info.vendorId &&
           other.info.productId == node.info.productId && other.descriptor &&
           other.descriptor->FourthCollectionHasInputReportId(kEventCollectionReportId);
  });
  return !keyboardHasFourth && node.descriptor->HasInputReportId(kEventCollectionReportId);
}

}  // namespace

HidapiTransport::HidapiTransport() : HidapiTransport(MakeHidrawNodeSystem()) {}

HidapiTransport::HidapiTransport(std::unique_ptr<HidNodeSystem> system)
    : system_(std::move(system)) {}

HidapiTransport::~HidapiTransport() = default;

std::vector<HidInterfaceInfo> HidapiTransport::Enumerate() {
  std::vector<Listed> nodes;
  for (HidNodeInfo& info : system_->Enumerate()) {
    std::optional<ReportDescriptorInfo> descriptor = DescriptorInfo(*system_, info.node);
    nodes.push_back({std::move(info), std::move(descriptor)});
  }
  std::vector<HidInterfaceInfo> interfaces;
  for (const Listed& node : nodes) {
    InterfacePath path;
    path.node = node.info.node;
    path.interfaceNumber = node.info.interfaceNumber;
    path.eventCollection = HoldsEventCollection(node, nodes);
    interfaces.push_back({DecorateInterfacePath(path), node.info.vendorId, node.info.productId});
  }
  return interfaces;
}

std::unique_ptr<HidDevice> HidapiTransport::Open(const std::string& path) {
  const std::optional<InterfacePath> parsed = ParseInterfacePath(path);
  if (!parsed) return nullptr;
  return OpenFor(path, parsed->eventCollection ? HidRole::Event : HidRole::Command);
}

HidOpenProblem HidapiTransport::DiagnoseOpen(const std::string& path) {
  const std::optional<InterfacePath> parsed = ParseInterfacePath(path);
  if (!parsed) return {};
  HidOpenProblem problem = system_->DiagnoseOpen(parsed->node);
  if (!problem.permissionDenied) lockFailures_.Diagnose(parsed->node, false, problem);
  return problem;
}

std::unique_ptr<HidDevice> HidapiTransport::OpenFor(const std::string& path, HidRole role) {
  const std::optional<InterfacePath> parsed = ParseInterfacePath(path);
  if (!parsed) return nullptr;
  // The lock is on the command interface's node itself, which every user who may use the
  // keyboard can open: it keeps out another user's process too.
  UniqueFd lock;
  if (role == HidRole::Command) {
    LockAttempt attempt = TryLockFile(parsed->node, false);
    lockFailures_.Note(parsed->node, attempt);
    if (attempt.busy) return nullptr;
    lock = std::move(attempt.held);
  }
  const std::optional<ReportDescriptorInfo> descriptor = DescriptorInfo(*system_, parsed->node);
  std::unique_ptr<HidNode> node = system_->Open(parsed->node);
  if (!node) return nullptr;
  return HoldingLock(std::make_unique<FramedHidDevice>(std::move(node), role,
                                                       InputReportFraming::For(descriptor, role)),
                     std::move(lock));
}

}  // namespace tarsel
