#include "keyassign_dialog/host_action_page.h"

#include "config/action_store.h"
#include "config/utf_text.h"
#include "keyassign_dialog/key_map_texts.h"

namespace tarsel {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr int kTextHeight = 14;
constexpr std::size_t kShortenFrom = 14;

// The path field: its picture starts far enough right for the longest row label, and the path
// stays inside it, clear of the browse button.
constexpr int kLabelLeft = 30;
constexpr int kFieldLeft = 101;
constexpr int kFieldRight = 243;
constexpr int kFieldPictureWidth = 159;  // Advanced.png, drawn without its first part
constexpr int kFieldEdge = 2;            // the picture's left edge, kept
constexpr int kLabelRoom = kFieldLeft - 2 - kLabelLeft;
constexpr int kPathRoom = kFieldRight - 1 - kFieldLeft;

struct CellColumn {
  int left, right, top, bottom;  // bottom and top relative to the row's top, inclusive
};
constexpr CellColumn kColumns[4] = {
    {15, 25, 4, 13},    // radio mark
    {30, 72, 1, 16},    // label
    {83, 243, 0, 15},   // path field
    {256, 302, 0, 15},  // browse button
};

struct PickerType {
  std::u16string_view description;
  std::string_view pattern;
};
constexpr PickerType kPickerTypes[3] = {
    {u"mp3 Files(*.mp3)", "*.mp3"},
    {u"exe Files(*.exe)", "*.exe"},
    {u"txt Files(*.txt)", "*.txt"},
};

}  // namespace

int HostCellAt(int x, int y) {
  for (int row = 0; row < kHostRowCount; ++row) {
    for (int column = 0; column < 4; ++column) {
      const CellColumn& c = kColumns[column];
      const Rect cell{c.left, HostRowTop(row) + c.top, c.right, HostRowTop(row) + c.bottom};
      if (cell.Contains(x, y)) return 4 * row + column;
    }
  }
  return kNoCell;
}

int BrowseRowAt(int x, int y) {
  const int cell = HostCellAt(x, y);
  return cell != kNoCell && cell % 4 == 3 ? cell / 4 : -1;
}

std::u16string ShortenHostPath(std::u16string_view path) {
  if (path.size() < kShortenFrom) return std::u16string(path);
  // The last separator that is not the final character.
  const std::size_t slash =
      path.size() > 1 ? path.find_last_of(u'/', path.size() - 2) : std::u16string_view::npos;
  if (slash == std::u16string_view::npos) return std::u16string(path);
  return u".." + std::u16string(path.substr(slash));
}

std::u16string VisibleControls(std::u16string_view text) {
  std::u16string shown;
  shown.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r') {
      shown += u'\u21B5';  // a line break, as a mark on the one line
    } else if (c < u' ') {
      shown += static_cast<char16_t>(0x2400 + c);  // the control character's own picture
    } else if (c == 0x7F) {
      shown += u'\u2421';
    } else {
      shown += c;
    }
  }
  return shown;
}

std::vector<FileFilter> HostPickerFilters(int row, Language language) {
  std::vector<FileFilter> filters;
  if (row >= 0 && row < 3) {
    filters.push_back(
        {std::u16string(kPickerTypes[row].description), {std::string(kPickerTypes[row].pattern)}});
  }
  filters.push_back({std::u16string(Pick(language, kAllFilesFilter)), {"*"}});
  return filters;
}

