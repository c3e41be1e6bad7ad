// Reading and writing the program's cache files (decoded pictures, drawn labels): fixed-size
// values in this machine's byte order (the files never leave it), checksums, and a file replaced
// whole in one rename so that a reader never sees half of one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tarsel {

// CRC-32 of bytes, continuing from crc (0 to start).
uint32_t CacheChecksum(uint32_t crc, const void* data, std::size_t bytes);

template <typename T>
void PutValue(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Reads fixed-size values from a byte range, failing once past its end.
class ByteReader {
 public:
  explicit ByteReader(std::span<const char> bytes) : bytes_(bytes) {}
  template <typename T>
  bool Get(T& value) {
    if (bytes_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetString(std::size_t length, std::string& value) {
    if (bytes_.size() - at_ < length) return false;
    value.assign(bytes_.data() + at_, length);
    at_ += length;
    return true;
  }
  // The next length bytes, without copying them; empty and false past the end.
  bool GetBytes(std::size_t length, std::span<const char>& part) {
    if (bytes_.size() - at_ < length) return false;
    part = bytes_.subspan(at_, length);
    at_ += length;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const char> bytes_;
  std::size_t at_ = 0;
};

// pread until bytes are read; false on an error or the file's end.
bool ReadFileAt(int fd, void* into, std::size_t bytes, uint64_t offset);
// write until bytes are written; false on an error.
bool WriteFileAll(int fd, const void* from, std::size_t bytes);

// Writes a file in the user's private cache folder (made when missing) under a name of this
// process's own, then renames it over file: two programs saving at once each leave a whole file.
// write(fd) writes the content and says whether it could. No flush to disk: a file torn by a
// crash fails its checks when read and is written again. False when anything failed; file then
// stays as it was.
bool ReplaceCacheFile(const std::filesystem::path& file, const std::function<bool(int)>& write);

}  // namespace tarsel
