/*
 * Turns the profile manager's commands into ProfileShelf calls and words each outcome as a message
 * box. Each command returns the profile name the caller should select afterwards, or nothing.
 * RunProfileCommand drops a selection past the shelf's rows and dispatches to New, Copy, Save,
 * Load or Delete. Each of these checks the selection through Selected, asks a file picker when
 * needed, calls the shelf, and hands the result to Conclude. Conclude holds the shared wording and
 * returns the selection name only on Done. RenameProfile follows the same path but returns the old
 * name when the rename does not happen, so the list selects the profile under the name it still
 * has.
 */
#include "profiles_dialog/profile_commands.h"

#include "config/utf_text.h"
#include "profiles_dialog/profile_texts.h"
#include "skin/file_status_text.h"

namespace tarsel {

using namespace profile_texts;
namespace {

namespace fs = std::filesystem;

std::u16string_view Caption(Language l) {
  return Pick(l, kManagerCaption);
}

void Tell(ProfileCommandContext& c, std::u16string_view text) {
  c.dialogs.ShowMessageBox(c.owner, text, Caption(c.language), MessageBoxButtons::Ok);
}

std::u16string Utf16(const std::string& text) {
  return Utf8ToUtf16(text).value_or(u"?");
}

// A file that could not be read, written or removed: what, which file, and why.
void TellFileFailure(ProfileCommandContext& c, std::u16string_view what,
                     const ProfileResult& result) {
  Tell(c, std::u16string(what) + u"\n" + Utf16(result.file.string()) + u"\n" +
              FileStatusText(result.status, c.language));
}

// A setting of the chosen file that no configuration has: the file is something else.
void TellOutOfRange(ProfileCommandContext& c, const ProfileResult& result) {
  // Relies on result.field being set, which ProfileResult documents for OutOfRange.
  const FieldOutOfRange& f = *result.field;
  const std::u16string field = Utf16(std::string(f.field));
  const std::u16string value = Utf16(std::to_string(f.value));
  const std::u16string allowed = Utf16(std::string(f.allowed));
  // When record is absent, both language variants leave out the key-record phrase. For example,
  // field "mode" with value 9, allowed "0..4" and record 3 reads "its <label> (mode) of key record
  // 3 is 9, outside 0..4."
  const std::u16string record = f.record ? Utf16(std::to_string(*f.record)) : u"";
  if (c.language == Language::Chinese) {
    const std::u16string where = f.record ? u"第 " + record + u" 条按键记录的" : u"";
    Tell(c, u"此文件不是配置文件：" + where + std::u16string(f.chineseLabel) + u"（" + field +
                u"）为 " + value + u"，超出范围 " + allowed + u"。未加载任何内容。\n");
  } else {
    const std::u16string where = f.record ? u" of key record " + record : u"";
    Tell(c, u"This file is not a profile: its " + std::u16string(f.englishLabel) + u" (" + field +
                u")" + where + u" is " + value + u", outside " + allowed +
                u". Nothing was loaded.\n");
  }
}

std::u16string_view WriteFailure(Language l) {
  return Pick(l, kWriteFailed);
}

// The outcomes every command words the same way. Returns the name to select on success.
std::optional<std::u16string> Conclude(ProfileCommandContext& c, const ProfileResult& result,
                                       std::u16string_view fileFailure) {
  const Language l = c.language;
  // NoSelection, Cancelled and NameTaken stay silent here: either the user was already asked or
  // the user chose to stop.
  switch (result.outcome) {
    case ProfileOutcome::Done:
      // For Delete this name is discarded, since Delete always returns nothing.
      return result.name;
    case ProfileOutcome::TooMany:
      Tell(c, Pick(l, kTooMany));
      break;
    case ProfileOutcome::LastProfile:
      Tell(c, Pick(l, kKeepOne));
      break;
    case ProfileOutcome::NotAProfile:
      Tell(c, Pick(l, kNotAProfile));
      break;
    case ProfileOutcome::EmptyProfile:
      Tell(c, Pick(l, kEmptyProfile));
      break;
    case ProfileOutcome::OutOfRange:
      TellOutOfRange(c, result);
      break;
    case ProfileOutcome::WorkingFile:
      Tell(c, Pick(l, kExportOntoOwnFiles));
      break;
    case ProfileOutcome::BadName:
      Tell(c, Pick(l, kBadName));
      break;
    case ProfileOutcome::FileFailed:
      TellFileFailure(c, fileFailure, result);
      break;
    case ProfileOutcome::NoSelection:
    case ProfileOutcome::Cancelled:
    case ProfileOutcome::NameTaken:
      break;
  }
  return std::nullopt;
}

// Each command's name (menu item and picker title) and what it says when it needs a selected
// profile and none is.
struct CommandTexts {
  int command;
  DialogText name;
  DialogText noSelection;
};

// New never needs a row, so its no-selection text is never shown; the Applications entry serves
// ProfileSelectedFor.
constexpr CommandTexts kCommandTexts[] = {
    {kCommandNewProfile, {u"New", u"新建"}, {u"", u""}},
    {kCommandCopyProfile,
     {u"Copy", u"复制"},
     {u"Please select a profile to copy\n", u"请选择一个配置拷贝"}},
    {kCommandSaveProfile,
     {u"Save", u"保存"},
     {u"Please select a profile to Save\n", u"请选择一个配置存储"}},
    {kCommandLoadProfile,
     {u"Load", u"加载"},
     {u"Please select a profile to Open\n", u"请选择一个配置打开"}},
    {kCommandDeleteProfile,
     {u"Delete", u"删除"},
     {u"Please select a profile to delete\n", u"请选择一个配置删除"}},
    {kCommandProfileApplications,
     {u"Applications...", u"应用程序..."},
     {u"Please select a profile to bind applications to\n", u"请选择一个配置以绑定应用程序"}},
};

const CommandTexts* TextsOf(int command) {
  for (const CommandTexts& texts : kCommandTexts) {
    if (texts.command == command) return &texts;
  }
  // An unknown command gets no prompt from Selected and empty text from ProfileCommandText.
  return nullptr;
}

// True when a profile is selected; otherwise asks the user to select one for command.
bool Selected(ProfileCommandContext& c, int command, std::optional<std::size_t> row) {
  if (row) return true;
  const CommandTexts* texts = TextsOf(command);
  // A command missing from the table fails silently.
  if (texts) Tell(c, Pick(c.language, texts->noSelection));
  return false;
}

std::vector<FileFilter> ProfileFilters() {
  return {FileFilter{u"bin Files(*.bin)", {"*.bin"}}};
}

std::optional<std::u16string> New(ProfileCommandContext& c) {
  return Conclude(c, c.shelf.New(), WriteFailure(c.language));
}

std::optional<std::u16string> Copy(ProfileCommandContext& c, std::optional<std::size_t> row) {
  const Language l = c.language;
  if (!Selected(c, kCommandCopyProfile, row)) return std::nullopt;
  return Conclude(c, c.shelf.Copy(row, Pick(l, kCopyPrefix)), WriteFailure(l));
}

std::optional<std::u16string> Save(ProfileCommandContext& c, std::optional<std::size_t> row) {
  if (!Selected(c, kCommandSaveProfile, row)) return std::nullopt;
  // Saving into the profile is the command; exporting a copy elsewhere is optional.
  const std::optional<std::string> exportTo =
      c.dialogs.SaveFile(c.owner, ProfileCommandText(kCommandSaveProfile, c.language),
                         ProfileFilters(), c.pickerFolder.string(), ".bin");
  const std::optional<fs::path> to = exportTo ? std::optional<fs::path>(*exportTo) : std::nullopt;
  const ProfileResult result = c.shelf.Save(row, c.config, to);
  // The export path tells which write failed: a FileFailed on any other file is the profile's own
  // file.
  const bool exportFailed =
      to && result.outcome == ProfileOutcome::FileFailed && result.file == *to;
  return Conclude(c, result,
                  exportFailed ? Pick(c.language, kExportFailed) : WriteFailure(c.language));
}

std::optional<std::u16string> Load(ProfileCommandContext& c, std::optional<std::size_t> row) {
  const Language l = c.language;
  if (!Selected(c, kCommandLoadProfile, row)) return std::nullopt;
  const std::optional<std::string> from =
      c.dialogs.OpenFile(c.owner, ProfileCommandText(kCommandLoadProfile, l), ProfileFilters(),
                         c.pickerFolder.string());
  // A cancelled picker leaves both the live configuration and the stored profile alone.
  if (!from) return c.shelf.Rows()[*row].name;
  const ProfileResult result = c.shelf.Load(row, *from, c.config);
  // A failure on the picked file is a read failure; any other FileFailed is the write into the
  // row's file.
  const bool readFailed = result.outcome == ProfileOutcome::FileFailed && result.file == *from;
  return Conclude(c, result, readFailed ? Pick(l, kReadFailed) : WriteFailure(l));
}

std::optional<std::u16string> Delete(ProfileCommandContext& c, std::optional<std::size_t> row) {
  const Language l = c.language;
  // With one profile there is nothing to choose: it is the one deleted.
  if (c.shelf.Rows().size() != 1 && !Selected(c, kCommandDeleteProfile, row)) return std::nullopt;
  const ProfileResult result = c.shelf.Delete(row, [&] {
    return c.dialogs.ShowMessageBox(c.owner, Pick(l, kConfirmDelete), Caption(l),
                                    MessageBoxButtons::OkCancel) == MessageBoxResult::Ok;
  });
  Conclude(c, result, Pick(l, kDeleteFailed));
  // After a delete nothing is selected, whatever the outcome.
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> RunProfileCommand(ProfileCommandContext& context, int command,
                                                std::optional<std::size_t> selected) {
  // An index past the rows, left over from before a rescan, is treated as no selection.
  if (selected && *selected >= context.shelf.Rows().size()) selected.reset();
  switch (command) {
    case kCommandNewProfile:
      return New(context);
    case kCommandCopyProfile:
      return Copy(context, selected);
    case kCommandSaveProfile:
      return Save(context, selected);
    case kCommandLoadProfile:
      return Load(context, selected);
    case kCommandDeleteProfile:
      return Delete(context, selected);
    default:
      // Any other command, kCommandProfileApplications included, does nothing here and selects
      // nothing.
      return std::nullopt;
  }
}

std::optional<std::u16string> RenameProfile(ProfileCommandContext& context, std::size_t row,
                                            std::u16string_view typed) {
  // The old name is taken before Rename, because Rename rescans the rows in every case.
  const std::optional<std::u16string> old = row < context.shelf.Rows().size()
                                                ? std::optional(context.shelf.Rows()[row].name)
                                                : std::nullopt;
  const ProfileResult result = context.shelf.Rename(row, typed);
  switch (result.outcome) {
    case ProfileOutcome::Done:
      return result.name;
    case ProfileOutcome::FileFailed:
      // Nothing was lost: the profile keeps its old name and file.
      context.dialogs.ShowMessageBox(context.owner, u"Fail", u"", MessageBoxButtons::Ok);
      return old;
    default:
      // FileFailed was handled above, so the empty failure text is never shown; NameTaken stays
      // silent.
      Conclude(context, result, u"");
      return old;
  }
}

bool ProfileSelectedFor(ProfileCommandContext& context, int command,
                        std::optional<std::size_t> selected) {
  return Selected(context, command, selected);
}

std::u16string_view ProfileCommandText(int command, Language language) {
  const CommandTexts* texts = TextsOf(command);
  // An unknown command gives empty text.
  return texts ? Pick(language, texts->name) : u"";
}

}  // namespace tarsel
