#include "profiles_dialog/profile_apps_dlg.h"

#include <system_error>
#include <utility>

#include "config/utf_text.h"
#include "platform/messages.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"
#include "profiles_dialog/configure_dlg.h"
#include "skin/file_status_text.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

constexpr int kDialogOk = 1;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyDelete = 0x2E;
constexpr Rgb kWhite{255, 255, 255};
constexpr Size kFallbackSize{264, 630};
constexpr int kNameIndent = 9;
// A path fits; a line longer than this is no application anyone types.
constexpr int kAppMaxLength = 1024;

std::u16string Utf16(std::string_view text) {
  return Utf8ToUtf16(text).value_or(u"?");
}

std::u16string_view ProblemText(AppNameProblem problem, Language l) {
  switch (problem) {
    case AppNameProblem::None:
    case AppNameProblem::Empty:
      return u"";
    case AppNameProblem::NotUtf8:
      return Pick(l, u"An application name must be UTF-8 text.",
                  u"应用程序名称必须是 UTF-8 文本。");
    case AppNameProblem::RelativePath:
      return Pick(l,
                  u"An application is the file name of its executable (such as hl2_linux) or an "
                  u"absolute path (starting with /).",
                  u"应用程序为其可执行文件的文件名（如 hl2_linux）或绝对路径（以 / 开头）。");
    case AppNameProblem::LineBreak:
      return Pick(l, u"An application name cannot hold a line break.",
                  u"应用程序名称不能包含换行。");
    case AppNameProblem::Comment:
      return Pick(l, u"An application name cannot start with '#'.", u"应用程序名称不能以“#”开头。");
  }
  return u"";
}

}  // namespace

CProfileAppsDlg::CProfileAppsDlg(WindowFactory& windows, Dialogs& dialogs, fs::path folder,
                                 fs::path pickerFolder)
    : windows_(windows),
      dialogs_(dialogs),
      folder_(std::move(folder)),
      pickerFolder_(std::move(pickerFolder)) {}

CProfileAppsDlg::~CProfileAppsDlg() = default;

Language CProfileAppsDlg::language() const {
  return owner_ ? owner_->language : Language::English;
}

void CProfileAppsDlg::Run(const DialogOwner& owner, const std::u16string& profile) {
  owner_ = &owner;
  profile_ = profile;
  host_ = windows_.CreateSkinnedWindow(*this, &owner.window);
  skinFolder_ = SkinFolder(owner.resourceFolder, language()) / "Config/";
  host_->SetTitle(std::u16string(Pick(language(), u"Applications", u"应用程序")) + u" \u2014 " +
                  profile_);
  if (!host_->SizeToBackground()) host_->Resize(kFallbackSize);
  const Rect over = owner.window.ScreenRect();
  host_->MoveTo({over.left + 24, over.top + 24});
  list_ = std::make_unique<CTransparentListBox>(
      *host_, *this,
      ListBoxOptions{kProfileList, ListEditMode::ProfileRename, false, kAppMaxLength, kNameIndent});
  list_->SetListFont(15, u"Arial", kWhite, Rgb{0, 255, 255}, true, Rgb{0, 0, 0}, 2);
  Reload(std::nullopt);
  host_->Show(ShowState::Normal);
  host_->RunModal();
  list_.reset();
  host_.reset();
  owner_ = nullptr;
}

void CProfileAppsDlg::Tell(std::u16string_view text) {
  dialogs_.ShowMessageBox(host_.get(), text, Pick(language(), u"Applications", u"应用程序"),
                          MessageBoxButtons::Ok);
}

void CProfileAppsDlg::Reload(const std::optional<std::string>& select) {
  AppList list;
  if (const FileStatus read = ReadAppListFile(ProfileAppsPath(folder_, profile_), list);
      !read.ok()) {
    Tell(std::u16string(Pick(language(), u"The list of applications cannot be read:\n",
                             u"无法读取应用程序列表：\n")) +
         Utf16(ProfileAppsPath(folder_, profile_).string()) + u"\n" +
         FileStatusText(read, language()));
  }
  apps_ = std::move(list.apps);
  list_->Clear();
  int selected = -1;
  for (std::size_t i = 0; i < apps_.size(); ++i) {
    list_->AddRow(Utf16(apps_[i]));
    if (select && apps_[i] == *select) selected = static_cast<int>(i);
  }
  list_->SetSelected(selected);
}

