#include "keyassign_dialog/key_map_dialog.h"

#include <algorithm>

#include "config/key_table.h"
#include "keyassign_dialog/key_map_texts.h"
#include "platform/messages.h"

namespace tarsel {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kLightGrey{192, 192, 192};
constexpr Rgb kControlFill{109, 109, 109};
constexpr int kTextHeight = 14;
constexpr uint32_t kDefaultCount = kDefaultButtonCount;
constexpr uint8_t kMacroFunctionType = 4;
constexpr std::size_t kMaxCombination = 3;

// Virtual-key codes of the keys a list or tree moves by.
bool IsNavigationKey(uint8_t keyCode) {
  return (keyCode >= 0x21 && keyCode <= 0x28) || keyCode == 0x6B || keyCode == 0x6D;
}

std::u16string PathOf(const ActionRecord& record) {
  std::u16string path;
  for (std::size_t unit = 0; unit + 1 < kActionPathUnits; ++unit) {
    const char16_t c =
        static_cast<char16_t>(record.path[2 * unit] | (record.path[2 * unit + 1] << 8));
    if (c == 0) break;
    path.push_back(c);
  }
  return path;
}

struct TabPlace {
  int captionX;
  int markerX;
};
constexpr TabPlace kTabPlaces[4] = {{6, 35}, {115, 115}, {182, 200}, {259, 280}};

}  // namespace

CKeyMap::CKeyMap(const KeyMapServices& services)
    : services_(services), hook_(services.keys), hostPage_(services.dialogs, services.homeFolder) {
  tree_.Place(kFunctionTreePlace.x, kFunctionTreePlace.y, kFunctionTreePlace.width,
              kFunctionTreePlace.height);
  macroList_.Place(kMacroListPlace.x, kMacroListPlace.y, kMacroListPlace.width,
                   kMacroListPlace.height);
  // The list is a flat tree in the capture fields' colours.
  macroList_.SetBackgroundMode(VividTree::BackgroundMode::Solid);
  macroList_.SetSolidColour(kControlFill);
  macroList_.SetShowSelectionAlways(true);
  // The key's current function stays visible when the tree does not have the focus.
  tree_.SetShowSelectionAlways(true);
}

CKeyMap::~CKeyMap() {
  if (host_) (void)Close(kKeyMapResultCancel);
}

std::optional<PendingAssignment> CKeyMap::Run(const DialogOwner& owner,
                                              const KeyAssignmentRequest& request,
                                              const MacroLibrary& library) {
  Open(&owner.window, owner.language, owner.resourceFolder, request, library);
  const int result = host_->RunModal();
  return Close(result);
}

void CKeyMap::Open(WindowHost* owner, Language language, const std::filesystem::path& programFolder,
                   const KeyAssignmentRequest& request, const MacroLibrary& library) {
  if (host_) (void)Close(kKeyMapResultCancel);
  language_ = language;
  programFolder_ = programFolder;
  library_ = &library;
  hostPage_.SetLanguage(language);
  keyIndex_ = static_cast<uint8_t>(std::min<std::size_t>(request.keyIndex, kKeyCount - 1));
  keyCode_ = request.keyCode;
  keyEnabled_ = request.keyEnabled;
  workingRecord_ = request.record;
  result_.reset();
  host_ = services_.windows.CreateSkinnedWindow(*this, owner);
  OnInitDialog();
  host_->Show(ShowState::Normal);
  host_->Repaint();
}

std::optional<PendingAssignment> CKeyMap::Close(int result) {
  if (hookInstalled_) hook_.removehook();
  hookInstalled_ = false;
  // The edits belong to the window and go before it.
  singleEdit_.reset();
  combineEdit_.reset();
  host_.reset();
  pressedControl_ = nullptr;
  if (result != kKeyMapResultOk) return std::nullopt;
  return pending_;
}

ActionRecord& CKeyMap::Record() {
  return workingRecord_;
}

SkinSource CKeyMap::Skin() const {
  const std::filesystem::path folder = SkinFolder(programFolder_, language_) / "Custom/";
  return {folder.string(), "Custom_BK.png"};
}

