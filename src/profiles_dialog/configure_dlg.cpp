#include "profiles_dialog/configure_dlg.h"

#include <algorithm>
#include <array>
#include <utility>

#include "config/language.h"
#include "config/utf_text.h"
#include "platform/messages.h"
#include "profiles/profile_apps.h"
#include "profiles_dialog/profile_apps_dlg.h"
#include "profiles_dialog/profile_texts.h"

namespace tarsel {

using namespace profile_texts;
namespace {

// Names stay well inside a file name's 255 bytes even when every unit takes three in UTF-8.
constexpr int kNameMaxLength = 80;
// The list spans the window from edge to edge; its names start in line with the title above.
constexpr int kNameIndent = 9;

constexpr std::array kMenuCommands{kCommandNewProfile,    kCommandCopyProfile,
                                   kCommandSaveProfile,   kCommandLoadProfile,
                                   kCommandDeleteProfile, kCommandProfileApplications};

bool SameConflict(const AppBindings::Conflict& a, const AppBindings::Conflict& b) {
  return a.app == b.app && a.taken == b.taken && a.ignored == b.ignored;
}

}  // namespace

std::vector<AppBindings::Conflict> CConfigureDlg::Conflicts() const {
  ProfileShelf shelf(shelf_.Folder());
  shelf.Rescan();
  return ReadAppBindings(shelf.Folder(), shelf.Rows()).conflicts;
}

void CConfigureDlg::TellNewConflicts(const std::vector<AppBindings::Conflict>& before) {
  // A copy lists what its profile lists, and a rename can change which comes first: each
  // application two profiles list goes to the first in name order, and the user hears which.
  std::u16string lines;
  for (const AppBindings::Conflict& c : Conflicts()) {
    if (std::any_of(before.begin(), before.end(),
                    [&](const AppBindings::Conflict& b) { return SameConflict(b, c); })) {
      continue;
    }
    const std::u16string app = Utf8ToUtf16(c.app).value_or(u"?");
    lines += language() == Language::Chinese
                 ? u"“" + app + u"”：配置“" + c.taken + u"”和“" + c.ignored +
                       u"”都列出了它，按名称顺序在前的“" + c.taken + u"”将被应用。\n"
                 : u"\u201C" + app + u"\u201D is listed by \u201C" + c.taken +
                       u"\u201D and \u201C" + c.ignored + u"\u201D; \u201C" + c.taken +
                       u"\u201D comes first in name order and is applied.\n";
  }
  if (lines.empty()) return;
  dialogs_.ShowMessageBox(&Host(), lines, Pick(language(), kManagerCaption), MessageBoxButtons::Ok);
}

CConfigureDlg::CConfigureDlg(WindowFactory& windows, Dialogs& dialogs,
                             std::filesystem::path dataFolder, std::filesystem::path homeFolder)
    : windows_(windows),
      dialogs_(dialogs),
      dataFolder_(std::move(dataFolder)),
      homeFolder_(std::move(homeFolder)),
      shelf_(ProfileFolderOf(dataFolder_)) {}

CConfigureDlg::~CConfigureDlg() = default;

void CConfigureDlg::Run(const DialogOwner& owner, Configuration& config) {
  owner_ = &owner;
  config_ = &config;
  OnInitDialog();
  RunFrame();
  owner_ = nullptr;
  config_ = nullptr;
}

Language CConfigureDlg::language() const {
  return owner_ ? owner_->language : Language::English;
}

ProfileCommandContext CConfigureDlg::Context() {
  return {shelf_, *config_, dialogs_, &Host(), language(), homeFolder_};
}

void CConfigureDlg::OnInitDialog() {
  // Rows keep the shelf's order, so a row's index is its profile's.
  OpenFrame(windows_, *owner_, std::u16string(Pick(language(), kManagerTitle)), {-1, -1},
            ListBoxOptions{kProfileList, ListEditMode::ProfileRename, false, kNameMaxLength,
                           kNameIndent});
  // A folder that cannot be made shows as an empty list; New then says why.
  (void)shelf_.Open();
  FillList(std::nullopt);
}

void CConfigureDlg::FillList(const std::optional<std::u16string>& select) {
  CTransparentListBox& list = ListBox();
  list.Clear();
  for (const ProfileEntry& row : shelf_.Rows()) list.AddRow(row.name);
  list.SetSelected(select ? list.FindExact(*select) : -1);
}

std::optional<std::size_t> CConfigureDlg::SelectedRow() const {
  const int selected = List()->Selected();
  if (selected < 0) return std::nullopt;
  return static_cast<std::size_t>(selected);
}

void CConfigureDlg::RunCommand(int command) {
  // An edit still open is settled first, so the command sees the name the user typed.
  ListBox().EndEdit(true);
  ProfileCommandContext context = Context();
  if (command == kCommandProfileApplications) {
    const std::optional<std::size_t> row = SelectedRow();
    if (!ProfileSelectedFor(context, command, row) || *row >= shelf_.Rows().size()) return;
    const std::u16string name = shelf_.Rows()[*row].name;
    const DialogOwner owner{Host(), language(), owner_->programFolder, owner_->resourceFolder};
    CProfileAppsDlg(windows_, dialogs_, shelf_.Folder(), homeFolder_).Run(owner, name);
    Host().Repaint();
    return;
  }
  const std::vector<AppBindings::Conflict> before = Conflicts();
  FillList(RunProfileCommand(context, command, SelectedRow()));
  Host().Repaint();
  TellNewConflicts(before);
}

void CConfigureDlg::OnListMenu(int x, int y) {
  std::vector<MenuItem> items;
  for (const int command : kMenuCommands) {
    items.push_back({std::u16string(ProfileCommandText(command, language())), command});
  }
  const MenuChoice choice = Host().RunPopupMenu(items, ScreenPoint(Host(), {x, y}));
  if (choice) RunCommand(*choice);
}

void CConfigureDlg::OnNewButton(int, int) {
  RunCommand(kCommandNewProfile);
}

void CConfigureDlg::OnDeleteButton() {
  RunCommand(kCommandDeleteProfile);
}

SkinnedListWindow::FrameTexts CConfigureDlg::Texts() const {
  const Language l = language();
  return {Pick(l, kManagerTitle), Pick(l, kNewLabel), Pick(l, kDeleteLabel)};
}

intptr_t CConfigureDlg::OnListMessage(CTransparentListBox& list, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam) {
  if (message != WM_LIST_EDIT_DONE) return 0;
  // wParam is the row the edit started on, which is its profile's index; lParam is where the
  // list put the typed name.
  const std::u16string typed = list.RowText(static_cast<int>(lParam));
  ProfileCommandContext context = Context();
  const std::vector<AppBindings::Conflict> before = Conflicts();
  FillList(RenameProfile(context, static_cast<std::size_t>(wParam), typed));
  Host().Repaint();
  TellNewConflicts(before);
  return 0;
}

}  // namespace tarsel
