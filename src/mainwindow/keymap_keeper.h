// Keeps keymap.bin for the window: loads it at start-up, takes a file another program (tarselctl
// apply) wrote since, saves it, and tells the user of failures once per run of them.
#pragma once

#include <filesystem>
#include <optional>

#include "config/configuration.h"
#include "config/file_identity.h"
#include "config/file_status.h"
#include "config/keymap_file.h"
#include "mainwindow/failure_reports.h"

namespace tarsel {

class KeymapKeeper {
 public:
  // config, the program folder and reports must outlive the keeper.
  KeymapKeeper(Configuration& config, const std::filesystem::path& programFolder,
               FailureReports& reports)
      : config_(config), programFolder_(programFolder), reports_(reports) {}

  // Puts keymap.bin into the configuration, or makes it from the configuration when there is none.
  void LoadAtStartup();
  // Reads the key assignments from keymap.bin again, when there is one: a dialog works on them as
  // stored. Without a file the assignments in memory are kept rather than emptied.
  void ReloadAssignments();
  // Writes keymap.bin; a failure is told, and the caller goes on.
  void Save(KeymapSource source);
  // Writes keymap.bin as it is, and remembers the file that made.
  [[nodiscard]] FileStatus Write(KeymapSource source);
  // keymap.bin is to follow the configuration, but not yet (a stream of changes): SavePending
  // writes it then, unless a write meanwhile already did.
  void SaveLater() { pending_ = true; }
  void SavePending(KeymapSource source);
  bool Pending() const { return pending_; }
  // Another program may have replaced keymap.bin since it was last read or written here: its key
  // assignments are the newer ones, so they are taken instead of being written over.
  void AdoptWrittenElsewhere();

 private:
  // Notes the keymap.bin just read or written.
  void NoteSeen();
  // A file that is there but cannot be read (its assignments are then not in use, and the next
  // save replaces it), or that could not be made.
  void ReportLoad(const KeymapLoadResult& loaded);

  Configuration& config_;
  const std::filesystem::path& programFolder_;
  FailureReports& reports_;
  // The keymap.bin last read or written here; another identity on disk is another writer's.
  std::optional<FileIdentity> seen_;
  bool pending_ = false;
};

}  // namespace tarsel