void CKeyMap::OnInitDialog() {
  if (!host_->SizeToBackground()) host_->Resize(kKeyMapFallbackSize);
  regions_ = KeyMapRegions();
  page_ = PageSingleCombine;
  lastHovered_ = kNoRegion;
  hoveredBrowseRow_ = -1;
  dragArmed_ = clickArmed_ = false;
  firstFocusKeeps_ = false;
  pending_ = PendingAssignment{};
  CreateControls();

  tree_.LoadResourceBitmaps();
  tree_.SetBackgroundMode(VividTree::BackgroundMode::Solid);

  // The current function of a basic-function record, in the interface's language.
  const ActionRecord& record = Record();
  pending_.functionLabel.clear();
  if (record.kind == KindBasic) {
    const KeyMapEntry code{record.data[0], record.data[1], record.data[2], record.data[3]};
    for (const BasicFunction& f : BasicFunctions()) {
      if (f.code == code) {
        pending_.functionLabel = Text(f.english, f.chinese);
        break;
      }
    }
  }
  BuildFunctionTree();
  FillMacroList();

  pending_.keys.fill(0);
  pending_.count = 0;
  hostState_ = HostActionState{};
  RestorePage();

  // A disabled key shows the tick box ticked.
  regions_[kKeyMapTick].state = keyEnabled_ ? 0 : 1;
  pending_.keyEnabled = keyEnabled_ ? 1 : 0;

  hookInstalled_ = hook_.installhook(host_->Messages(), 0);
}

void CKeyMap::CreateControls() {
  EditFieldOptions options;
  options.centred = true;
  options.textColour = kWhite;
  options.background = kControlFill;
  options.font = TextStyle{u"Arial", kTextHeight, 300};
  options.fieldId = kSingleEditId;
  singleEdit_ = host_->CreateEditField(kSingleEditPlace.ClientRect(), options, *this);
  options.fieldId = kCombineEditId;
  combineEdit_ = host_->CreateEditField(kCombineEditPlace.ClientRect(), options, *this);
  // Keys go to the capture, never into the text, with or without a key source.
  for (EditField* edit : {singleEdit_.get(), combineEdit_.get()}) {
    if (edit) edit->SetKeyCapture(true);
  }
  ShowPageControls();
}

void CKeyMap::BuildFunctionTree() {
  tree_.DeleteAllItems();
  tree_.SetFocus(false);
  const std::span<const BasicFunction> functions = BasicFunctions();
  // The function items under each category, in table order: 2 plain items, then 8, 7 and 6.
  constexpr std::size_t kChildren[5] = {0, 0, 8, 7, 6};
  std::size_t next = 0;
  auto matches = [this](VividTree::Item item) {
    return !pending_.functionLabel.empty() && tree_.GetItemText(item) == pending_.functionLabel;
  };
  for (std::size_t top = 0; top < kTreeTopLevel.size(); ++top) {
    const FunctionCategory& category = kTreeTopLevel[top];
    std::u16string text;
    if (category.isCategory) {
      text = std::u16string(Text(category.name.english, category.name.chinese));
    } else {
      const BasicFunction& f = functions[next++];
      text = std::u16string(Text(f.english, f.chinese));
    }
    const VividTree::Item parent = tree_.InsertItem(std::move(text));
    if (matches(parent)) tree_.SelectItem(parent);
    for (std::size_t c = 0; c < kChildren[top] && next < functions.size(); ++c) {
      const BasicFunction& f = functions[next++];
      const VividTree::Item item =
          tree_.InsertItem(std::u16string(Text(f.english, f.chinese)), parent);
      if (matches(item)) {
        tree_.SelectItem(item);
        tree_.Expand(parent, VividTree::ExpandAction::Expand);
      }
    }
  }
}

void CKeyMap::FillMacroList() {
  macroList_.DeleteAllItems();
  if (!library_) return;
  for (std::u16string& name : MacroNames(*library_)) macroList_.InsertItem(std::move(name));
}

