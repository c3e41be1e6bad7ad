// Key capture from the key events that reach the program's windows (and the edits on them) while
// one of them has the focus. The desktop's standard dialogs and pop-up menus keep their keys.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "platform/key_source.h"

class QKeyEvent;

namespace tarsel {

class QtKeySource final : public QObject, public KeySource {
 public:
  QtKeySource();
  ~QtKeySource() override;
  bool Install(MessageSink& sink, KeyCaptureMode mode) override;
  void Remove() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  KeyEventTime TimeOf(const QKeyEvent& key);

  MessageSink* sink_ = nullptr;
  KeyCaptureMode mode_ = KeyCaptureMode::PressesOnly;
  // Window-system time minus steady-clock time, fixed at the first time-stamped event, so that
  // differences between event times stay exactly those the window system reported.
  std::optional<int64_t> windowSystemOffsetMs_;
};

}  // namespace tarsel
