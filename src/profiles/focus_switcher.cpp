#include "profiles/focus_switcher.h"

namespace tarsel {

FocusProfileSwitcher::FocusProfileSwitcher(Schedule schedule, Hooks hooks)
    : schedule_(std::move(schedule)), hooks_(std::move(hooks)) {}

void FocusProfileSwitcher::SetBindings(AppBindings bindings) {
  bindings_ = std::move(bindings);
}

void FocusProfileSwitcher::SetSettings(FollowFocusSettings settings) {
  const bool turnedOn = settings.followFocus && !settings_.followFocus;
  settings_ = std::move(settings);
  if (!settings_.followFocus) {
    ++generation_;  // a rest under way ends with nothing to do
    pending_.reset();
    waitingForKeyboard_ = false;
    return;
  }
  if (turnedOn) {
    applied_.reset();
    if (lastFocus_) OnFocus(*lastFocus_);
  }
}

std::optional<std::u16string> FocusProfileSwitcher::Wanted(const FocusedApp& app) const {
  if (std::optional<std::u16string> bound = bindings_.ProfileFor(app)) return bound;
  if (!settings_.fallbackProfile.empty()) return settings_.fallbackProfile;
  return std::nullopt;
}

void FocusProfileSwitcher::OnFocus(const FocusedApp& app) {
  // The program's own windows change nothing: the profile of the window before stays, and a
  // rest under way for another window ends.
  const uint64_t generation = ++generation_;
  if (app.ownWindow) return;
  lastFocus_ = app;
  if (!settings_.followFocus) return;
  schedule_(kFocusRest, [this, generation] { Rested(generation); });
}

void FocusProfileSwitcher::Rested(uint64_t generation) {
  if (generation != generation_ || !settings_.followFocus || !lastFocus_) return;
  pending_ = Wanted(*lastFocus_);
  waitingForKeyboard_ = false;
  TrySwitch();
}

void FocusProfileSwitcher::OnIdle() {
  TrySwitch();
}

void FocusProfileSwitcher::OnKeyboardArrived() {
  if (!waitingForKeyboard_) return;
  waitingForKeyboard_ = false;
  TrySwitch();
}

void FocusProfileSwitcher::ForgetApplied() {
  applied_.reset();
}

void FocusProfileSwitcher::TrySwitch() {
  // A switch under way finishes first; it looks again when it ends.
  if (switching_ || !settings_.followFocus) return;
  while (pending_) {
    if (pending_ == applied_) {
      pending_.reset();
      return;
    }
    if (hooks_.busy && hooks_.busy()) return;  // OnIdle comes back for it
    const std::u16string profile = *pending_;
    switching_ = true;
    const SwitchOutcome outcome = hooks_.apply(profile);
    switching_ = false;
    switch (outcome) {
      case SwitchOutcome::Applied:
        applied_ = profile;
        told_.erase(profile);
        break;
      case SwitchOutcome::NoKeyboard:
        // No error: the next arrival makes the switch, unless the focus moved on by then.
        if (pending_ == profile) {
          waitingForKeyboard_ = true;
          return;
        }
        continue;
      case SwitchOutcome::Unusable:
        // The keyboard still holds what it held.
        if (told_.insert(profile).second && hooks_.tell) hooks_.tell(profile, outcome);
        break;
      case SwitchOutcome::NotConfirmed:
        if (hooks_.tell) hooks_.tell(profile, outcome);
        applied_.reset();  // what was not confirmed is sent again at the next switch to it
        break;
    }
    // A focus that rested while the switch ran asks for its own profile now.
    if (pending_ == profile) pending_.reset();
  }
}

}  // namespace tarsel