void CKeyMap::RestorePage() {
  const ActionRecord& record = Record();
  pending_.kind = record.kind;
  switch (record.kind) {
    case KindSingle:
    case KindCombine: {
      EditField* edit = record.kind == KindSingle ? singleEdit_.get() : combineEdit_.get();
      std::u16string text;
      if (record.kind == KindSingle) {
        text = labels_.LabelOf(record.data[0]);
      } else {
        std::size_t shown = 0;
        for (uint8_t code : record.data) {
          if (code == 0) continue;
          if (shown++ > 0) text += u"+ ";
          text += labels_.LabelOf(code);
          if (shown == kMaxCombination) break;
        }
      }
      if (edit) {
        edit->SetText(text);
        edit->SetFocus();
        edit->MoveCaretToEnd();
      }
      // After the focus, so that the capture the focus starts does not wipe them.
      pending_.keys = record.data;
      pending_.count =
          record.kind == KindSingle ? 1 : std::min<uint32_t>(record.dataLength, kMaxCombination);
      firstFocusKeeps_ = true;
      break;
    }
    case KindMacro:
      if (record.data[0] == kMacroFunctionType) {
        page_ = PageMacro;
        const VividTree::Item line = record.data[2];
        if (static_cast<std::size_t>(line) < macroList_.GetCount()) macroList_.SelectItem(line);
      }
      break;
    case KindBasic:
      page_ = PageBasic;
      break;
    case KindPlaySound:
    case KindStartup:
    case KindOpenFile:
    case KindOpenFolder:
      page_ = PageAdvance;
      pending_.hostPath = PathOf(record);
      hostState_.hostRow = static_cast<uint8_t>(record.kind - KindPlaySound);
      break;
    default:  // nothing assigned, or a kind this program does not know: an empty first page
      break;
  }
  ShowPageControls();
}

void CKeyMap::ShowPageControls() {
  const bool edits = page_ == PageSingleCombine;
  for (EditField* edit : {singleEdit_.get(), combineEdit_.get()}) {
    if (edit) edit->SetVisible(edits);
  }
  tree_.SetVisible(page_ == PageBasic);
  macroList_.SetVisible(page_ == PageMacro);
  if (page_ != PageBasic) tree_.SetFocus(false);
  if (page_ != PageMacro) macroList_.SetFocus(false);
}

void CKeyMap::OnPaint(Canvas& canvas) {
  // Caption: the prefix and the key's label.
  std::u16string caption(Text(kCaptionPrefix.english, kCaptionPrefix.chinese));
  caption += labels_.LabelOf(keyCode_);
  canvas.DrawSkinText(caption, 2, 2, kWhite, kTextHeight);
  for (int r = kKeyMapClose; r <= kKeyMapTabAdvance; ++r) {
    canvas.DrawSkinImage(RegionPicture(regions_[r]), regions_[r].rect.left, regions_[r].rect.top);
  }
  PaintPage(canvas);

  canvas.DrawSkinImage(RegionPicture(regions_[kKeyMapTick]), 19, 251);
  canvas.DrawSkinText(Text(kDisableLabel.english, kDisableLabel.chinese), 34, 249, kWhite,
                      kTextHeight);
  for (int r = kKeyMapDefault; r <= kKeyMapSave; ++r) {
    canvas.DrawSkinImage(RegionPicture(regions_[r]), regions_[r].rect.left, regions_[r].rect.top);
  }
  canvas.DrawSkinText(Text(kDefaultLabel.english, kDefaultLabel.chinese), 158, 248, kWhite,
                      kTextHeight);
  // The Chinese label is narrower, so it starts further right to stay centred on the button.
  canvas.DrawSkinText(Text(kCancelLabel.english, kCancelLabel.chinese),
                      language_ == Language::Chinese ? 218 : 213, 248, kWhite, kTextHeight);
  canvas.DrawSkinText(Text(kSaveLabel.english, kSaveLabel.chinese), 272, 248, kWhite, kTextHeight);

  // The child controls paint over the dialog.
  tree_.Paint(canvas);
  macroList_.Paint(canvas);
}

