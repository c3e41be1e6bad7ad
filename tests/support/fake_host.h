// A window host without a display: paint passes land on a recording canvas, messages are
// delivered on the calling thread, and everything the handler asks for is recorded.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window_host.h"
#include "support/fake_edit_field.h"
#include "support/recording_canvas.h"

namespace tarsel::testing {

class FakeWindowHost final : public WindowHost {
 public:
  explicit FakeWindowHost(WindowHandler& handler) : handler_(handler), sink_(*this) {}

  void SetTitle(std::u16string_view title) override { this->title = title; }
  std::optional<Size> SizeToBackground() override {
    if (backgroundSize) clientSize = *backgroundSize;
    return backgroundSize;
  }
  void Resize(Size size) override { clientSize = size; }
  Size ClientSize() const override { return clientSize; }
  Rect ScreenRect() const override {
    const Point at = movedTo.value_or(Point{100, 100});
    return {at.x, at.y, at.x + clientSize.width - 1, at.y + clientSize.height - 1};
  }
  void Show(ShowState s) override {
    state = s;
    showHistory.push_back(s);
  }
  ShowState State() const override { return state; }
  void BringToFront() override {
    state = ShowState::Normal;
    ++broughtToFront;
  }
  void Repaint() override {
    lastFrame = RecordingCanvas(clientSize);
    handler_.OnPaint(lastFrame);
    ++paintCount;
  }
  void SetCursor(CursorShape shape) override {
    cursors.push_back(shape);
    if (whileSettingCursor) whileSettingCursor();
  }
  void StartSystemMove() override { ++systemMoves; }
  void MoveTo(Point screenTopLeft) override { movedTo = screenTopLeft; }
  void StartTimer(int id, int interval) override { timers[id] = interval; }
  void StopTimer(int id) override { timers.erase(id); }
  int RunModal() override {
    // The user's actions while the window is modal, then what was posted until the handler ends
    // the dialog.
    if (whileModal) {
      auto script = std::move(whileModal);
      whileModal = nullptr;
      script(*this);
    }
    while (!endResult && PumpOne()) {
    }
    return endResult.value_or(0);
  }
  void EndDialog(int result) override { endResult = result; }
  MessageSink& Messages() override { return sink_; }
  std::unique_ptr<EditField> CreateEditField(Rect rect, const EditFieldOptions& options,
                                             EditFieldListener& listener) override {
    return std::make_unique<FakeEditField>(edits, rect, options, listener);
  }
  MenuChoice RunPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) override {
    menus.push_back({items, screenPoint});
    if (menuAnswers.empty()) return std::nullopt;
    const MenuChoice answer = menuAnswers.front();
    menuAnswers.pop_front();
    // As on screen, only an enabled item can be chosen.
    if (answer && MenuOffers(items, *answer)) return answer;
    return std::nullopt;
  }

  // Delivers one posted message; false when none is waiting.
  bool PumpOne() {
    if (posted.empty()) return false;
    auto [m, w, l] = posted.front();
    posted.pop_front();
    handler_.OnMessage(m, w, l);
    return true;
  }
  void PumpAll() {
    while (PumpOne()) {
    }
  }

  // Mouse helpers in client coordinates.
  void Click(int x, int y) {
    handler_.OnMouseDown(MouseButton::Left, x, y);
    handler_.OnMouseUp(MouseButton::Left, x, y);
  }
  // A double click as the window system reports it: a click, then a press with the double-click
  // notice, then the release.
  void DoubleClick(int x, int y) {
    Click(x, y);
    handler_.OnMouseDown(MouseButton::Left, x, y);
    handler_.OnMouseDoubleClick(MouseButton::Left, x, y);
    handler_.OnMouseUp(MouseButton::Left, x, y);
  }

  std::u16string title;
  std::optional<Size> backgroundSize = Size{1000, 645};
  Size clientSize{0, 0};
  ShowState state = ShowState::Hidden;
  std::vector<ShowState> showHistory;
  int broughtToFront = 0;
  int paintCount = 0;
  int systemMoves = 0;
  std::optional<Point> movedTo;
  // Run by RunModal before anything else, as the user acting on the modal window.
  std::function<void(FakeWindowHost&)> whileModal;
  RecordingCanvas lastFrame;
  std::vector<CursorShape> cursors;
  // Runs where the real host turns the event loop to show the cursor, as posted work would.
  std::function<void()> whileSettingCursor;
  std::map<int, int> timers;
  std::optional<int> endResult;
  std::deque<std::tuple<uint32_t, uintptr_t, intptr_t>> posted;
  // The window's edit fields and their shared focus.
  FakeEditFields edits;
  // Pop-up menus shown, and the user's answers to the next ones (dismissed when none is left).
  struct ShownMenu {
    std::vector<MenuItem> items;
    Point screenPoint;
  };
  std::vector<ShownMenu> menus;
  std::deque<MenuChoice> menuAnswers;

 private:
  class Sink final : public MessageSink {
   public:
    explicit Sink(FakeWindowHost& host) : host_(host) {}
    void Post(uint32_t m, uintptr_t w, intptr_t l) override { host_.posted.emplace_back(m, w, l); }
    intptr_t Send(uint32_t m, uintptr_t w, intptr_t l) override {
      return host_.handler_.OnMessage(m, w, l);
    }

   private:
    FakeWindowHost& host_;
  };

  WindowHandler& handler_;
  Sink sink_;
};

// Creates FakeWindowHosts and keeps a pointer to the last one for the test to drive.
class FakeWindowFactory final : public WindowFactory {
 public:
  std::unique_ptr<WindowHost> CreateSkinnedWindow(WindowHandler& handler, WindowHost*) override {
    auto host = std::make_unique<FakeWindowHost>(handler);
    if (backgroundSize) host->backgroundSize = backgroundSize;
    last = host.get();
    if (beforeRun) host->endResult.reset();
    host->whileModal = whileModal;
    return host;
  }
  // Given to every window made, for its modal run.
  std::function<void(FakeWindowHost&)> whileModal;
  std::optional<Size> backgroundSize;
  bool beforeRun = false;
  FakeWindowHost* last = nullptr;
};

}  // namespace tarsel::testing
