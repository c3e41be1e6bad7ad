// The file that keeps decoded pictures between starts: what it gives back is what decoding gives,
// a skin file that changed in any way is decoded again, and a damaged file or one that cannot be
// written costs only the decoding.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qt/painting/decoded_picture_file.h"
#include "qt/painting/picture_cache.h"
#include "support/skin_folder_fixture.h"
#include "support/temp_folder.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

void SaveFlat(const fs::path& path, QColor colour) {
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

void SaveNoise(const fs::path& path) {
  QImage image(16, 16, QImage::Format_RGB32);
  std::mt19937 random(3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
  }
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

struct Known {
  std::string path;
  FileVersion key;
  OpaquePicture picture;
};

Known Decoded(const fs::path& path) {
  Known known{path.string(), VersionOf(path).value_or(FileVersion{}),
              PictureCache::Decode(path.string())};
  EXPECT_FALSE(known.picture.isNull()) << path;
  return known;
}

bool SaveAll(DecodedPictureFile& file, const std::vector<Known>& pictures) {
  std::vector<DecodedPictureFile::Added> added;
  for (const Known& k : pictures) added.push_back({k.path, k.key, &k.picture});
  return file.Save(added);
}

class DecodedPictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveFlat(dir.path() / "flat.png", Qt::red);
    SaveNoise(dir.path() / "noise.png");
    // Runs, pixels, and the window's real background.
    pictures = {Decoded(dir.path() / "flat.png"), Decoded(dir.path() / "noise.png"),
                Decoded(skins.MainPng())};
    ASSERT_TRUE(pictures[0].picture.KeptAsRuns());
    ASSERT_FALSE(pictures[1].picture.KeptAsRuns());
  }
  fs::path Kept() const { return dir.path() / "cache/tarsel/pictures.bin"; }

  TempFolder dir;
  ProgramFolderWithSkins skins;
  std::vector<Known> pictures;
};

TEST_F(DecodedPictureFileTest, GivesBackWhatDecodingGave) {
  {
    DecodedPictureFile file(Kept());
    EXPECT_FALSE(file.Find(pictures[0].key)) << "nothing kept yet";
    ASSERT_TRUE(SaveAll(file, pictures));
  }
  EXPECT_EQ(fs::status(Kept()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  DecodedPictureFile file(Kept());
  for (const Known& k : pictures) {
    SCOPED_TRACE(k.path);
    const std::optional<OpaquePicture> found = file.Find(k.key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->KeptAsRuns(), k.picture.KeptAsRuns());
    EXPECT_EQ(found->ToImage(), k.picture.ToImage());
  }

  // Saving one more keeps the others, still read back whole.
  SaveFlat(dir.path() / "green.png", Qt::green);
  const Known green = Decoded(dir.path() / "green.png");
  ASSERT_TRUE(SaveAll(file, {green}));
  DecodedPictureFile reread(Kept());
  for (const Known& k : {pictures[0], pictures[1], pictures[2], green}) {
    const std::optional<OpaquePicture> found = reread.Find(k.key);
    ASSERT_TRUE(found) << k.path;
    EXPECT_EQ(found->ToImage(), k.picture.ToImage()) << k.path;
  }
}

TEST_F(DecodedPictureFileTest, ASkinFileThatChangedIsDecodedAgainEvenWithItsOldTimeAndSize) {
  const fs::path flat = dir.path() / "flat.png";
  {
    PictureCache cache;
    cache.KeepDecodedIn(Kept());
    ASSERT_NE(cache.Get(dir.path().string(), "flat.png"), nullptr);
    ASSERT_TRUE(cache.SaveDecoded());
  }
  // The same size and modification time, other pixels: only its change time tells. The kernel
  // stamps times in ticks of a few milliseconds; the change must fall in a later one.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  struct stat before {};
  ASSERT_EQ(::stat(flat.c_str(), &before), 0);
  SaveFlat(flat, QColor(254, 0, 0));  // compresses to the same size as red
  ASSERT_EQ(fs::file_size(flat), static_cast<std::uintmax_t>(before.st_size));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, flat.c_str(), times, 0), 0);

  PictureCache cache;
  cache.KeepDecodedIn(Kept());
  const OpaquePicture* shown = cache.Get(dir.path().string(), "flat.png");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pixel(0, 0), qRgb(254, 0, 0));
  ASSERT_TRUE(cache.SaveDecoded());
  // The old version is dropped when the file is written again: only the new one is there.
  DecodedPictureFile file(Kept());
  EXPECT_FALSE(file.Find(pictures[0].key));
  const std::optional<OpaquePicture> now = file.Find(*VersionOf(flat));
  ASSERT_TRUE(now);
  EXPECT_EQ(now->pixel(0, 0), qRgb(254, 0, 0));
}