void HostActionPage::Paint(Canvas& canvas, const HostActionState& state,
                           const PendingAssignment& pending, int hoveredBrowseRow) const {
  canvas.DrawSkinImage("Macro_BK.png", 15, 66);
  for (int row = 0; row < kHostRowCount; ++row) {
    const int y = HostRowTop(row);
    canvas.DrawSkinImage("disable.png", 15, y + 4);
    const DialogText& label = kHostRowLabels[row];
    canvas.DrawSkinTextFitted(Pick(language_, label.english, label.chinese), kLabelLeft, y + 1,
                              kWhite, kTextHeight, kLabelRoom, TextElide::End);
    const int shift = kFieldLeft - 85;
    canvas.DrawSkinImagePart("Advanced.png", 0, 0, kFieldEdge, 16, kFieldLeft, y);
    canvas.DrawSkinImagePart("Advanced.png", kFieldEdge + shift, 0,
                             kFieldPictureWidth - kFieldEdge - shift, 16, kFieldLeft + kFieldEdge,
                             y);
    canvas.DrawSkinImage(row == hoveredBrowseRow ? "view02.png" : "view.png", 256, y);
  }
  if (state.radioCell < 4 * kHostRowCount && state.radioCell % 4 == 0) {
    for (int row = 0; row < kHostRowCount; ++row) {
      canvas.DrawSkinImage(row == state.radioCell / 4 ? "enable.png" : "Disable.png", 15,
                           HostRowTop(row) + 4);
    }
  }
  if (state.hostRow < kHostRowCount) {
    const int y = HostRowTop(state.hostRow);
    canvas.DrawSkinTextFitted(VisibleControls(ShortenHostPath(pending.hostPath)), kFieldLeft + 1,
                              y + 1, kWhite, kTextHeight, kPathRoom - 1, TextElide::Middle);
    canvas.DrawSkinImage("enable.png", 15, y + 4);
  }
}

bool HostActionPage::Click(int x, int y, HostActionState& state, PendingAssignment& pending,
                           WindowHost* owner) {
  const int cell = HostCellAt(x, y);
  if (cell == kNoCell) {
    if (state.hostRow == kNoHostRow) {
      state.radioCell = kNoHostRow;
      pending.kind = KindDefault;
    }
    return true;
  }
  const int row = cell / 4;
  switch (cell % 4) {
    case 0:  // radio mark: shows the row, empties the path; the pending kind stays
      state.radioCell = static_cast<uint8_t>(cell);
      state.hostRow = static_cast<uint8_t>(row);
      pending.hostPath.clear();
      return true;
    case 3: {  // browse button
      if (row < 2) state.radioCell = static_cast<uint8_t>(4 * row);
      std::optional<std::u16string> path = RunPicker(row, owner);
      if (!path) return false;  // cancelled or refused: the earlier path, row and kind stay
      pending.hostPath = std::move(*path);
      state.hostRow = static_cast<uint8_t>(row);
      state.radioCell = static_cast<uint8_t>(4 * row);
      pending.kind = static_cast<uint8_t>(KindPlaySound + row);
      return true;
    }
    default:  // label or path field
      return false;
  }
}

std::optional<std::u16string> HostActionPage::RunPicker(int row, WindowHost* owner) {
  if (row == 3) {
    const std::optional<std::string> folder =
        dialogs_.BrowseFolder(owner, kFolderPickerTitle, homeFolder_);
    if (!folder) return std::nullopt;
    if (folder->empty()) {
      // A place without a file-system path: the earlier path is kept.
      Tell(owner, Pick(language_, kSelectFolder));
      return std::nullopt;
    }
    return Accept(*folder, owner);
  }
  const std::optional<std::string> file =
      dialogs_.OpenFile(owner, u"", HostPickerFilters(row, language_), homeFolder_);
  if (!file || file->empty()) return std::nullopt;
  return Accept(*file, owner);
}

std::optional<std::u16string> HostActionPage::Accept(const std::string& path, WindowHost* owner) {
  std::optional<std::u16string> text = Utf8ToUtf16(path);
  if (!text || text->find(u'\0') != std::u16string::npos) {
    Tell(owner, Pick(language_, kPathNotStorable));
    return std::nullopt;
  }
  // The record holds 255 units and a terminator; a longer path would be cut to another file.
  if (text->size() > kActionPathUnits - 1) {
    Tell(owner, Pick(language_, kPathTooLong));
    return std::nullopt;
  }
  return text;
}

void HostActionPage::Tell(WindowHost* owner, std::u16string_view text) {
  (void)dialogs_.ShowMessageBox(owner, text, u"", MessageBoxButtons::Ok);
}

}  // namespace tarsel
