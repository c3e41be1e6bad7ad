// The desktop's dialogs as the main window runs them, counted while open: a profile switch for
// the focused application waits until none is.
#pragma once

#include <functional>
#include <utility>

#include "platform/dialogs.h"

namespace tarsel {

// Forwards each of the five dialog calls to inner_ and brackets it between enter and leave. A
// counter kept by those callbacks is then raised while any dialog is open.
class BusyDialogs final : public Dialogs {
 private:
  template <typename Call>
  auto Run(Call call) {
    // enter_ runs before the dialog appears, so a focus-driven profile switch is already held off
    // while it is shown.
    enter_();
    // The result is kept in a local, so leave_ runs after the dialog closes but before the value
    // reaches the caller; auto keeps each dialog's own return type.
    auto result = call();
    leave_();
    return result;
  }

 public:
  // enter and leave are called around every dialog.
  BusyDialogs(Dialogs& inner, std::function<void()> enter, std::function<void()> leave)
      : inner_(inner), enter_(std::move(enter)), leave_(std::move(leave)) {}

  MessageBoxResult ShowMessageBox(WindowHost* owner, std::u16string_view text,
                                  std::u16string_view caption, MessageBoxButtons buttons) override {
    // The lambda captures the arguments by reference; this holds because Run calls it at once and
    // keeps no copy.
    return Run([&] { return inner_.ShowMessageBox(owner, text, caption, buttons); });
  }
  std::optional<Rgb> ChooseColour(WindowHost* owner, Rgb initial) override {
    return Run([&] { return inner_.ChooseColour(owner, initial); });
  }
  std::optional<std::string> OpenFile(WindowHost* owner, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder) override {
    return Run([&] { return inner_.OpenFile(owner, title, filters, startFolder); });
  }
  std::optional<std::string> SaveFile(WindowHost* owner, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder,
                                      std::string_view defaultSuffix) override {
    return Run([&] { return inner_.SaveFile(owner, title, filters, startFolder, defaultSuffix); });
  }
  std::optional<std::string> BrowseFolder(WindowHost* owner, std::u16string_view title,
                                          const std::string& startFolder) override {
    return Run([&] { return inner_.BrowseFolder(owner, title, startFolder); });
  }

 private:
  // Held by reference: the wrapped dialogs must outlive this object.
  Dialogs& inner_;
  std::function<void()> enter_;
  std::function<void()> leave_;
};

}  // namespace tarsel