void CProfileAppsDlg::Add(const std::string& typed, const std::optional<std::string>& replaced) {
  const std::string app = TrimmedAppName(typed);
  const AppNameProblem problem = CheckAppName(app);
  if (problem == AppNameProblem::Empty) {
    Reload(replaced);
    return;
  }
  if (problem != AppNameProblem::None) {
    Tell(ProblemText(problem, language()));
    Reload(replaced);
    return;
  }
  if (replaced == app) {
    Reload(app);  // edited, and left as it was
    return;
  }
  const fs::path file = ProfileAppsPath(folder_, profile_);
  const FileStatus written = EditAppListFile(file, [&](std::string_view text) {
    std::string edited(text);
    if (replaced) edited = RemoveApps(edited, {*replaced});
    return AddApps(edited, {app});
  });
  if (!written.ok()) {
    Tell(std::u16string(Pick(language(), u"The list of applications could not be written:\n",
                             u"无法写入应用程序列表：\n")) +
         Utf16(file.string()) + u"\n" + FileStatusText(written, language()));
    Reload(replaced);
    return;
  }
  Reload(app);
  // The first profile in name order gets an application two profiles list: say so.
  ProfileShelf shelf(folder_);
  shelf.Rescan();
  for (const AppBindings::Conflict& conflict : ReadAppBindings(folder_, shelf.Rows()).conflicts) {
    if (conflict.app != app || (conflict.ignored != profile_ && conflict.taken != profile_)) {
      continue;
    }
    const std::u16string other = conflict.taken == profile_ ? conflict.ignored : conflict.taken;
    const std::u16string name = Utf16(app);
    if (language() == Language::Chinese) {
      Tell(u"配置“" + other + u"”也列出了“" + name + u"”。按名称顺序在前的配置“" + conflict.taken +
           u"”将被应用。");
    } else {
      Tell(u"The profile \u201C" + other + u"\u201D lists \u201C" + name +
           u"\u201D too. The one first in name order, \u201C" + conflict.taken +
           u"\u201D, is applied.");
    }
  }
}

void CProfileAppsDlg::Remove() {
  const int selected = list_->Selected();
  if (selected < 0 || static_cast<std::size_t>(selected) >= apps_.size()) {
    Tell(Pick(language(), u"Please select an application to remove.", u"请选择要移除的应用程序。"));
    return;
  }
  const std::string doomed = apps_[static_cast<std::size_t>(selected)];
  const fs::path file = ProfileAppsPath(folder_, profile_);
  const FileStatus written =
      EditAppListFile(file, [&](std::string_view text) { return RemoveApps(text, {doomed}); });
  if (!written.ok()) {
    Tell(std::u16string(Pick(language(), u"The list of applications could not be written:\n",
                             u"无法写入应用程序列表：\n")) +
         Utf16(file.string()) + u"\n" + FileStatusText(written, language()));
  }
  Reload(std::nullopt);
}

void CProfileAppsDlg::RunCommand(int command) {
  list_->EndEdit(true);
  switch (command) {
    case kCommandAddAppFile: {
      const std::optional<std::string> chosen = dialogs_.OpenFile(
          host_.get(), Pick(language(), u"Choose an application", u"选择应用程序"),
          {FileFilter{std::u16string(Pick(language(), u"All files (*)", u"所有文件 (*)")), {"*"}}},
          pickerFolder_.string());
      if (!chosen) return;
      // The running process names its executable with links resolved; so does the list.
      std::error_code error;
      const fs::path real = fs::canonical(*chosen, error);
      Add(error ? *chosen : real.string(), std::nullopt);
      break;
    }
    case kCommandAddAppName:
      // A new empty row, edited in place; what is typed is added when the edit ends.
      list_->SetSelected(list_->AddRow(u""));
      list_->BeginEdit();
      break;
    case kCommandRemoveApp:
      Remove();
      break;
    default:
      break;
  }
  host_->Repaint();
}

void CProfileAppsDlg::ShowAddMenu(int x, int y) {
  const Language l = language();
  const std::vector<MenuItem> items{
      {std::u16string(Pick(l, u"Add an executable...", u"添加可执行文件...")), kCommandAddAppFile},
      {std::u16string(Pick(l, u"Add by name...", u"按名称添加...")), kCommandAddAppName},
      {std::u16string(Pick(l, u"Remove", u"移除")), kCommandRemoveApp},
  };
  const MenuChoice choice = host_->RunPopupMenu(items, ScreenPoint(*host_, {x, y}));
  if (choice) RunCommand(*choice);
}

