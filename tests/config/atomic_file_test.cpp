// Whole-file reads that never wait for a writer that is not there.
#include "config/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace tarsel {
namespace {

TEST(ReadFilePrefix, ANamedPipeWithoutAWriterReadsAsEmpty) {
  testing::TempFolder folder;
  const std::filesystem::path pipe = folder.path() / "keymap.bin";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  auto read = std::async(std::launch::async, [&] {
    std::vector<uint8_t> bytes{1, 2, 3};
    const FileStatus status = ReadFilePrefix(pipe, 100, bytes);
    return std::make_pair(status, bytes);
  });
  // Generous: only a read that waits for a writer takes anywhere near this long.
  if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the read waited for a writer";
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);  // lets the read go
    if (writer >= 0) ::close(writer);
  }
  const auto [status, bytes] = read.get();
  EXPECT_TRUE(status.ok());
  EXPECT_TRUE(bytes.empty());
}

TEST(ReadFilePrefix, APipeWithAWriterIsReadToItsEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const uint8_t data[] = {7, 8, 9};
  ASSERT_EQ(::write(fds[1], data, sizeof data), ssize_t(sizeof data));
  ::close(fds[1]);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFilePrefix("/proc/self/fd/" + std::to_string(fds[0]), 100, bytes).ok());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8, 9}));
  ::close(fds[0]);
}

TEST(ReplaceFileAtomically, ASymlinkedFileIsReplacedWhereItLivesAndTheLinkStays) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder.path() / "elsewhere");
  const std::filesystem::path real = folder.path() / "elsewhere" / "keymap.bin";
  const std::filesystem::path link = folder.path() / "keymap.bin";
  const uint8_t before[] = {1};
  ASSERT_TRUE(ReplaceFileAtomically(real, before).ok());
  std::filesystem::create_symlink(real, link);

  const uint8_t after[] = {4, 5};
  ASSERT_TRUE(ReplaceFileAtomically(link, after).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadFilePrefix(real, 100, bytes).ok());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 5}));
}

std::set<std::string> FileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void Touch(const std::filesystem::path& file, std::chrono::seconds age) {
  std::ofstream(file) << "partial";
  const timespec when{::time(nullptr) - age.count(), 0};
  const timespec times[2] = {when, when};
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

TEST(ReplaceFileAtomically, RemovesTemporariesLeftBesideTheFileByKilledSaves) {
  testing::TempFolder folder;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getpid());
  using std::chrono::hours;
  using std::chrono::seconds;
  // Left by a save of this file whose process is gone (or by an earlier version, long ago).
  Touch(folder.path() / (".keymap.bin." + dead + ".Xa9kQ2"), seconds(1));
  Touch(folder.path() / ".keymap.bin.Qw3rTy", hours(1));
  // Not ours to remove: a save still running, another file's temporary, a user's files, and a
  // temporary of the earlier naming young enough to belong to a save in progress.
  const std::set<std::string> kept = {".keymap.bin." + alive + ".Zz0zZ0",
                                      ".MacroDefine.bin." + dead + ".Xa9kQ2",
                                      ".keymap.bin.notes",
                                      ".keymap.bin." + dead + ".toolong1",
                                      "keymap.bin.bak",
                                      ".keymap.bin.Ab12Cd"};
  for (const std::string& name : kept) {
    Touch(folder.path() / name, name == ".keymap.bin.Ab12Cd" ? seconds(0) : hours(1));
  }

  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(ReplaceFileAtomically(folder.path() / "keymap.bin", bytes).ok());
  std::set<std::string> expected = kept;
  expected.insert("keymap.bin");
  EXPECT_EQ(FileNames(folder.path()), expected);
}

// Saves killed at any moment leave the old or the new file, and nothing beside it once the next
// save ran.
TEST(ReplaceFileAtomically, SavesKilledMidwayLeaveNothingBehind) {
  testing::TempFolder folder;
  const std::filesystem::path file = folder.path() / "keymap.bin";
  const std::vector<uint8_t> first(64 * 1024, 0x11);
  const std::vector<uint8_t> second(64 * 1024, 0x22);
  ASSERT_TRUE(ReplaceFileAtomically(file, first).ok());
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        (void)ReplaceFileAtomically(file, round % 2 ? first : second);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFilePrefix(file, first.size() + 1, bytes).ok());
    EXPECT_TRUE(bytes == first || bytes == second);
  }
  ASSERT_TRUE(ReplaceFileAtomically(file, first).ok());
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"keymap.bin"});
}

}  // namespace
}  // namespace tarsel
