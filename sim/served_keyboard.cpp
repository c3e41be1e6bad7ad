/*
 * Puts one gate in front of the keyboard model for every host report: Count numbers the report and
 * says whether the model still acts, the handler logs it and passes it on, and Settle moves the
 * model's event reports into a first-in, first-out queue before applying the stall and exit
 * thresholds. Front ends drain that queue with TakeEvent and the pages with TakePage, and report
 * what reached the host through ReplySent and Sent, which only log.
 */
#include "served_keyboard.h"

#include <utility>

namespace tarsel {

ServedKeyboard::ServedKeyboard(const ServeOptions& options, LogSink log)
    : options_(options), log_(std::move(log)) {
  model_.SetDropAcks(options_.dropAcks);
  // A stall threshold of zero stalls before the first report, so no report is ever acted on.
  stalled_ = options_.stallAfter && *options_.stallAfter == 0;
}

bool ServedKeyboard::Count() {
  if (gone_) return false;
  ++hostReports_;
  // A stalled keyboard still counts reports, so the exit threshold can still be reached.
  return !stalled_;
}

void ServedKeyboard::Settle() {
  // Events are queued before the thresholds are checked, so the report that starts a stall keeps
  // its own answers: with stall-after 3, the third report is acted on and its events queued, and
  // only then stalled_ is set.
  if (!stalled_) {
    while (auto event = model_.TakeReport(ModelInterface::Event)) {
      dueEvents_.push_back(std::move(*event));
    }
  }
  // Exit wins when one report reaches both thresholds.
  if (options_.exitAfter && hostReports_ >= *options_.exitAfter) {
    gone_ = true;  // unplugged: nothing more is answered or sent
  } else if (options_.stallAfter && hostReports_ >= *options_.stallAfter) {
    stalled_ = true;
  }
}

void ServedKeyboard::SetFeature(std::span<const uint8_t> report) {
  if (report.size() != kFeatureReportSize || gone_) return;
  const bool acts = Count();
  log_("feature-set", report);
  if (acts) model_.HostSetFeature(report);
  Settle();
}

void ServedKeyboard::WritePage(std::span<const uint8_t> report) {
  if (report.size() != kPageReportSize || gone_) return;
  const bool acts = Count();
  log_("page-write", report);
  if (acts) model_.HostWritePage(report);
  Settle();
}

std::optional<FeatureReport> ServedKeyboard::GetFeature(uint8_t reportId) {
  if (gone_) return std::nullopt;
  const bool acts = Count();
  std::optional<FeatureReport> reply;
  if (acts) reply = model_.HostGetFeature(reportId);
  Settle();
  return reply;
}

void ServedKeyboard::ReplySent(const FeatureReport& reply) {
  log_("feature-get", reply);
}

void ServedKeyboard::PressKey(uint8_t keyCode) {
  if (stalled_ || gone_) return;
  model_.PressKey(keyCode);
  while (auto event = model_.TakeReport(ModelInterface::Event)) {
    dueEvents_.push_back(std::move(*event));
  }
}

std::optional<std::vector<uint8_t>> ServedKeyboard::TakeEvent() {
  if (dueEvents_.empty()) return std::nullopt;
  std::vector<uint8_t> event = std::move(dueEvents_.front());
  dueEvents_.pop_front();
  return event;
}

bool ServedKeyboard::HasPage() const {
  return !stalled_ && !gone_ && model_.PendingReports(ModelInterface::Command) > 0;
}

std::optional<std::vector<uint8_t>> ServedKeyboard::TakePage() {
  if (!HasPage()) return std::nullopt;
  return model_.TakeReport(ModelInterface::Command);
}

void ServedKeyboard::Sent(ModelInterface which, std::span<const uint8_t> report) {
  log_(which == ModelInterface::Event ? "event" : "page-read", report);
}

}  // namespace tarsel
