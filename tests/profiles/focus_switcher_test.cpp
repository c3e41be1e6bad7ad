// The switcher between profiles as the focus moves, on a virtual clock: the rest before a switch,
// one switch at a time, waiting while busy or without a keyboard, and what is never applied.
#include "profiles/focus_switcher.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tarsel {
namespace {

using std::chrono::milliseconds;

// Tasks run when the virtual time passes their due time, in due order.
class VirtualTimer {
 public:
  void Schedule(milliseconds delay, std::function<void()> task) {
    tasks_.emplace(now_ + delay, std::move(task));
  }
  void Advance(milliseconds by) {
    const milliseconds until = now_ + by;
    while (!tasks_.empty() && tasks_.begin()->first <= until) {
      auto task = std::move(tasks_.begin()->second);
      now_ = tasks_.begin()->first;
      tasks_.erase(tasks_.begin());
      task();
    }
    now_ = until;
  }

 private:
  milliseconds now_{0};
  std::multimap<milliseconds, std::function<void()>> tasks_;
};

const FocusedApp kGame{"/usr/games/hl2_linux", {}};
const FocusedApp kEditor{"/usr/bin/emacs", {}};
const FocusedApp kBrowser{"/usr/bin/firefox", {}};
const FocusedApp kClassOnly{"", {"supertux2", "SuperTux"}};
const FocusedApp kOwn{"/opt/tarsel/tarsel", {}, true};

class FocusSwitcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppBindings bindings;
    bindings.profiles = {{u"Game", {"hl2_linux", "supertux"}}, {u"Work", {"emacs"}}};
    switcher_.SetBindings(bindings);
    switcher_.SetSettings({true, u""});
  }

  SwitchOutcome Apply(const std::u16string& profile) {
    applied_.push_back(profile);
    if (onApply_) onApply_();
    const auto it = outcomes_.find(profile);
    return it == outcomes_.end() ? SwitchOutcome::Applied : it->second;
  }

  VirtualTimer timer_;
  bool busy_ = false;
  std::vector<std::u16string> applied_;
  std::vector<std::u16string> told_;
  std::map<std::u16string, SwitchOutcome> outcomes_;
  std::function<void()> onApply_;
  FocusProfileSwitcher switcher_{
      [this](milliseconds delay, std::function<void()> task) {
        timer_.Schedule(delay, std::move(task));
      },
      {[this] { return busy_; }, [this](const std::u16string& p) { return Apply(p); },
       [this](const std::u16string& p, SwitchOutcome) { told_.push_back(p); }}};
};

TEST_F(FocusSwitcherTest, AFocusMustRestBeforeItsProfileIsApplied) {
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(249));
  EXPECT_TRUE(applied_.empty());
  timer_.Advance(milliseconds(1));
  EXPECT_EQ(applied_, std::vector<std::u16string>{u"Game"});

  // Six changes within 200 ms: one switch, to the last, 250 ms after it.
  applied_.clear();
  for (const FocusedApp* app : {&kEditor, &kGame, &kBrowser, &kEditor, &kClassOnly, &kEditor}) {
    switcher_.OnFocus(*app);
    timer_.Advance(milliseconds(40));
  }
  timer_.Advance(milliseconds(209));
  EXPECT_TRUE(applied_.empty());
  timer_.Advance(milliseconds(1));
  EXPECT_EQ(applied_, std::vector<std::u16string>{u"Work"});

  // The profile the keyboard holds is not written again.
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(300));
  EXPECT_EQ(applied_.size(), 1u);
}

TEST_F(FocusSwitcherTest, WhatEachFocusAsksFor) {
  const struct {
    std::u16string fallback;
    const FocusedApp* app;
    std::vector<std::u16string> applied;
  } cases[] = {
      {u"", &kGame, {u"Game"}},
      {u"", &kClassOnly, {u"Game"}},
      {u"", &kBrowser, {}},             // unbound, no fallback: the keyboard stays as it is
      {u"Work", &kBrowser, {u"Work"}},  // unbound: the fallback
      {u"Work", &kOwn, {}},             // our own window: nothing
  };
  for (const auto& c : cases) {
    FocusProfileSwitcher switcher(
        [this](milliseconds delay, std::function<void()> task) {
          timer_.Schedule(delay, std::move(task));
        },
        {[] { return false; }, [this](const std::u16string& p) { return Apply(p); }, {}});
    AppBindings bindings;
    bindings.profiles = {{u"Game", {"hl2_linux", "supertux"}}};
    switcher.SetBindings(bindings);
    switcher.SetSettings({true, c.fallback});
    applied_.clear();
    switcher.OnFocus(*c.app);
    timer_.Advance(milliseconds(500));
    EXPECT_EQ(applied_, c.applied) << c.app->executable << " fallback " << c.fallback.size();
  }
}

