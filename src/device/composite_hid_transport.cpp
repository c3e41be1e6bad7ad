/*
 * Merges several HID transports into one. Enumerate joins every source's list in the order the
 * sources were added and records, for each path, the first source that listed it. Open, OpenFor
 * and DiagnoseOpen send a path to that recorded source, so a path opens only after an enumeration
 * has listed it. One mutex serialises all of these calls.
 */
#include "device/composite_hid_transport.h"

#include <utility>

namespace tarsel {

void CompositeHidTransport::Add(std::unique_ptr<HidTransport> transport) {
  std::lock_guard lock(mutex_);
  transports_.push_back(std::move(transport));
}

std::vector<HidInterfaceInfo> CompositeHidTransport::Enumerate() {
  std::lock_guard lock(mutex_);
  std::vector<HidInterfaceInfo> all;
  std::map<std::string, std::size_t> owner;
  for (std::size_t i = 0; i < transports_.size(); ++i) {
    for (HidInterfaceInfo& info : transports_[i]->Enumerate()) {
      owner.emplace(info.path, i);  // the earlier source keeps a path listed twice
      all.push_back(std::move(info));
    }
  }
  // The map is replaced whole, so a path that the latest enumeration no longer lists can no longer
  // be opened.
  owner_ = std::move(owner);
  return all;
}

std::unique_ptr<HidDevice> CompositeHidTransport::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = owner_.find(path);
  if (it == owner_.end()) return nullptr;
  return transports_[it->second]->Open(path);
}

std::unique_ptr<HidDevice> CompositeHidTransport::OpenFor(const std::string& path, HidRole role) {
  std::lock_guard lock(mutex_);
  auto it = owner_.find(path);
  if (it == owner_.end()) return nullptr;
  return transports_[it->second]->OpenFor(path, role);
}

HidOpenProblem CompositeHidTransport::DiagnoseOpen(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = owner_.find(path);
  if (it == owner_.end()) return {};
  return transports_[it->second]->DiagnoseOpen(path);
}

}  // namespace tarsel
