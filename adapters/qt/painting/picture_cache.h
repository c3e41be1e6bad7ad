// Decoded skin pictures, kept between paint passes. A picture is decoded again when its file's
// modification time or size changed, so the result is the same as decoding on every pass.
//
// Inside a Pass each name is looked up on disk once: a window draws the same picture many times
// in one pass (a highlight per key), and checking the file before every copy cost more than all
// the drawing. A file that changes during a pass shows from the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/file_identity.h"
#include "platform/canvas.h"
#include "qt/painting/opaque_picture.h"

namespace tarsel {

class PictureCache {
 public:
  PictureCache();
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // One paint pass. Passes may nest; the outermost one decides when files are checked again.
  class Pass {
   public:
    explicit Pass(PictureCache& cache);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    PictureCache& cache_;
  };

  // The picture folder + name (name may hold sub-folders), matched without regard to case;
  // nullptr when missing or not a picture. Pixels are stored as they are in the file, alpha
  // dropped, ready for opaque copies.
  const OpaquePicture* Get(const std::string& folder, std::string_view name);
  // One of the program's built-in pictures, decoded when first asked for; nullptr when missing.
  const OpaquePicture* Resource(ResourcePicture picture);
  // Decode without the cache (what a pass without one would do). A null picture when the file
  // cannot be read.
  static OpaquePicture Decode(const std::string& path);
  static OpaquePicture Decode(ResourcePicture picture);
  // A picture decoded ahead of its first use, under the version of the file it was decoded from.
  struct Decoded {
    std::string path;
    FileVersion version;
    OpaquePicture picture;
  };
  // Decodes every picture file directly in folder (not in its sub-folders), for Adopt. Safe on
  // any thread: the program runs it on the second core while the toolkit connects to the display.
  static std::vector<Decoded> DecodeFolder(const std::string& folder);
  // Takes pictures decoded elsewhere as if decoded here: a file changed since is decoded again
  // when asked for.
  void Adopt(std::vector<Decoded> pictures);
  // Forgets every decoded picture (built-in ones too) and folder listing, for a window that no
  // longer shows: later calls decode again, to the same pixels. Not during a pass, whose pictures
  // are in use.
  void Release();
  std::size_t DecodedCount() const { return pictures_.size(); }

 private:
  struct Entry {
    OpaquePicture picture;
    FileVersion key;
  };
  struct Listing {
    int64_t modified = -1;
    std::unordered_map<std::string, std::string> byLowerName;
  };
  // The actual path of folder/name on disk, found case-insensitively component by component.
  std::string Resolve(const std::string& folder, std::string_view name);
  const OpaquePicture* Lookup(const std::string& folder, std::string_view name);
  const std::string* FindInFolder(const std::string& folder, const std::string& component);

  std::unordered_map<std::string, Entry> pictures_;
  std::unordered_map<std::string, Listing> folders_;
  std::unordered_map<ResourcePicture, OpaquePicture> resources_;
  // What the open pass already found, by folder + '\n' + name as asked (nullptr: missing).
  int passDepth_ = 0;
  std::unordered_map<std::string, const OpaquePicture*> seenInPass_;
  std::string passKey_;  // reused, so that a repeated name costs no allocation
};

}  // namespace tarsel