SkinSource CProfileAppsDlg::Skin() const {
  return {skinFolder_.string(), "Config.png"};
}

void CProfileAppsDlg::OnPaint(Canvas& canvas) {
  const Language l = language();
  // A typed row whose edit was dropped holds nothing and names nothing.
  if (list_ && !list_->IsEditing() && list_->RowCount() > static_cast<int>(apps_.size())) {
    list_->DeleteRow(list_->RowCount() - 1);
  }
  canvas.DrawSkinImage("Config.png", 0, 0);
  canvas.DrawSkinText(Pick(l, u"Applications", u"应用程序"), 10, 10, kWhite, 15);
  canvas.DrawSkinImage("button-close-normal.png", 247, 10);
  canvas.DrawSkinImage("New.png", 13, 575);
  canvas.DrawSkinText(Pick(l, u"Add", u"添加"), 30, 578, kWhite, 16);
  canvas.DrawSkinImage("Delete.png", 183, 575);
  canvas.DrawSkinText(Pick(l, u"Remove", u"移除"), 200, 578, kWhite, 16);
  if (list_) list_->Paint(canvas);
}

void CProfileAppsDlg::OnMouseDown(MouseButton button, int x, int y) {
  dragArmed_ = pressedOnList_ = false;
  if (!list_) return;
  if (button == MouseButton::Right) {
    if (list_->Contains(x, y)) {
      list_->EndEdit(true);
      ShowAddMenu(x, y);
    }
    return;
  }
  if (list_->OnMouseDown(x, y)) {
    pressedOnList_ = true;
    return;
  }
  list_->EndEdit(true);
  dragArmed_ = !kProfileCloseBox.Contains(x, y) && !kProfileNewButton.Contains(x, y) &&
               !kProfileDeleteButton.Contains(x, y);
}

void CProfileAppsDlg::OnMouseUp(MouseButton button, int x, int y) {
  dragArmed_ = false;
  if (button != MouseButton::Left || !list_) return;
  if (std::exchange(pressedOnList_, false)) {
    list_->OnMouseUp(x, y);
    return;
  }
  if (kProfileCloseBox.Contains(x, y)) {
    list_->EndEdit(true);
    host_->EndDialog(kDialogOk);
  } else if (kProfileNewButton.Contains(x, y)) {
    ShowAddMenu(x, y);
  } else if (kProfileDeleteButton.Contains(x, y)) {
    RunCommand(kCommandRemoveApp);
  }
}

void CProfileAppsDlg::OnMouseMove(int x, int y, bool leftButtonDown) {
  if (!list_) return;
  if (dragArmed_ && leftButtonDown) {
    dragArmed_ = false;
    host_->StartSystemMove();
    return;
  }
  if (!leftButtonDown) dragArmed_ = false;
  list_->OnMouseMove(x, y, leftButtonDown);
}

void CProfileAppsDlg::OnMouseDoubleClick(MouseButton button, int x, int y) {
  if (button == MouseButton::Left && list_) list_->OnMouseDoubleClick(x, y);
}

void CProfileAppsDlg::OnMouseWheel(int x, int y, int delta) {
  if (list_) list_->OnMouseWheel(x, y, delta);
}

void CProfileAppsDlg::OnKeyDown(uint8_t keyCode) {
  if (keyCode == kKeyEnter || !list_) return;
  if (keyCode == kKeyDelete && !list_->IsEditing()) {
    RunCommand(kCommandRemoveApp);
    return;
  }
  list_->OnKeyDown(keyCode);
}

intptr_t CProfileAppsDlg::OnMessage(uint32_t, uintptr_t, intptr_t) {
  return 0;
}

bool CProfileAppsDlg::OnCloseRequest() {
  if (list_) {
    list_->EndEdit(true);
    host_->EndDialog(kDialogOk);
  }
  return true;
}

intptr_t CProfileAppsDlg::OnListMessage(CTransparentListBox& list, uint32_t message,
                                        uintptr_t wParam, intptr_t lParam) {
  if (message != WM_LIST_EDIT_DONE) return 0;
  // wParam: the row the edit started on (a listed application, or the new row past them).
  const std::optional<std::string> replaced =
      wParam < apps_.size() ? std::optional(apps_[wParam]) : std::nullopt;
  Add(Utf16ToUtf8(list.RowText(static_cast<int>(lParam))), replaced);
  host_->Repaint();
  return 0;
}

}  // namespace tarsel
