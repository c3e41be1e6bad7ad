#include "profiles_dialog/configure_dlg.h"

#include <algorithm>
#include <array>
#include <utility>

#include "config/language.h"
#include "config/utf_text.h"
#include "platform/messages.h"
#include "profiles/profile_apps.h"
#include "profiles_dialog/profile_apps_dlg.h"

namespace tarsel {
namespace {

constexpr int kDialogOk = 1;
constexpr uint8_t kKeyEnter = 13;
constexpr Rgb kWhite{255, 255, 255};
constexpr Size kFallbackSize{264, 630};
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
  dialogs_.ShowMessageBox(host_.get(), lines, Pick(language(), u"Profile", u"配置管理"),
                          MessageBoxButtons::Ok);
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
  host_ = windows_.CreateSkinnedWindow(*this, &owner.window);
  OnInitDialog();
  host_->RunModal();
  list_.reset();
  host_.reset();
  owner_ = nullptr;
  config_ = nullptr;
}

Language CConfigureDlg::language() const {
  return owner_ ? owner_->language : Language::English;
}

ProfileCommandContext CConfigureDlg::Context() {
  return {shelf_, *config_, dialogs_, host_.get(), language(), homeFolder_};
}

void CConfigureDlg::OnInitDialog() {
  skinFolder_ = SkinFolder(owner_->resourceFolder, language()) / "Config/";
  host_->SetTitle(Pick(language(), u"Profile", u"配置"));
  if (!host_->SizeToBackground()) host_->Resize(kFallbackSize);
  const Rect mainWindow = owner_->window.ScreenRect();
  host_->MoveTo({mainWindow.left - 1, mainWindow.top - 1});

  // Rows keep the shelf's order, so a row's index is its profile's.
  list_ = std::make_unique<CTransparentListBox>(
      *host_, *this,
      ListBoxOptions{kProfileList, ListEditMode::ProfileRename, false, kNameMaxLength,
                     kNameIndent});
  list_->SetListFont(15, u"Arial", kWhite, Rgb{0, 255, 255}, true, Rgb{0, 0, 0}, 2);

  // A folder that cannot be made shows as an empty list; New then says why.
  (void)shelf_.Open();
  FillList(std::nullopt);
  dragArmed_ = pressedOnList_ = false;
  host_->Show(ShowState::Normal);
}

void CConfigureDlg::FillList(const std::optional<std::u16string>& select) {
  list_->Clear();
  for (const ProfileEntry& row : shelf_.Rows()) list_->AddRow(row.name);
  list_->SetSelected(select ? list_->FindExact(*select) : -1);
}

std::optional<std::size_t> CConfigureDlg::SelectedRow() const {
  const int selected = list_->Selected();
  if (selected < 0) return std::nullopt;
  return static_cast<std::size_t>(selected);
}

void CConfigureDlg::RunCommand(int command) {
  // An edit still open is settled first, so the command sees the name the user typed.
  list_->EndEdit(true);
  ProfileCommandContext context = Context();
  if (command == kCommandProfileApplications) {
    const std::optional<std::size_t> row = SelectedRow();
    if (!ProfileSelectedFor(context, command, row) || *row >= shelf_.Rows().size()) return;
    const std::u16string name = shelf_.Rows()[*row].name;
    const DialogOwner owner{*host_, language(), owner_->programFolder, owner_->resourceFolder};
    CProfileAppsDlg(windows_, dialogs_, shelf_.Folder(), homeFolder_).Run(owner, name);
    host_->Repaint();
    return;
  }
  const std::vector<AppBindings::Conflict> before = Conflicts();
  FillList(RunProfileCommand(context, command, SelectedRow()));
  host_->Repaint();
  TellNewConflicts(before);
}

void CConfigureDlg::ShowMenu(int x, int y) {
  std::vector<MenuItem> items;
  for (const int command : kMenuCommands) {
    items.push_back({std::u16string(ProfileCommandText(command, language())), command});
  }
  const MenuChoice choice = host_->RunPopupMenu(items, ScreenPoint(*host_, {x, y}));
  if (choice) RunCommand(*choice);
}

SkinSource CConfigureDlg::Skin() const {
  return {skinFolder_.string(), "Config.png"};
}

void CConfigureDlg::OnPaint(Canvas& canvas) {
  const Language l = language();
  canvas.DrawSkinImage("Config.png", 0, 0);
  canvas.DrawSkinText(Pick(l, u"Profile", u"配置"), 10, 10, kWhite, 15);
  canvas.DrawSkinImage("button-close-normal.png", 247, 10);
  canvas.DrawSkinImage("New.png", 13, 575);
  canvas.DrawSkinText(Pick(l, u"New", u"新建"), 30, 578, kWhite, 16);
  canvas.DrawSkinImage("Delete.png", 183, 575);
  canvas.DrawSkinText(Pick(l, u"Delete", u"删除"), 200, 578, kWhite, 16);
  if (list_) list_->Paint(canvas);
}

void CConfigureDlg::OnMouseDown(MouseButton button, int x, int y) {
  dragArmed_ = pressedOnList_ = false;
  if (!list_) return;
  if (button == MouseButton::Right) {
    if (list_->Contains(x, y)) {
      list_->EndEdit(true);
      ShowMenu(x, y);
    }
    return;
  }
  if (list_->OnMouseDown(x, y)) {
    pressedOnList_ = true;
    return;
  }
  // A press elsewhere ends an open edit, keeping what was typed.
  list_->EndEdit(true);
  // Anywhere off the list and the buttons the window can be dragged.
  dragArmed_ = !kProfileCloseBox.Contains(x, y) && !kProfileNewButton.Contains(x, y) &&
               !kProfileDeleteButton.Contains(x, y);
}

void CConfigureDlg::OnMouseUp(MouseButton button, int x, int y) {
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
    RunCommand(kCommandNewProfile);
  } else if (kProfileDeleteButton.Contains(x, y)) {
    RunCommand(kCommandDeleteProfile);
  }
}

void CConfigureDlg::OnMouseMove(int x, int y, bool leftButtonDown) {
  if (!list_) return;
  if (dragArmed_ && leftButtonDown) {
    dragArmed_ = false;
    host_->StartSystemMove();
    return;
  }
  if (!leftButtonDown) dragArmed_ = false;
  list_->OnMouseMove(x, y, leftButtonDown);
}

void CConfigureDlg::OnMouseDoubleClick(MouseButton button, int x, int y) {
  if (button == MouseButton::Left && list_) list_->OnMouseDoubleClick(x, y);
}

void CConfigureDlg::OnMouseWheel(int x, int y, int delta) {
  if (list_) list_->OnMouseWheel(x, y, delta);
}

void CConfigureDlg::OnKeyDown(uint8_t keyCode) {
  // Enter belongs to the in-place editor (which has its own notice); it never ends the window.
  if (keyCode == kKeyEnter || !list_) return;
  list_->OnKeyDown(keyCode);
}

intptr_t CConfigureDlg::OnMessage(uint32_t, uintptr_t, intptr_t) {
  return 0;
}

bool CConfigureDlg::OnCloseRequest() {
  if (list_) {
    list_->EndEdit(true);
    host_->EndDialog(kDialogOk);
  }
  return true;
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
  host_->Repaint();
  TellNewConflicts(before);
  return 0;
}

}  // namespace tarsel
