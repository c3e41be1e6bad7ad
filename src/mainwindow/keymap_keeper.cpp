#include "mainwindow/keymap_keeper.h"

#include <system_error>

namespace tarsel {

void KeymapKeeper::LoadAtStartup() {
  ReportLoad(LoadKeymapAtStartup(config_, programFolder_));
  NoteSeen();
}

void KeymapKeeper::ReloadAssignments() {
  std::error_code ignored;
  if (!std::filesystem::exists(KeymapFilePath(programFolder_), ignored)) return;
  ReportLoad(LoadKeymapFile(config_, programFolder_, true));
  NoteSeen();
}

void KeymapKeeper::Save(KeymapSource source) {
  // A keymap.bin that cannot be written is left as it was; the settings stay in memory and the
  // next save tries again.
  AdoptWrittenElsewhere();
  reports_.ReportFileStatus(Failure::KeymapSave, Write(source));
}

void KeymapKeeper::SavePending(KeymapSource source) {
  if (pending_) Save(source);
}

FileStatus KeymapKeeper::Write(KeymapSource source) {
  // Whatever this writes is the newer state: what waited is taken along or, for the saved pair,
  // deliberately left out.
  pending_ = false;
  const FileStatus status = SaveKeymapFile(config_, programFolder_, source);
  if (status.ok()) NoteSeen();
  return status;
}

void KeymapKeeper::AdoptWrittenElsewhere() {
  const std::optional<FileIdentity> onDisk = IdentityOf(KeymapFilePath(programFolder_));
  if (!onDisk || onDisk == seen_) return;
  // Noted even when it cannot be read, so that it is told once and not read again at every save.
  seen_ = onDisk;
  const KeymapLoadResult loaded = LoadKeymapFile(config_, programFolder_, true);
  ReportLoad(loaded);
  // The file holds what was last stored, so it is the saved state of the assignments too.
  if (loaded.outcome == KeymapLoadOutcome::Loaded) config_.TakeSavedActionsCopy();
}

void KeymapKeeper::NoteSeen() {
  seen_ = IdentityOf(KeymapFilePath(programFolder_));
}

void KeymapKeeper::ReportLoad(const KeymapLoadResult& loaded) {
  // A file that could not be made is a save that failed, and is told as one.
  reports_.ReportFileStatus(
      loaded.outcome == KeymapLoadOutcome::NotCreated ? Failure::KeymapSave : Failure::KeymapLoad,
      loaded.status);
}

}  // namespace tarsel
