#include "lighting/sdk_lighting_bridge.h"

#include <algorithm>

#include "config/lighting_effects.h"
#include "lighting/sdk_lighting_map.h"

namespace tarsel {

SdkLightingBridge::Frame::Frame() = default;

namespace {

using Kind = rgbsdk::LightingRequest::Kind;

std::chrono::milliseconds FrameInterval(unsigned maxFramesPerSecond) {
  return std::chrono::milliseconds(1000 / std::max(1u, maxFramesPerSecond));
}

// How soon what clients asked is looked at again while the window talks to the keyboard. The
// window's thread runs events only at the ends of that work, so this is as soon as it is over;
// longer would be time the keyboard waits between frames.
constexpr std::chrono::milliseconds kBusyRetry{1};

}  // namespace

void SdkLightingBridge::Frame::Merge(const rgbsdk::LedUpdate& update, std::size_t ledCount) {
  colors.resize(ledCount);
  named.resize(ledCount);
  for (std::size_t i = 0; i < update.colors.size() && update.first + i < ledCount; ++i) {
    colors[update.first + i] = update.colors[i];
    named[update.first + i] = true;
  }
}

void SdkLightingBridge::Frame::Merge(const Frame& newer) {
  colors.resize(std::max(colors.size(), newer.colors.size()));
  named.resize(colors.size());
  for (std::size_t i = 0; i < newer.colors.size(); ++i) {
    if (newer.named[i]) {
      colors[i] = newer.colors[i];
      named[i] = true;
    }
  }
  sequence = newer.sequence;
}

SdkLightingBridge::SdkLightingBridge(KeyboardOwner& owner, Clock& clock, Post post,
                                     Schedule schedule, PublishSnapshot publish, Settings settings)
    : owner_(owner),
      clock_(clock),
      post_(std::move(post)),
      schedule_(std::move(schedule)),
      publish_(std::move(publish)),
      settings_(settings),
      self_(std::make_shared<SdkLightingBridge*>(this)),
      weakSelf_(self_) {}

SdkLightingBridge::~SdkLightingBridge() = default;

void SdkLightingBridge::Requests(std::vector<rgbsdk::LightingRequest> requests) {
  const std::size_t ledCount = SdkLedKeys().size();
  std::lock_guard lock(mutex_);
  for (const rgbsdk::LightingRequest& request : requests) {
    const uint64_t sequence = ++sequence_;
    if (request.kind == Kind::Leds) {
      if (!mailbox_.frame) mailbox_.frame.emplace();
      mailbox_.frame->Merge(request.leds, ledCount);
      mailbox_.frame->sequence = sequence;
    } else {
      // A newer mode replaces the one waiting.
      mailbox_.mode = ModeRequest{request.kind == Kind::CustomMode, request.mode, sequence};
    }
  }
  PostDrain();
}

void SdkLightingBridge::RefreshController(uint64_t ticket) {
  std::lock_guard lock(mutex_);
  mailbox_.ticket = std::max(mailbox_.ticket, ticket);
  PostDrain();
}

void SdkLightingBridge::PostDrain() {
  // One drain waits at most; whatever arrives before it runs is taken by it.
  if (mailbox_.posted) return;
  mailbox_.posted = true;
  post_([weak = weakSelf_] {
    if (const auto self = weak.lock()) (*self)->Drain();
  });
}

void SdkLightingBridge::Drain() {
  if (owner_.Busy()) {
    // Run from inside a flow that talks to the keyboard: everything waits for its end, in
    // order, so that a controller read is still answered after the frames sent before it.
    // The mailbox stays marked posted: what arrives meanwhile joins it.
    schedule_(kBusyRetry, [weak = weakSelf_] {
      if (const auto self = weak.lock()) (*self)->Drain();
    });
    return;
  }
  Mailbox taken;
  {
    std::lock_guard lock(mutex_);
    taken = std::move(mailbox_);
    mailbox_ = Mailbox{};
  }
  if (taken.mode) {
    waitingMode_ = std::move(taken.mode);
    // The client chose a mode after these colours: they are not to be shown.
    if (waitingFrame_ && waitingFrame_->sequence < waitingMode_->sequence) waitingFrame_.reset();
  }
  if (taken.frame) {
    if (!waitingMode_ || taken.frame->sequence > waitingMode_->sequence) {
      if (waitingFrame_) {
        waitingFrame_->Merge(*taken.frame);
      } else {
        waitingFrame_ = std::move(taken.frame);
      }
    }
  }
  WriteDue();
  if (taken.ticket > servedTicket_) Publish(taken.ticket);
}

void SdkLightingBridge::WriteDue() {
  if (!waitingMode_ && !waitingFrame_) return;
  if (!owner_.KeyboardReady()) {
    // Nothing to write to; clients are told the keyboard left and read the list again.
    waitingMode_.reset();
    waitingFrame_.reset();
    return;
  }
  const auto now = clock_.Now();
  bool frameDue = false;
  if (waitingFrame_) {
    const auto interval = FrameInterval(settings_.maxFramesPerSecond);
    if (!lastFrameStart_ || now - *lastFrameStart_ >= interval) {
      frameDue = true;
    } else if (!flushScheduled_) {
      flushScheduled_ = true;
      const auto wait =
          std::chrono::ceil<std::chrono::milliseconds>(*lastFrameStart_ + interval - now);
      schedule_(wait, [weak = weakSelf_] {
        if (const auto self = weak.lock()) {
          (*self)->flushScheduled_ = false;
          (*self)->WriteDueWhenFree();
        }
      });
    }
  }
  if (!waitingMode_ && !frameDue) return;

  std::optional<ModeRequest> mode = std::move(waitingMode_);
  waitingMode_.reset();
  std::optional<Frame> frame;
  if (frameDue) {
    frame = std::move(waitingFrame_);
    waitingFrame_.reset();
    lastFrameStart_ = now;
  }
  const uint8_t layout = settings_.directLayout;
  const auto edit = [&](DeviceStateBlock& block) {
    if (mode && mode->custom)
      ChooseEffect(block, static_cast<uint8_t>(kFirstPerKeyEffect + layout - 1));
    if (mode && !mode->custom) ApplySdkMode(block, mode->update, layout);
    if (frame) {
      // LEDs the frame does not name keep what the layout holds.
      std::vector<uint32_t> colors = SdkLedColors(block, layout);
      for (std::size_t i = 0; i < colors.size() && i < frame->colors.size(); ++i) {
        if (frame->named[i]) colors[i] = frame->colors[i];
      }
      ApplySdkFrame(block, colors, layout);
    }
  };
  // Frames come several a second and keymap.bin follows them once they rest; a mode is a
  // deliberate choice and is kept at once.
  const WriteResult result = mode ? owner_.Change(edit) : owner_.ChangeInStream(edit);
  if (writeObserver_) writeObserver_(result, frame.has_value());
  Publish(servedTicket_);
}

void SdkLightingBridge::WriteDueWhenFree() {
  if (!owner_.Busy()) {
    WriteDue();
    return;
  }
  if (flushScheduled_) return;
  flushScheduled_ = true;
  schedule_(kBusyRetry, [weak = weakSelf_] {
    if (const auto self = weak.lock()) {
      (*self)->flushScheduled_ = false;
      (*self)->WriteDueWhenFree();
    }
  });
}

void SdkLightingBridge::SetSettings(Settings settings) {
  settings_ = settings;
  Publish(servedTicket_);
}

void SdkLightingBridge::PublishNow() {
  Publish(servedTicket_);
}

void SdkLightingBridge::Publish(uint64_t ticket) {
  servedTicket_ = std::max(servedTicket_, ticket);
  rgbsdk::ControllerSnapshot snapshot;
  snapshot.present = owner_.KeyboardReady();
  if (snapshot.present) {
    snapshot.controller =
        DescribeKeyboard(owner_.Held(), owner_.Location(), settings_.directLayout);
  }
  publish_(std::move(snapshot), servedTicket_);
}

}  // namespace tarsel
