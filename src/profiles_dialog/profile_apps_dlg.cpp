/*
 * Shows and edits the application list file of one profile (ProfileAppsPath of the Configure
 * folder and the profile name) in a skinned list window. Run opens the frame and loads the rows,
 * and clears owner_ when the window closes. Menu items, buttons, the Delete key and in-place edits
 * all go through RunCommand or OnListMessage into Add or Remove. Add and Remove rewrite the file
 * through EditAppListFile and then call Reload, so apps_ and the rows always show what the file
 * holds after each step. After a successful add, the whole folder is scanned again so the user
 * hears of any application this profile now shares with another.
 */
#include "profiles_dialog/profile_apps_dlg.h"

#include <system_error>
#include <utility>

#include "config/utf_text.h"
#include "platform/messages.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"
#include "profiles_dialog/configure_dlg.h"
#include "profiles_dialog/profile_texts.h"
#include "skin/file_status_text.h"

namespace tarsel {

using namespace profile_texts;
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kKeyDelete = 0x2E;
constexpr int kNameIndent = 9;
// A path fits; a line longer than this is no application anyone types.
constexpr int kAppMaxLength = 1024;

// Text that is not valid UTF-8 shows as "?" rather than failing.
std::u16string Utf16(std::string_view text) {
  return Utf8ToUtf16(text).value_or(u"?");
}

// Add never asks for None or Empty, since it returns before calling this for both.
std::u16string_view ProblemText(AppNameProblem problem, Language l) {
  switch (problem) {
    case AppNameProblem::None:
    case AppNameProblem::Empty:
      return u"";
    case AppNameProblem::NotUtf8:
      return Pick(l, kAppNotUtf8);
    case AppNameProblem::RelativePath:
      return Pick(l, kAppNotANameOrPath);
    case AppNameProblem::LineBreak:
      return Pick(l, kAppLineBreak);
    case AppNameProblem::Comment:
      return Pick(l, kAppComment);
  }
  // Reached only by a value outside the listed enumerators.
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
  // In-place edits of this list end in WM_LIST_EDIT_DONE, which OnListMessage handles, and an edit
  // is capped at kAppMaxLength units.
  OpenFrame(
      windows_, owner, std::u16string(Pick(language(), kAppsTitle)) + u" \u2014 " + profile_,
      {24, 24},
      ListBoxOptions{kProfileList, ListEditMode::ProfileRename, false, kAppMaxLength, kNameIndent});
  // The rows are filled before RunFrame so the first paint already shows the file.
  Reload(std::nullopt);
  RunFrame();
  owner_ = nullptr;
}

void CProfileAppsDlg::Tell(std::u16string_view text) {
  dialogs_.ShowMessageBox(&Host(), text, Pick(language(), kAppsTitle), MessageBoxButtons::Ok);
}

// A failed read is reported, yet apps_ still takes whatever ReadAppListFile left in list, so the
// rows never disagree with apps_.
void CProfileAppsDlg::Reload(const std::optional<std::string>& select) {
  AppList list;
  if (const FileStatus read = ReadAppListFile(ProfileAppsPath(folder_, profile_), list);
      !read.ok()) {
    Tell(std::u16string(Pick(language(), kAppsReadFailed)) +
         Utf16(ProfileAppsPath(folder_, profile_).string()) + u"\n" +
         FileStatusText(read, language()));
  }
  apps_ = std::move(list.apps);
  CTransparentListBox& rows = ListBox();
  rows.Clear();
  int selected = -1;
  for (std::size_t i = 0; i < apps_.size(); ++i) {
    rows.AddRow(Utf16(apps_[i]));
    // Every match overwrites selected, so when the same text appears twice the last such row is
    // selected.
    if (select && apps_[i] == *select) selected = static_cast<int>(i);
  }
  rows.SetSelected(selected);
}

void CProfileAppsDlg::Add(const std::string& typed, const std::optional<std::string>& replaced) {
  const std::string app = TrimmedAppName(typed);
  const AppNameProblem problem = CheckAppName(app);
  // An empty name means the edit was cleared or dropped; the reload brings back the replaced row
  // and removes the new empty one.
  if (problem == AppNameProblem::Empty) {
    Reload(replaced);
    return;
  }
  if (problem != AppNameProblem::None) {
    Tell(ProblemText(problem, language()));
    Reload(replaced);
    return;
  }
  // Holds only when replaced has a value equal to app, so a brand-new name never matches here.
  if (replaced == app) {
    Reload(app);  // edited, and left as it was
    return;
  }
  const fs::path file = ProfileAppsPath(folder_, profile_);
  // Removing the old entry before adding the new one turns an edit into a single replacement
  // written in one call.
  const FileStatus written = EditAppListFile(file, [&](std::string_view text) {
    std::string edited(text);
    if (replaced) edited = RemoveApps(edited, {*replaced});
    return AddApps(edited, {app});
  });
  if (!written.ok()) {
    Tell(std::u16string(Pick(language(), kAppsWriteFailed)) + Utf16(file.string()) + u"\n" +
         FileStatusText(written, language()));
    // The file is unchanged, so the old entry is reselected.
    Reload(replaced);
    return;
  }
  Reload(app);
  // The first profile in name order gets an application two profiles list: say so.
  ProfileShelf shelf(folder_);
  // A fresh shelf is scanned, so conflicts are judged against the profiles on disk now.
  shelf.Rescan();
  for (const AppBindings::Conflict& conflict : ReadAppBindings(folder_, shelf.Rows()).conflicts) {
    // Only conflicts about this app in which this profile takes part are reported; for each one,
    // other is the profile that is not this one.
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
  const int selected = ListBox().Selected();
  // This covers nothing selected and the typed row past the listed applications.
  if (selected < 0 || static_cast<std::size_t>(selected) >= apps_.size()) {
    Tell(Pick(language(), kSelectAppToRemove));
    return;
  }
  const std::string doomed = apps_[static_cast<std::size_t>(selected)];
  const fs::path file = ProfileAppsPath(folder_, profile_);
  const FileStatus written =
      EditAppListFile(file, [&](std::string_view text) { return RemoveApps(text, {doomed}); });
  if (!written.ok()) {
    Tell(std::u16string(Pick(language(), kAppsWriteFailed)) + Utf16(file.string()) + u"\n" +
         FileStatusText(written, language()));
  }
  // The reload happens even after a failed write, so the row stays when the file kept it.
  Reload(std::nullopt);
}

void CProfileAppsDlg::RunCommand(int command) {
  // A pending edit is committed first, through OnListMessage and Add, before the command acts.
  ListBox().EndEdit(true);
  switch (command) {
    case kCommandAddAppFile: {
      const std::optional<std::string> chosen = dialogs_.OpenFile(
          &Host(), Pick(language(), kChooseApp),
          {FileFilter{std::u16string(Pick(language(), kAllFiles)), {"*"}}}, pickerFolder_.string());
      if (!chosen) return;
      // The running process names its executable with links resolved; so does the list.
      std::error_code error;
      // canonical fails, for example, on a path that no longer exists; the chosen text is then
      // added as given.
      const fs::path real = fs::canonical(*chosen, error);
      Add(error ? *chosen : real.string(), std::nullopt);
      break;
    }
    case kCommandAddAppName:
      // A new empty row, edited in place; what is typed is added when the edit ends.
      ListBox().SetSelected(ListBox().AddRow(u""));
      ListBox().BeginEdit();
      break;
    case kCommandRemoveApp:
      Remove();
      break;
    default:
      break;
  }
  Host().Repaint();
}

void CProfileAppsDlg::OnListMenu(int x, int y) {
  const Language l = language();
  const std::vector<MenuItem> items{
      {std::u16string(Pick(l, kAddExecutable)), kCommandAddAppFile},
      {std::u16string(Pick(l, kAddByName)), kCommandAddAppName},
      {std::u16string(Pick(l, kRemoveLabel)), kCommandRemoveApp},
  };
  const MenuChoice choice = Host().RunPopupMenu(items, ScreenPoint(Host(), {x, y}));
  if (choice) RunCommand(*choice);
}

// The Add button opens the same menu as a click on the list, at the button's position.
void CProfileAppsDlg::OnNewButton(int x, int y) {
  OnListMenu(x, y);
}

void CProfileAppsDlg::OnDeleteButton() {
  RunCommand(kCommandRemoveApp);
}

bool CProfileAppsDlg::OnWindowKey(uint8_t keyCode) {
  // While a row is being edited, the key is left to the edit box.
  if (keyCode != kKeyDelete || ListBox().IsEditing()) return false;
  RunCommand(kCommandRemoveApp);
  return true;
}

void CProfileAppsDlg::BeforePaint() {
  // A typed row whose edit was dropped holds nothing and names nothing.
  CTransparentListBox& rows = ListBox();
  // Reload builds exactly apps_.size() rows, so the only extra one is the row added for typing;
  // the last row is deleted once that edit has ended without a reload.
  if (!rows.IsEditing() && rows.RowCount() > static_cast<int>(apps_.size())) {
    rows.DeleteRow(rows.RowCount() - 1);
  }
}

SkinnedListWindow::FrameTexts CProfileAppsDlg::Texts() const {
  const Language l = language();
  return {Pick(l, kAppsTitle), Pick(l, kAddLabel), Pick(l, kRemoveLabel)};
}

intptr_t CProfileAppsDlg::OnListMessage(CTransparentListBox& list, uint32_t message,
                                        uintptr_t wParam, intptr_t lParam) {
  if (message != WM_LIST_EDIT_DONE) return 0;
  // wParam: the row the edit started on (a listed application, or the new row past them).
  const std::optional<std::string> replaced =
      wParam < apps_.size() ? std::optional(apps_[wParam]) : std::nullopt;
  Add(Utf16ToUtf8(list.RowText(static_cast<int>(lParam))), replaced);
  Host().Repaint();
  return 0;
}

}  // namespace tarsel
