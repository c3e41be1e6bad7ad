// Applies the profile bound to the focused application: after the focus has rested on a window,
// never while the window is busy with a dialog or a Save (the last focus wins once it is not),
// one switch at a time, and again when a keyboard arrives that missed one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/focus_source.h"
#include "profiles/follow_focus_settings.h"
#include "profiles/profile_apps.h"

namespace tarsel {

inline constexpr std::chrono::milliseconds kFocusRest{250};

// How one switch went.
enum class SwitchOutcome : uint8_t {
  Applied = 0,       // the keyboard holds the profile (or already did)
  NoKeyboard = 1,    // none connected: the switch waits for the next arrival
  Unusable = 2,      // empty, unreadable or not a configuration: never applied
  NotConfirmed = 3,  // the keyboard did not confirm every region
};

class FocusProfileSwitcher {
 public:
  // Runs task on the UI thread after the delay.
  using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  struct Hooks {
    // True while a dialog of the program is open or a Save runs.
    std::function<bool()> busy;
    // Applies the named profile: writes what differs, confirmed as a Save is, and shows it.
    std::function<SwitchOutcome(const std::u16string& profile)> apply;
    // Tells the user (the tray balloon) that a profile cannot be applied, or was not confirmed.
    std::function<void(const std::u16string& profile, SwitchOutcome outcome)> tell;
  };

  FocusProfileSwitcher(Schedule schedule, Hooks hooks);

  // The lists and settings as the files hold them now. Turning following on acts on the window
  // focused now as if the focus had just come to it.
  void SetBindings(AppBindings bindings);
  void SetSettings(FollowFocusSettings settings);
  const FollowFocusSettings& Settings() const { return settings_; }

  // The focus source's notices.
  void OnFocus(const FocusedApp& app);
  // The dialog closed or the Save ended: the last focus that rested is acted on.
  void OnIdle();
  // A keyboard arrived and was read: a switch it missed is made now.
  void OnKeyboardArrived();
  // The configuration was changed by other means (a Save, Load, Default): the next focus change
  // applies its profile even when it is the one applied last.
  void ForgetApplied();

  // The profile a rested focus asks for that is not applied yet, if any.
  const std::optional<std::u16string>& Pending() const { return pending_; }
  const std::optional<std::u16string>& Applied() const { return applied_; }

 private:
  // What the application focused last asks for: its profile, the fallback, or nothing.
  std::optional<std::u16string> Wanted(const FocusedApp& app) const;
  void Rested(uint64_t generation);
  void TrySwitch();

  Schedule schedule_;
  Hooks hooks_;
  AppBindings bindings_;
  FollowFocusSettings settings_;
  std::optional<FocusedApp> lastFocus_;
  uint64_t generation_ = 0;
  std::optional<std::u16string> pending_;
  std::optional<std::u16string> applied_;
  bool switching_ = false;
  bool waitingForKeyboard_ = false;
  std::set<std::u16string> told_;  // profiles the user heard cannot be applied
};

}  // namespace tarsel
