// The firmware model as a front end serves it: every report from the host counted and logged,
// and the fault options (--drop-acks, --stall-after, --exit-after) applied. The socket and the
// USB front end both go through it, so that they answer and log alike.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "device/feature_report.h"
#include "kbdsim_options.h"
#include "keyboard_model.h"

namespace tarsel {

class ServedKeyboard {
 public:
  // Receives one log line's kind and bytes.
  using LogSink = std::function<void(std::string_view kind, std::span<const uint8_t> report)>;

  ServedKeyboard(const ServeOptions& options, LogSink log);

  // Reports from the host on the command interface: 9-byte feature reports, 65-byte pages, both
  // with report id 0 in byte 0. Reports of another size are ignored and not counted. Each one
  // counted may end in a stall or an exit (Stalled(), Gone()) once its own answers are out.
  void SetFeature(std::span<const uint8_t> report);
  void WritePage(std::span<const uint8_t> report);
  // The reply to a get-feature request; nullopt when a stalled keyboard leaves it unanswered.
  std::optional<FeatureReport> GetFeature(uint8_t reportId);
  // The reply went out to the host: logged as feature-get.
  void ReplySent(const FeatureReport& reply);

  // A key event for a host action; nothing while stalled.
  void PressKey(uint8_t keyCode);

  // Acknowledgements and key events due on the event interface, oldest first. Those a report
  // produced stay due even when that report began a stall.
  std::optional<std::vector<uint8_t>> TakeEvent();
  // Whether a page of a read is waiting (never while stalled), and the next one.
  bool HasPage() const;
  std::optional<std::vector<uint8_t>> TakePage();
  // An input report reached the host: logged as event or page-read.
  void Sent(ModelInterface which, std::span<const uint8_t> report);

  bool Stalled() const { return stalled_; }
  // --exit-after was reached: the keyboard vanishes once its due events are out.
  bool Gone() const { return gone_; }

  const KeyboardModel& Model() const { return model_; }

 private:
  // Counts a report; false when the keyboard no longer acts on it.
  bool Count();
  // Moves the model's events to the due ones and applies the thresholds.
  void Settle();

  ServeOptions options_;
  LogSink log_;
  KeyboardModel model_;
  std::deque<std::vector<uint8_t>> dueEvents_;
  uint64_t hostReports_ = 0;
  bool stalled_ = false;
  bool gone_ = false;
};

}  // namespace tarsel
