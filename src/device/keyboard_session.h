// What the main window needs from the keyboard: open the two interfaces and start the threads
// that read them, hand over what was read, the few single reads the window does itself, the
// whole-device flows of its buttons, and an orderly stop.
#pragma once

#include "config/configuration.h"
#include "device/whole_device_sequences.h"
#include "platform/device_change.h"
#include "platform/hid.h"
#include "platform/message_sink.h"

namespace tarsel {

enum class ReadStatus : uint8_t {
  Read,        // the keyboard's values are in the block
  NoKeyboard,  // the command interface is not open; nothing was asked
  Failed,      // a transfer failed or timed out (see transfer); the block is as it was
};

// A read into the block: whether it came, and when it did not, why.
struct [[nodiscard]] ReadResult {
  ReadStatus status = ReadStatus::Read;
  HidStatus transfer = HidStatus::Ok;  // the transfer that failed; Ok otherwise
  bool ok() const { return status == ReadStatus::Read; }
};

enum class ResetStatus : uint8_t {
  Restored,     // reset, and the whole configuration read back into the block
  NoKeyboard,   // the command interface is not open; nothing was sent
  ResetFailed,  // the reset was not taken (see transfer); the block is as it was
  ReadFailed,   // reset, but the read after it failed (see transfer); the block is as it was
};

struct [[nodiscard]] ResetResult {
  ResetStatus status = ResetStatus::Restored;
  HidStatus transfer = HidStatus::Ok;  // the transfer that failed; Ok otherwise
  bool ok() const { return status == ResetStatus::Restored; }
};

class KeyboardSession {
 public:
  virtual ~KeyboardSession() = default;

  // Tells the session where its results go (the window's messages, the configuration it works
  // on), once, before anything is opened.
  virtual void Bind(MessageSink& window, Configuration& config) = 0;

  // Opens the command interface and starts the initial read, which ends by delivering
  // WM_DEVICE_STATE_READY (lParam 0) to the window. False when the keyboard's command interface
  // is absent (nothing is started).
  virtual bool OpenAndStartInitialRead() = 0;
  // Opens the event interface and starts the listener, which delivers WM_HOST_ACTION_KEY to the
  // window. False when the event interface is absent.
  virtual bool OpenAndStartListener() = 0;
  virtual bool CommandInterfacePresent() const = 0;
  // False while the open keyboard leaves its requests unanswered (a hung keyboard): a reply, a
  // page or an acknowledgement did not come in time and nothing has come since.
  virtual bool KeyboardAnswering() const = 0;
  // Why the keyboard's command interface is listed but does not open (this user may not open
  // it, say); empty when it is open, absent or opens, or when nothing is known.
  virtual HidOpenProblem CommandOpenProblem() = 0;
  // The keyboard is there but another process holds it (a tarselctl command): the session takes
  // it as soon as it is let go.
  virtual bool KeyboardInUse() const { return false; }

  // Called on the UI thread when WM_DEVICE_STATE_READY arrives: moves what a reader thread read
  // (block, its saved copy, firmware version) into the configuration. Does nothing when nothing
  // is waiting.
  virtual void TakeDeviceState() = 0;
  // Single reads into the block; a failed read leaves the field as it was.
  virtual ReadResult ReadReportRate(DeviceStateBlock& block) = 0;
  virtual ReadResult ReadLighting(DeviceStateBlock& block) = 0;
  virtual ReadResult ReadKeyEnable(DeviceStateBlock& block) = 0;

  // Save: sends what differs between the block and its saved copy. The block's saved copy takes
  // what was confirmed; what was not stays to be sent again. The keyboard acknowledges no
  // lighting, so the lighting counts as confirmed only once the keyboard reports it back.
  // NoKeyboard when none is connected; Disconnected, not NotConfirmed, when it went away during
  // the write.
  [[nodiscard]] virtual WriteResult WriteChanges() = 0;
  // Default: factory reset of the keyboard followed by a full read on the calling thread into
  // the bound configuration's block (its saved copy stays).
  virtual ResetResult RestoreFactorySettings() = 0;

  // A keyboard interface appeared or went away (on the UI thread): reopen or close the link and,
  // after reopening, deliver WM_DEVICE_STATE_READY again.
  virtual void OnDeviceChange(DeviceChange change) = 0;

  // Stops the listener, waits for the reader threads and closes both interfaces.
  virtual void Shutdown() = 0;
};

}  // namespace tarsel
