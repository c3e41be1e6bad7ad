// Key capture from the key events that reach the program's windows (and the edits on them) while
// one of them has the focus. The desktop's standard dialogs and pop-up menus keep their keys.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>

#include "platform/key_source.h"

class QKeyEvent;

namespace tarsel {

class QtKeySource final : public QObject, public KeySource {
 public:
  // How long a release waits for the press that would make it half of an auto-repeat pair. The
  // window system sends both halves at once, so this only needs to cover a busy event loop.
  static constexpr int kRepeatPairWaitMs = 30;

  QtKeySource();
  ~QtKeySource() override;
  bool Install(MessageSink& sink, KeyCaptureMode mode) override;
  void Remove() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A release held back until it is known not to be half of an auto-repeat pair.
  struct HeldRelease {
    uint8_t keyCode = 0;
    quint64 windowSystemTime = 0;
    HookKeyEvent event;
  };

  KeyEventTime TimeOf(const QKeyEvent& key);
  void OnKey(const QKeyEvent& key, bool release);
  // Posted from the event loop; handled before returning when the capture ends.
  enum class Delivery { Queued, Now };
  // Tells the held release (when releases are told) and forgets it.
  void FlushRelease(Delivery delivery = Delivery::Queued);

  MessageSink* sink_ = nullptr;
  KeyCaptureMode mode_ = KeyCaptureMode::PressesOnly;
  // Window-system time minus steady-clock time, fixed at the first time-stamped event, so that
  // differences between event times stay exactly those the window system reported.
  std::optional<int64_t> windowSystemOffsetMs_;
  std::optional<HeldRelease> heldRelease_;
  QTimer releaseTimer_;
};

}  // namespace tarsel
