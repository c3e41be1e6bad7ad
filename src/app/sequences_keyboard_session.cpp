/*
 * Adapts the device link to the main window's keyboard session. The DeviceSession made at Bind
 * carries the initial read, the listener, writes, device changes and shutdown. The single reads of
 * report rate, lighting and key enable run a CommandSet directly on the link. Before Bind, the
 * session-backed calls return false or no keyboard, or do nothing.
 */
#include "app/sequences_keyboard_session.h"

#include <utility>

#include "device/command_set.h"

namespace tarsel {

SequencesKeyboardSession::SequencesKeyboardSession(DeviceLink& link, Clock& clock,
                                                   DeviceSession::Schedule schedule)
    : link_(link), clock_(clock), schedule_(std::move(schedule)) {}

SequencesKeyboardSession::~SequencesKeyboardSession() {
  // Shutdown only forwards when a session was bound, so destroying an unbound object does nothing.
  Shutdown();
}

void SequencesKeyboardSession::Bind(MessageSink& window, Configuration& config) {
  // A second Bind keeps the first session with its original window and configuration.
  if (!session_)
    session_ = std::make_unique<DeviceSession>(link_, clock_, window, config, schedule_);
}

bool SequencesKeyboardSession::OpenAndStartInitialRead() {
  return session_ && session_->OpenCommandAndStartInitialRead();
}

bool SequencesKeyboardSession::OpenAndStartListener() {
  return session_ && session_->OpenEventAndStartListener();
}

bool SequencesKeyboardSession::CommandInterfacePresent() const {
  return link_.IsCommandInterfaceOpen();
}

bool SequencesKeyboardSession::KeyboardAnswering() const {
  return !link_.KeyboardSilent();
}

HidOpenProblem SequencesKeyboardSession::CommandOpenProblem() {
  // An interface already open has no problem to report, so an empty HidOpenProblem is returned
  // without diagnosing.
  if (link_.IsCommandInterfaceOpen()) return {};
  return link_.DiagnoseCommandInterface();
}

void SequencesKeyboardSession::TakeDeviceState() {
  if (session_) session_->TakeInitialReadResult();
}

bool SequencesKeyboardSession::ReadReportRate(DeviceStateBlock& block) {
  if (!link_.IsCommandInterfaceOpen()) return false;
  // Each single read holds the link's command lock for the length of the CommandSet call, and
  // fails when the interface is closed.
  auto lock = link_.LockCommands();
  return CommandSet(link_, clock_).GetReportRate(block) == HidStatus::Ok;
}

bool SequencesKeyboardSession::ReadLighting(DeviceStateBlock& block) {
  if (!link_.IsCommandInterfaceOpen()) return false;
  auto lock = link_.LockCommands();
  return CommandSet(link_, clock_).GetLighting(block) == HidStatus::Ok;
}

bool SequencesKeyboardSession::ReadKeyEnable(DeviceStateBlock& block) {
  if (!link_.IsCommandInterfaceOpen()) return false;
  auto lock = link_.LockCommands();
  return CommandSet(link_, clock_).ReadKeyEnable(block) == HidStatus::Ok;
}

WriteResult SequencesKeyboardSession::WriteChanges() {
  if (session_) return session_->WriteChanges();
  WriteResult nothingBound;
  nothingBound.status = WriteStatus::NoKeyboard;
  return nothingBound;
}

bool SequencesKeyboardSession::RestoreFactorySettings() {
  if (!session_ || !link_.IsCommandInterfaceOpen()) return false;
  bool reset = false;
  {
    // The lock is released at the block's end before ReadWholeDevice rereads the device; a failed
    // reset skips the reread and returns false.
    auto lock = link_.LockCommands();
    reset = CommandSet(link_, clock_).FactoryResetSequence() == HidStatus::Ok;
  }
  return reset && session_->ReadWholeDevice();
}

void SequencesKeyboardSession::OnDeviceChange(DeviceChange change) {
  if (session_) session_->OnDeviceChange(change);
}

void SequencesKeyboardSession::Shutdown() {
  if (session_) session_->Shutdown();
}

}  // namespace tarsel