TEST_F(DecodedPictureFileTest, ADamagedFileGivesNothingWrongAndIsWrittenAgain) {
  {
    DecodedPictureFile file(Kept());
    ASSERT_TRUE(SaveAll(file, pictures));
  }
  std::vector<char> good;
  {
    std::ifstream in(Kept(), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), 64u);
  struct Damage {
    const char* name;
    std::vector<char> bytes;
    bool othersFound;  // damage to one picture's pixels leaves the rest usable
  };
  auto flipped = [&](std::size_t at) {
    std::vector<char> bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  std::mt19937 random(11);
  std::vector<char> noise(4096);
  for (char& c : noise) c = static_cast<char>(random());
  const Damage damages[] = {
      {"empty", {}, false},
      {"header only", {good.begin(), good.begin() + 36}, false},
      {"cut short by a byte", {good.begin(), good.end() - 1}, false},
      {"a byte of the count", flipped(8), false},
      {"a byte of the index", flipped(40), false},
      {"the last pixel's byte", flipped(good.size() - 1), true},
      {"noise", noise, false},
  };
  const Known& last = pictures.back();  // written last: its payload ends the file
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    {
      std::ofstream out(Kept(), std::ios::binary | std::ios::trunc);
      out.write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
    }
    DecodedPictureFile file(Kept());
    EXPECT_FALSE(file.Find(last.key));
    EXPECT_EQ(file.Find(pictures[0].key).has_value(), d.othersFound);
    // The program decodes and saves again: the file is whole afterwards.
    ASSERT_TRUE(SaveAll(file, {last}));
    DecodedPictureFile reread(Kept());
    const std::optional<OpaquePicture> found = reread.Find(last.key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ToImage(), last.picture.ToImage());
  }
}

TEST_F(DecodedPictureFileTest, AFolderThatCannotBeWrittenLeavesTheOldFileAndTheDrawing) {
  // A file where a folder should be: nothing can be created beneath it.
  std::ofstream(dir.path() / "blocked").put('x');
  PictureCache blocked;
  blocked.KeepDecodedIn(dir.path() / "blocked/tarsel/pictures.bin");
  const OpaquePicture* picture = blocked.Get(dir.path().string(), "flat.png");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->ToImage(), pictures[0].picture.ToImage());
  EXPECT_FALSE(blocked.SaveDecoded());

  // A save that fails half-way keeps the previous file: here its temporary name is taken by a
  // folder.
  {
    DecodedPictureFile file(Kept());
    ASSERT_TRUE(SaveAll(file, {pictures[0]}));
  }
  fs::create_directory(Kept().string() + ".new." + std::to_string(::getpid()));
  DecodedPictureFile file(Kept());
  EXPECT_FALSE(SaveAll(file, {pictures[1]}));
  DecodedPictureFile reread(Kept());
  EXPECT_TRUE(reread.Find(pictures[0].key));
  EXPECT_FALSE(reread.Find(pictures[1].key));
}

// A saver killed half-way left its temporary for good; one still saving must keep its own.
TEST_F(DecodedPictureFileTest, ASaveRemovesTheTemporariesOfSaversThatAreGone) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string base = Kept().string() + ".new.";
  const fs::path abandoned = base + std::to_string(child);
  const fs::path running = base + std::to_string(::getppid());
  const fs::path notOne = base + "12x";
  const fs::path otherFile = Kept().parent_path() / ("labels.bin.new." + std::to_string(child));
  fs::create_directories(Kept().parent_path());
  for (const fs::path& p : {abandoned, running, notOne, otherFile}) std::ofstream(p).put('x');

  DecodedPictureFile file(Kept());
  ASSERT_TRUE(SaveAll(file, {pictures[0]}));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(notOne));
  EXPECT_TRUE(fs::exists(otherFile));  // another file's saver cleans its own
  EXPECT_TRUE(DecodedPictureFile(Kept()).Find(pictures[0].key));
}

}  // namespace
}  // namespace tarsel::testing
