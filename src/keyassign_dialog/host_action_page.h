// The "Advance" page of the key-assignment dialog: four rows, one per host action (play a sound,
// start a program, open a file, open a folder), each with a radio mark, a label, the chosen path
// and a browse button that runs a file or folder picker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/language.h"
#include "keyassign/assignment_compiler.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/window_host.h"

namespace tarsel {

inline constexpr uint8_t kNoHostRow = 255;
inline constexpr int kHostRowCount = 4;
inline constexpr int kNoCell = -1;

struct HostActionState {
  uint8_t hostRow = kNoHostRow;    // row whose path is shown and whose kind is pending
  uint8_t radioCell = kNoHostRow;  // grid cell of the last clicked radio mark: 0, 4, 8, 12
};

// Top of row r (0..3).
constexpr int HostRowTop(int row) {
  return 68 + 30 * row;
}

// The grid cell 4 r + column under (x, y), columns radio, label, path field, browse button;
// kNoCell outside them.
int HostCellAt(int x, int y);

// The row whose browse button is under (x, y), or -1.
int BrowseRowAt(int x, int y);

// The path as the page shows it: unchanged below 14 characters, otherwise ".." and the part from
// its last '/' that is not the final character.
std::u16string ShortenHostPath(std::u16string_view path);

// Text for one line: line breaks become a visible mark, other control characters their symbols.
std::u16string VisibleControls(std::u16string_view text);

// The picker's file types for rows 0..2: the row's own type, then every file (programs and
// documents on this system often have no such suffix), named in the interface language.
std::vector<FileFilter> HostPickerFilters(int row, Language language);

class HostActionPage {
 public:
  // homeFolder: where the file pickers start.
  HostActionPage(Dialogs& dialogs, std::string homeFolder)
      : dialogs_(dialogs), homeFolder_(std::move(homeFolder)) {}
  void SetLanguage(Language language) { language_ = language; }

  // Entering the page from another one.
  void Enter(HostActionState& state) const { state.hostRow = kNoHostRow; }

  // Draws the panel; hoveredBrowseRow (-1 for none) shows that browse button pressed-looking.
  void Paint(Canvas& canvas, const HostActionState& state, const PendingAssignment& pending,
             int hoveredBrowseRow) const;

  // A left-button release anywhere in the dialog while the page is shown. Runs a picker for a
  // browse button. Returns true when the page needs a repaint.
  bool Click(int x, int y, HostActionState& state, PendingAssignment& pending, WindowHost* owner);

 private:
  // The chosen path, or nullopt when cancelled or refused (the user was told why).
  std::optional<std::u16string> RunPicker(int row, WindowHost* owner);
  std::optional<std::u16string> Accept(const std::string& path, WindowHost* owner);
  void Tell(WindowHost* owner, std::u16string_view text);

  Language language_ = Language::English;
  Dialogs& dialogs_;
  std::string homeFolder_;
};

}  // namespace tarsel
