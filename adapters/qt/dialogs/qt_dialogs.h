// Standard dialogs through Qt: message boxes, colour chooser, file and folder pickers.
#pragma once

#include "platform/dialogs.h"

namespace tarsel {

// An implementation of the Dialogs port with no state of its own. Each method runs a modal dialog
// and returns once it closes; owner only parents the dialog, and only when it is a visible Qt
// window.
class QtDialogs final : public Dialogs {
 public:
  MessageBoxResult ShowMessageBox(WindowHost* owner, std::u16string_view text,
                                  std::u16string_view caption, MessageBoxButtons buttons) override;
  std::optional<Rgb> ChooseColour(WindowHost* owner, Rgb initial) override;
  std::optional<std::string> OpenFile(WindowHost* owner, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder) override;
  // defaultSuffix is added to a file name typed without one.
  std::optional<std::string> SaveFile(WindowHost* owner, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder,
                                      std::string_view defaultSuffix) override;
  // Returns an empty string, not nullopt, for a chosen place that has no local path.
  std::optional<std::string> BrowseFolder(WindowHost* owner, std::u16string_view title,
                                          const std::string& startFolder) override;
};

}  // namespace tarsel
