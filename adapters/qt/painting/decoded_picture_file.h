// Decoded skin pictures kept in a file between starts, in the user's cache folder. Decoding the
// first frame's pictures was a tenth of the program's start, and reading their runs back costs
// almost nothing. Each picture is stored under its file's identity (device, inode, size,
// modification and change time), so a skin that changes in any way is decoded again; every
// picture carries its own checksum and is checked as it is read, so a damaged or foreign file
// only costs the decoding it was meant to save. Nothing here is ever the only copy of anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/file_identity.h"
#include "qt/painting/opaque_picture.h"

namespace tarsel {

class DecodedPictureFile {
 public:
  // The file's place; nothing is read until a picture is asked for.
  explicit DecodedPictureFile(std::filesystem::path file);
  ~DecodedPictureFile();
  DecodedPictureFile(const DecodedPictureFile&) = delete;
  DecodedPictureFile& operator=(const DecodedPictureFile&) = delete;

  // The picture stored for that version of a file; nullopt when there is none or it does not
  // check out.
  std::optional<OpaquePicture> Find(const FileVersion& key);

  struct Added {
    std::string path;
    FileVersion key;
    const OpaquePicture* picture;
  };
  // Writes the file anew with the added pictures and those it already held whose files are still
  // the same version, replacing it in one rename. False when it could not be written; the
  // previous file then stays as it was.
  bool Save(const std::vector<Added>& added);

  // Closes the file until the next Find, e.g. while nothing is drawn.
  void Close();

 private:
  struct Stored {
    std::string path;
    FileVersion key;
    uint64_t offset = 0;
    uint64_t bytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t runCount = 0;  // none when kept as pixels
    uint32_t checksum = 0;
  };
  // Opens the file and reads its index once; an unreadable or damaged index is an empty one.
  void Open();

  std::filesystem::path file_;
  int fd_ = -1;
  bool opened_ = false;
  std::vector<Stored> stored_;
};

}  // namespace tarsel