void CKeyMap::PaintPage(Canvas& canvas) {
  canvas.DrawSkinImage(RegionPicture(regions_[kKeyMapTabStrip]), 0, 30);
  canvas.DrawSkinImage("cursor.png", kTabPlaces[page_].markerX, 30);
  for (int tab = 0; tab < 4; ++tab) {
    canvas.DrawSkinText(Text(kTabCaptions[tab].english, kTabCaptions[tab].chinese),
                        kTabPlaces[tab].captionX, 39, tab == page_ ? kWhite : kLightGrey,
                        kTextHeight);
  }
  if (page_ == PageSingleCombine) {
    canvas.DrawSkinText(Text(kSingleLabel.english, kSingleLabel.chinese), 20, 69, kLightGrey,
                        kTextHeight);
    canvas.DrawSkinText(Text(kCombineLabel.english, kCombineLabel.chinese), 20, 119, kLightGrey,
                        kTextHeight);
  } else if (page_ == PageAdvance) {
    hostPage_.Paint(canvas, hostState_, pending_, hoveredBrowseRow_);
  }
}

VividTree* CKeyMap::ActiveControl() {
  if (page_ == PageBasic) return &tree_;
  if (page_ == PageMacro) return &macroList_;
  return nullptr;
}

void CKeyMap::OnMouseDown(MouseButton button, int x, int y) {
  if (!host_ || button != MouseButton::Left) return;
  if (VividTree* control = ActiveControl(); control && control->Contains(x, y)) {
    pressedControl_ = control;
    control->OnMouseDown(x, y);
    clickArmed_ = dragArmed_ = false;
    host_->Repaint();
    return;
  }
  clickArmed_ = true;
  dragArmed_ = KeyMapHitTest(regions_, x, y) == kNoRegion;
}

void CKeyMap::OnMouseUp(MouseButton button, int x, int y) {
  if (!host_ || button != MouseButton::Left) return;
  if (pressedControl_) {
    pressedControl_->OnMouseUp(x, y);
    pressedControl_ = nullptr;
    host_->Repaint();
    return;
  }
  dragArmed_ = false;
  // Only a click that began in this window acts (not the end of the click that opened it).
  if (!clickArmed_) return;
  clickArmed_ = false;
  Click(KeyMapHitTest(regions_, x, y), x, y);
}

void CKeyMap::OnMouseMove(int x, int y, bool leftButtonDown) {
  if (!host_) return;
  if (pressedControl_) {
    if (pressedControl_->OnMouseMove(x, y, leftButtonDown)) host_->Repaint();
    return;
  }
  const int hovered = KeyMapHitTest(regions_, x, y);
  bool repaint = false;
  if (hovered != lastHovered_) {
    lastHovered_ = hovered;
    repaint = UpdateHover(regions_, hovered);
  }
  if (page_ == PageAdvance) {
    const int browse = BrowseRowAt(x, y);
    if (browse != hoveredBrowseRow_) {
      hoveredBrowseRow_ = browse;
      repaint = true;
    }
  }
  if (repaint) host_->Repaint();
  // The borderless window moves while the left button, pressed on no button, is held.
  if (hovered == kNoRegion && dragArmed_ && leftButtonDown) {
    dragArmed_ = clickArmed_ = false;
    host_->StartSystemMove();
  }
}

void CKeyMap::OnMouseDoubleClick(MouseButton button, int x, int y) {
  if (!host_ || button != MouseButton::Left) return;
  if (VividTree* control = ActiveControl(); control && control->OnMouseDoubleClick(x, y)) {
    host_->Repaint();
  }
}

void CKeyMap::OnMouseWheel(int x, int y, int delta) {
  if (VividTree* control = ActiveControl(); control && control->OnMouseWheel(x, y, delta)) {
    host_->Repaint();
  }
}

void CKeyMap::OnFocusLost() {
  dragArmed_ = clickArmed_ = false;
  if (pressedControl_) {
    pressedControl_->OnMouseUp(-1, -1);
    pressedControl_ = nullptr;
  }
}

void CKeyMap::OnKeyDown(uint8_t keyCode) {
  // Without a key capture the window still takes navigation keys for its list and tree; Enter
  // and Escape do nothing here, so they never close the dialog.
  if (NavigateControls(keyCode)) host_->Repaint();
}

bool CKeyMap::NavigateControls(uint8_t keyCode) {
  VividTree* control = ActiveControl();
  if (!control || !IsNavigationKey(keyCode)) return false;
  control->SetFocus(true);
  return control->OnKeyDown(keyCode);
}