TEST_F(FocusSwitcherTest, OwnWindowsAndFollowingOffChangeNothing) {
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(100));
  switcher_.OnFocus(kOwn);  // the rest on the game ended before it was long enough
  timer_.Advance(milliseconds(500));
  EXPECT_TRUE(applied_.empty());

  switcher_.SetSettings({false, u"Work"});
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(500));
  EXPECT_TRUE(applied_.empty());
  // Turned on again, the window focused now counts.
  switcher_.SetSettings({true, u"Work"});
  timer_.Advance(milliseconds(250));
  EXPECT_EQ(applied_, std::vector<std::u16string>{u"Game"});
  // Turned off during a rest: nothing follows.
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(100));
  switcher_.SetSettings({false, u"Work"});
  timer_.Advance(milliseconds(500));
  EXPECT_EQ(applied_.size(), 1u);
}

TEST_F(FocusSwitcherTest, BusyWindowWaitsAndThenTheLastFocusWins) {
  busy_ = true;
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(300));
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(300));
  EXPECT_TRUE(applied_.empty());
  busy_ = false;
  switcher_.OnIdle();
  EXPECT_EQ(applied_, std::vector<std::u16string>{u"Work"});
}

TEST_F(FocusSwitcherTest, ASwitchUnderWayFinishesBeforeTheNext) {
  // The focus moves and rests while the first switch is still writing.
  bool nested = false;
  onApply_ = [&] {
    if (nested) return;
    nested = true;
    switcher_.OnFocus(kEditor);
    timer_.Advance(milliseconds(250));
    EXPECT_EQ(applied_.size(), 1u);  // not started inside the first
  };
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(250));
  EXPECT_EQ(applied_, (std::vector<std::u16string>{u"Game", u"Work"}));
}

TEST_F(FocusSwitcherTest, AnAbsentKeyboardGetsTheSwitchAtItsArrival) {
  outcomes_[u"Game"] = SwitchOutcome::NoKeyboard;
  switcher_.OnFocus(kGame);
  timer_.Advance(milliseconds(250));
  EXPECT_EQ(applied_.size(), 1u);
  EXPECT_TRUE(told_.empty());  // no error
  outcomes_.erase(u"Game");
  switcher_.OnKeyboardArrived();
  EXPECT_EQ(applied_, (std::vector<std::u16string>{u"Game", u"Game"}));
  switcher_.OnKeyboardArrived();  // nothing more waits
  EXPECT_EQ(applied_.size(), 2u);
}

TEST_F(FocusSwitcherTest, AnUnusableProfileIsToldOnceAndTheKeyboardKeepsWhatItHolds) {
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(250));
  outcomes_[u"Game"] = SwitchOutcome::Unusable;
  for (int i = 0; i < 2; ++i) {
    switcher_.OnFocus(kGame);
    timer_.Advance(milliseconds(250));
    switcher_.OnFocus(kEditor);  // Work is still what the keyboard holds
    timer_.Advance(milliseconds(250));
  }
  EXPECT_EQ(applied_, (std::vector<std::u16string>{u"Work", u"Game", u"Game"}));
  EXPECT_EQ(told_, std::vector<std::u16string>{u"Game"});

  // A write the keyboard did not confirm is told each time and tried again at the next switch.
  outcomes_[u"Work"] = SwitchOutcome::NotConfirmed;
  switcher_.ForgetApplied();
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(250));
  switcher_.OnFocus(kEditor);
  timer_.Advance(milliseconds(250));
  EXPECT_EQ(told_, (std::vector<std::u16string>{u"Game", u"Work", u"Work"}));
}

}  // namespace
}  // namespace tarsel
