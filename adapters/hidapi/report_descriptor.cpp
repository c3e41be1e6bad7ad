#include "report_descriptor.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tarsel {
namespace {

// Item types and tags of short items (HID 1.11, 6.2.2).
constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeGlobal = 1;
constexpr uint8_t kTypeLocal = 2;
constexpr uint8_t kMainInput = 0x8;
constexpr uint8_t kMainCollection = 0xA;
constexpr uint8_t kMainEndCollection = 0xC;
constexpr uint8_t kGlobalUsagePage = 0x0;
constexpr uint8_t kGlobalReportId = 0x8;
constexpr uint8_t kGlobalPush = 0xA;
constexpr uint8_t kGlobalPop = 0xB;
constexpr uint8_t kLocalUsage = 0x0;
constexpr uint8_t kLongItemPrefix = 0xFE;
// Deeper global stacks than this are not seen in real devices; ignore further pushes.
constexpr std::size_t kMaxPushDepth = 16;

struct GlobalState {
  uint16_t usagePage = 0;
  uint8_t reportId = 0;
};

struct ShortItem {
  uint8_t type = 0;
  uint8_t tag = 0;
  std::size_t size = 0;  // bytes of data: 0, 1, 2 or 4
  uint32_t value = 0;
};

// The short item at pos, with pos moved past it; long items are passed over. None at the end of
// the descriptor, or where it ends inside an item, which info notes as truncated.
std::optional<ShortItem> NextShortItem(std::span<const uint8_t> descriptor, std::size_t& pos,
                                       ReportDescriptorInfo& info) {
  while (pos < descriptor.size() && descriptor[pos] == kLongItemPrefix) {
    if (pos + 1 >= descriptor.size() || pos + 3 + descriptor[pos + 1] > descriptor.size()) {
      info.truncated = true;
      return std::nullopt;
    }
    pos += 3 + descriptor[pos + 1];
  }
  if (pos >= descriptor.size()) return std::nullopt;
  const uint8_t prefix = descriptor[pos];
  ShortItem item;
  item.size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
  item.type = (prefix >> 2) & 0x3;
  item.tag = prefix >> 4;
  if (pos + 1 + item.size > descriptor.size()) {
    info.truncated = true;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < item.size; ++i) {
    item.value |= uint32_t(descriptor[pos + 1 + i]) << (8 * i);
  }
  pos += 1 + item.size;
  return item;
}

// What the items read so far have set: the global state and its stack, the usage that names the
// next collection, and how deep in collections the walk is.
struct DescriptorState {
  ReportDescriptorInfo info;
  GlobalState global;
  std::vector<GlobalState> pushed;
  // The first local usage before a collection names it.
  bool haveUsage = false;
  uint16_t usage = 0;
  uint16_t usagePageOfUsage = 0;
  bool usageHasPage = false;
  int depth = 0;

  void OnGlobal(const ShortItem& item) {
    switch (item.tag) {
      case kGlobalUsagePage:
        global.usagePage = uint16_t(item.value);
        break;
      case kGlobalReportId:
        global.reportId = uint8_t(item.value);
        info.usesReportIds = true;
        break;
      case kGlobalPush:
        if (pushed.size() < kMaxPushDepth) pushed.push_back(global);
        break;
      case kGlobalPop:
        if (!pushed.empty()) {
          global = pushed.back();
          pushed.pop_back();
        }
        break;
      default:
        break;
    }
  }

  void OnLocal(const ShortItem& item) {
    if (item.tag != kLocalUsage || haveUsage) return;
    haveUsage = true;
    // A four-byte usage carries its own page in the high half.
    usage = uint16_t(item.value);
    usageHasPage = item.size == 4;
    usagePageOfUsage = uint16_t(item.value >> 16);
  }

  void OnMain(const ShortItem& item) {
    if (item.tag == kMainCollection) {
      if (depth == 0) {
        TopLevelCollection collection;
        collection.usagePage = usageHasPage ? usagePageOfUsage : global.usagePage;
        collection.usage = usage;
        info.collections.push_back(std::move(collection));
      }
      ++depth;
    } else if (item.tag == kMainEndCollection) {
      if (depth > 0) --depth;
    } else if (item.tag == kMainInput && depth > 0 && !info.collections.empty()) {
      auto& ids = info.collections.back().inputReportIds;
      if (global.reportId != 0 && std::find(ids.begin(), ids.end(), global.reportId) == ids.end()) {
        ids.push_back(global.reportId);
      }
    }
    // Local items apply to one main item only.
    haveUsage = false;
    usage = 0;
    usageHasPage = false;
  }
};

}  // namespace

bool ReportDescriptorInfo::HasInputReportId(uint8_t reportId) const {
  return std::any_of(collections.begin(), collections.end(), [&](const TopLevelCollection& c) {
    return std::find(c.inputReportIds.begin(), c.inputReportIds.end(), reportId) !=
           c.inputReportIds.end();
  });
}

bool ReportDescriptorInfo::FourthCollectionHasInputReportId(uint8_t reportId) const {
  if (collections.size() < 4) return false;
  const std::vector<uint8_t>& ids = collections[3].inputReportIds;
  return std::find(ids.begin(), ids.end(), reportId) != ids.end();
}

ReportDescriptorInfo ParseReportDescriptor(std::span<const uint8_t> descriptor) {
  DescriptorState state;
  std::size_t pos = 0;
  while (const std::optional<ShortItem> item = NextShortItem(descriptor, pos, state.info)) {
    switch (item->type) {
      case kTypeGlobal:
        state.OnGlobal(*item);
        break;
      case kTypeLocal:
        state.OnLocal(*item);
        break;
      case kTypeMain:
        state.OnMain(*item);
        break;
      default:
        break;
    }
  }
  return std::move(state.info);
}

}  // namespace tarsel