intptr_t CKeyMap::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_HOOK_KEY && hookInstalled_ && host_) {
    const uint8_t keyCode = static_cast<uint8_t>(wParam & 0xFF);
    const HookKeyEvent event = ParseHookKeyParam(lParam);
    if (event.release) return 0;
    // On the macro and tree pages keys move through the list; the capture is on the first page.
    // A held key moves on in a list, but is one key in a combination.
    if (page_ == PageMacro || page_ == PageBasic) {
      if (NavigateControls(keyCode)) host_->Repaint();
    } else if (!event.repeat) {
      CaptureKey(keyCode);
    }
  }
  return 0;
}

bool CKeyMap::OnCloseRequest() {
  End(kKeyMapResultCancel);
  return false;
}

void CKeyMap::OnEditFocusGained(int fieldId) {
  const uint8_t kind = fieldId == kSingleEditId ? KindSingle : KindCombine;
  if (fieldId != kSingleEditId && fieldId != kCombineEditId) return;
  // Focus coming back to the field that already captures (the window activated again, a message
  // box closed) keeps what was captured: the field still shows it.
  if (pending_.kind == kind) {
    firstFocusKeeps_ = false;
    return;
  }
  pending_.kind = kind;
  pending_.count = 0;
  pending_.keys.fill(0);
  EditField* other = kind == KindSingle ? combineEdit_.get() : singleEdit_.get();
  if (other) other->SetText(u"");
}

bool CKeyMap::OnEditContextMenu(int fieldId, Point clientPoint) {
  if (fieldId != kCombineEditId || !host_) return false;
  const std::vector<MenuItem> items{
      {std::u16string(Text(kDeleteAll.english, kDeleteAll.chinese)), kCommandDeleteAll}};
  if (host_->RunPopupMenu(items, ScreenPoint(*host_, clientPoint)) == kCommandDeleteAll) {
    DeleteAllKeys();
  }
  return true;
}

void CKeyMap::DeleteAllKeys() {
  if (combineEdit_) combineEdit_->SetText(u"");
  pending_.keys.fill(0);
  pending_.count = 0;
}

void CKeyMap::CaptureKey(uint8_t keyCode) {
  // A key the keyboard cannot send would make the assigned key dead.
  if (labels_.UsageOf(keyCode) == 0) return;
  if (pending_.kind == KindSingle) {
    pending_.keys[0] = keyCode;
    pending_.count = 1;
    if (singleEdit_) {
      singleEdit_->SetText(labels_.LabelOf(keyCode));
      singleEdit_->MoveCaretToEnd();
    }
  } else if (pending_.kind == KindCombine) {
    // A combination holds each key once: a key already in it is still held and repeating,
    // however the repeat was told. A full combination starts afresh with any key.
    const auto taken = pending_.keys.begin() + pending_.count;
    if (pending_.count < kMaxCombination &&
        std::find(pending_.keys.begin(), taken, keyCode) != taken) {
      return;
    }
    if (pending_.count >= kMaxCombination) {
      pending_.keys.fill(0);
      pending_.count = 0;
    }
    pending_.keys[pending_.count++] = keyCode;
    ShowCombination();
  }
}

void CKeyMap::ShowCombination() {
  if (!combineEdit_) return;
  std::u16string text;
  for (uint32_t i = 0; i < pending_.count; ++i) {
    if (i > 0) text += u"+ ";
    text += labels_.LabelOf(pending_.keys[i]);
  }
  combineEdit_->SetText(text);
  combineEdit_->MoveCaretToEnd();
}

void CKeyMap::End(int result) {
  if (result_) return;
  result_ = result;
  if (host_) host_->EndDialog(result);
}

