// The keyboard's exclusive lock: taken once, seen busy by every other opening with its holder
// named from /proc/locks, and gone with the holder's process.
#include "posix/keyboard_lock_file.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/lock_holder.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

// Returns the first line of /proc/self/comm, the name the kernel lists for this process; it is
// empty if the file cannot be read. The busy test compares it with the holder program reported
// when this very process holds the lock.
std::string OwnProgramName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST(KeyboardLockFile, TheHolderIsTheFlockOfThatFileAndNoOtherLine) {
  // As the kernel lists them: device numbers in hex, the inode in decimal; a waiter follows the
  // lock it waits for, marked "->".
  const dev_t device = makedev(0x08, 0x02);
  // A holder of nullopt means no line may be taken as holding the lock.
  struct Case {
    std::string name;
    std::string locks;
    dev_t device;
    ino_t inode;
    std::optional<pid_t> holder;
  } const cases[] = {
      {"the holder among others",
       "1: POSIX  ADVISORY  WRITE 111 08:02:1234 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 222 08:02:999 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 333 08:03:1234 0 EOF\n"
       "4: FLOCK  ADVISORY  WRITE 444 08:02:1234 0 EOF\n"
       "4: -> FLOCK  ADVISORY  WRITE 555 08:02:1234 0 EOF\n",
       device, 1234, 444},
      {"a shared lock holds it too", "7: FLOCK  ADVISORY  READ  4321 08:02:1234 0 EOF\n", device,
       1234, 4321},
      {"a waiter alone holds nothing", "4: -> FLOCK  ADVISORY  WRITE 555 08:02:1234 0 EOF\n",
       device, 1234, std::nullopt},
      {"a record lock is no flock", "1: POSIX  ADVISORY  WRITE 111 08:02:1234 0 EOF\n", device,
       1234, std::nullopt},
      {"an open file description lock is no flock",
       "1: OFDLCK ADVISORY  WRITE -1 08:02:1234 0 EOF\n", device, 1234, std::nullopt},
      {"devices in hex", "9: FLOCK  ADVISORY  WRITE 42 fd:1a:77 0 EOF\n", makedev(0xfd, 0x1a), 77,
       42},
      {"a minor past 255", "9: FLOCK  ADVISORY  WRITE 42 00:1a2:77 0 EOF\n", makedev(0, 0x1a2), 77,
       42},
      {"same numbers read as decimal are another device",
       "9: FLOCK  ADVISORY  WRITE 42 10:10:77 0 EOF\n", makedev(10, 10), 77, std::nullopt},
      {"a holder outside this process's view", "9: FLOCK  ADVISORY  WRITE -1 08:02:1234 0 EOF\n",
       device, 1234, std::nullopt},
      {"malformed lines are passed over",
       "FLOCK\n"
       "9: FLOCK ADVISORY WRITE\n"
       "9: FLOCK  ADVISORY  WRITE x1 08:02:1234 0 EOF\n"
       "9: FLOCK  ADVISORY  WRITE 12 08:02 0 EOF\n"
       "9: FLOCK  ADVISORY  WRITE 12 08:zz:1234 0 EOF\n"
       "9: FLOCK  ADVISORY  WRITE 13 08:02:1234x 0 EOF\n"
       "10: FLOCK  ADVISORY  WRITE 99 08:02:1234 0 EOF",
       device, 1234, 99},
      {"nothing listed", "", device, 1234, std::nullopt},
  };
  // SCOPED_TRACE tags each failed expectation with the case name, so a failing row can be told
  // apart inside the single loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FlockHolder(c.locks, c.device, c.inode), c.holder);
  }
}

// A lock held by a separate process is reported busy, with that process's pid and name, until the
// process lets it go.
TEST(KeyboardLockFile, ALockHeldByAnotherProcessIsBusyAndNamesItUntilItEnds) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "keyboard.lock";
  testing::LockHolder holder(file, "lock-holder");
  // This is asserted first because the busy result below means nothing unless the other process
  // really holds the lock.
  ASSERT_TRUE(holder.Held());

  const LockAttempt busy = TryLockFile(file, true);
  EXPECT_TRUE(busy.busy);
  EXPECT_FALSE(busy.held.Valid());
  EXPECT_EQ(busy.holderPid, holder.Pid());
  EXPECT_EQ(busy.holderProgram, "lock-holder");
  // DiagnoseLock reports the same holder on a HidOpenProblem, and leaves permissionDenied unset
  // because the failure comes from the lock and not from access.
  HidOpenProblem problem;
  DiagnoseLock(file, false, problem);
  EXPECT_TRUE(problem.inUse);
  EXPECT_EQ(problem.holderPid, holder.Pid());
  EXPECT_EQ(problem.holderProgram, "lock-holder");
  EXPECT_FALSE(problem.permissionDenied);

  // The kernel drops the lock with its process.
  holder.Release();
  LockAttempt taken = TryLockFile(file, false);
  EXPECT_FALSE(taken.busy);
  ASSERT_TRUE(taken.held.Valid());

  // Held here, every other opening is refused, also in this process; the holder is this one.
  const LockAttempt second = TryLockFile(file, false);
  EXPECT_TRUE(second.busy);
  EXPECT_EQ(second.holderPid, ::getpid());
  EXPECT_EQ(second.holderProgram, OwnProgramName());
  HidOpenProblem none;
  // The lock is dropped before DiagnoseLock runs; if the two were swapped, this process would
  // still be listed as the holder and inUse would be set.
  taken.held.Reset();
  DiagnoseLock(file, false, none);
  EXPECT_FALSE(none.inUse);
}

// Under a directory that does not exist, the open fails: nothing is held, busy stays false, and no
// directory or file is created.
TEST(KeyboardLockFile, AFileThatCannotBeOpenedIsNeitherTakenNorBusy) {
  testing::TempFolder folder;
  const fs::path missing = folder.path() / "absent" / "keyboard.lock";
  const LockAttempt attempt = TryLockFile(missing, true);
  EXPECT_FALSE(attempt.busy);
  EXPECT_FALSE(attempt.held.Valid());
  EXPECT_FALSE(fs::exists(missing));
  // Without create, a missing node is not made.
  const LockAttempt node = TryLockFile(folder.path() / "hidraw9", false);
  EXPECT_FALSE(node.held.Valid());
  EXPECT_FALSE(fs::exists(folder.path() / "hidraw9"));
}

}  // namespace
}  // namespace tarsel
