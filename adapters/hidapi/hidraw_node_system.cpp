// The machine's hidraw nodes: listed and opened through hidapi, descriptors read from sysfs or
// asked of the node.
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "config/unique_fd.h"
#include "config/utf_text.h"
#include "hid_node.h"
#include "interface_path.h"

namespace tarsel {
namespace {

// hidapi's messages are wide strings (UTF-32 here); the user reads UTF-8.
std::string Narrow(const wchar_t* text) {
  static_assert(sizeof(wchar_t) == sizeof(char32_t));
  if (text == nullptr) return {};
  std::u32string wide;
  for (; *text != L'\0'; ++text) wide.push_back(static_cast<char32_t>(*text));
  return Utf32ToUtf8(wide);
}

struct HidCloser {
  void operator()(hid_device* device) const { hid_close(device); }
};

class HidapiNode final : public HidNode {
 public:
  // hidapi's read cannot be interrupted, so a wait is made on descriptors of our own: a second
  // opening of the node (hidraw hands every report to every opening, so it turns readable when
  // hidapi's does) and an event that Wake() sets. Without them the node is read in slices.
  HidapiNode(hid_device* handle, const std::string& node)
      : handle_(handle),
        watch_(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
        wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  int SendFeatureReport(std::span<const uint8_t> report) override {
    return hid_send_feature_report(handle_.get(), report.data(), report.size());
  }
  int GetFeatureReport(std::span<uint8_t> report) override {
    return hid_get_feature_report(handle_.get(), report.data(), report.size());
  }
  int Write(std::span<const uint8_t> report) override {
    return hid_write(handle_.get(), report.data(), report.size());
  }
  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    if (!Wakeable())
      return hid_read_timeout(handle_.get(), buffer.data(), buffer.size(), timeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const int received = hid_read_timeout(handle_.get(), buffer.data(), buffer.size(), 0);
      if (received != 0) return received;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      std::array<pollfd, 2> fds{{{watch_.Get(), POLLIN, 0}, {wake_.Get(), POLLIN, 0}}};
      const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (fds[1].revents != 0) return -1;  // woken: the device is being closed
      if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return -1;  // unplugged
      // The watch's copies are only a signal; hidapi's own queue holds the same reports.
      if ((fds[0].revents & POLLIN) != 0) DrainWatch();
    }
  }
  bool Wakeable() const override { return watch_.Valid() && wake_.Valid(); }
  void Wake() override {
    if (!wake_.Valid()) return;
    const uint64_t one = 1;
    // Only a full counter refuses the write, and that leaves the event set anyway.
    [[maybe_unused]] const ssize_t written = ::write(wake_.Get(), &one, sizeof one);
  }

 private:
  void DrainWatch() {
    std::array<uint8_t, 4096> scratch;
    while (::read(watch_.Get(), scratch.data(), scratch.size()) > 0) {
    }
  }

  std::unique_ptr<hid_device, HidCloser> handle_;
  const UniqueFd watch_;
  const UniqueFd wake_;
};

class HidrawNodeSystem final : public HidNodeSystem {
 public:
  HidrawNodeSystem() { hid_init(); }

  std::vector<HidNodeInfo> Enumerate() override {
    std::vector<HidNodeInfo> nodes;
    hid_device_info* list = hid_enumerate(0, 0);
    std::set<std::string> seen;  // one entry per top-level collection, but one node per interface
    for (hid_device_info* info = list; info != nullptr; info = info->next) {
      if (info->path == nullptr || !seen.insert(info->path).second) continue;
      nodes.push_back({info->path, info->vendor_id, info->product_id, info->interface_number});
    }
    hid_free_enumeration(list);
    return nodes;
  }

  std::optional<std::vector<uint8_t>> SysfsDescriptor(const std::string& node) override {
    const std::optional<std::string> name = HidrawName(node);
    if (!name) return std::nullopt;
    std::ifstream file("/sys/class/hidraw/" + *name + "/device/report_descriptor",
                       std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes(HID_MAX_DESCRIPTOR_SIZE);
    file.read(reinterpret_cast<char*>(bytes.data()), HID_MAX_DESCRIPTOR_SIZE);
    if (file.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
  }

  std::optional<std::vector<uint8_t>> NodeDescriptor(const std::string& node) override {
    if (!HidrawName(node)) return std::nullopt;
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    int size = 0;
    hidraw_report_descriptor descriptor{};
    std::optional<std::vector<uint8_t>> bytes;
    if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
      descriptor.size = static_cast<uint32_t>(size);
      if (::ioctl(fd, HIDIOCGRDESC, &descriptor) == 0) {
        bytes.emplace(descriptor.value, descriptor.value + descriptor.size);
      }
    }
    ::close(fd);
    return bytes;
  }

  std::unique_ptr<HidNode> Open(const std::string& node) override {
    // hidapi opens the node with O_CLOEXEC, so programs started from here do not inherit it.
    hid_device* handle = hid_open_path(node.c_str());
    if (handle == nullptr) return nullptr;
    return std::make_unique<HidapiNode>(handle, node);
  }

  HidOpenProblem DiagnoseOpen(const std::string& node) override {
    hid_device* handle = hid_open_path(node.c_str());
    if (handle != nullptr) {
      hid_close(handle);
      return {};
    }
    HidOpenProblem problem;
    problem.message = Narrow(hid_error(nullptr));
    // hidapi's message carries the reason as text only; ask the node itself for the kind.
    problem.permissionDenied = ::access(node.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
    return problem;
  }
};

}  // namespace

std::unique_ptr<HidNodeSystem> MakeHidrawNodeSystem() {
  return std::make_unique<HidrawNodeSystem>();
}

}  // namespace tarsel