void CKeyMap::Click(int region, int x, int y) {
  bool repaint = false;
  switch (region) {
    case kKeyMapClose:
      End(kKeyMapResultCancel);
      break;
    case kKeyMapTabSingleCombine:
    case kKeyMapTabMacro:
    case kKeyMapTabBasic:
    case kKeyMapTabAdvance:
      ClickTab(region);
      repaint = true;
      break;
    case kKeyMapTick:
      regions_[kKeyMapTick].state = 1 - regions_[kKeyMapTick].state;
      repaint = true;
      break;
    case kKeyMapDefault:
      pending_.count = kDefaultCount;
      End(kKeyMapResultOk);
      break;
    case kKeyMapCancel:
      pending_.keys.fill(0);
      pending_.count = 0;
      End(kKeyMapResultCancel);
      break;
    case kKeyMapSave:
      Save();
      break;
    default:  // the tab strip, or no button
      break;
  }
  // Every click reaches the Advance page while it is shown, buttons and its own tab included.
  if (page_ == PageAdvance) {
    repaint = hostPage_.Click(x, y, hostState_, pending_, host_.get()) || repaint;
    // A host action needs a path: a row chosen without one gives the key its own function.
    if (region == kKeyMapSave && IsHostActionKind(pending_.kind) && pending_.hostPath.empty()) {
      pending_.kind = KindDefault;
    }
  }
  if (repaint && host_ && !result_) host_->Repaint();
}

void CKeyMap::ClickTab(int region) {
  const KeyMapPage target = static_cast<KeyMapPage>(region - kKeyMapTabSingleCombine);
  // Leaving a page for the capture or the host-action page starts that choice afresh. The key's
  // record stays as it is: the compiler writes it whole for whatever is saved, and a cancelled
  // dialog must leave it untouched.
  if (target == PageSingleCombine && page_ != PageSingleCombine) {
    for (EditField* edit : {singleEdit_.get(), combineEdit_.get()}) {
      if (edit) edit->SetText(u"");
    }
    pending_.keys[0] = 0;
    pending_.count = 0;
    pending_.kind = KindSingle;
    page_ = PageSingleCombine;
    ShowPageControls();
    if (singleEdit_) singleEdit_->SetFocus();
  } else if (target == PageBasic && page_ != PageBasic) {
    tree_.SelectItem(tree_.GetRootItem());
  } else if (target == PageAdvance && page_ != PageAdvance) {
    pending_.keys[0] = 0;
    pending_.count = 0;
    for (EditField* edit : {singleEdit_.get(), combineEdit_.get()}) {
      if (edit) edit->SetText(u"");
    }
    pending_.kind = KindNone;
    hostPage_.Enter(hostState_);
  }
  if (target == PageAdvance) {
    hostState_.radioCell = kNoHostRow;
  } else {
    hostState_.hostRow = hostState_.radioCell = kNoHostRow;
  }
  page_ = target;
  ShowPageControls();
}

void CKeyMap::Save() {
  const uint8_t tickEnabled = regions_[kKeyMapTick].state == 0 ? 1 : 0;
  switch (page_) {
    case PageSingleCombine: {
      pending_.keyEnabled = tickEnabled;
      const auto end = std::find(pending_.keys.begin(), pending_.keys.end(), uint8_t{0});
      pending_.count = static_cast<uint32_t>(end - pending_.keys.begin());
      if (pending_.count == 0) pending_.kind = KindDefault;
      End(kKeyMapResultOk);
      break;
    }
    case PageMacro: {
      pending_.kind = KindMacro;
      const VividTree::Item line = macroList_.GetSelectedItem();
      pending_.macroIndex = line;
      if (line == VividTree::kNoItem) {
        pending_.keyEnabled = 1;
        pending_.kind = KindDefault;
      } else {
        pending_.keyEnabled = tickEnabled;
      }
      End(kKeyMapResultOk);
      break;
    }
    case PageBasic: {
      pending_.kind = KindBasic;
      const VividTree::Item item = tree_.GetSelectedItem();
      const std::u16string_view text = tree_.GetItemText(item);
      bool category = false;
      for (const FunctionCategory& top : kTreeTopLevel) {
        category = category || (top.isCategory && text == Text(top.name.english, top.name.chinese));
      }
      if (item == VividTree::kNoItem || category) {
        (void)services_.dialogs.ShowMessageBox(host_.get(),
                                               Text(kSelectSubItem.english, kSelectSubItem.chinese),
                                               u"", MessageBoxButtons::Ok);
        return;
      }
      selectedFunctionText_ = std::u16string(text);
      pending_.functionLabel = selectedFunctionText_;
      pending_.keyEnabled = tickEnabled;
      End(kKeyMapResultOk);
      break;
    }
    case PageAdvance:
      pending_.keyEnabled = tickEnabled;
      End(kKeyMapResultOk);
      break;
  }
}

}  // namespace tarsel
