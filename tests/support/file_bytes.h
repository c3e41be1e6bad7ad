// Whole files as bytes or text, and objects as bytes, for tests that compare what was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel::testing {

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A whole file as text, every byte as it stands.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A text file's lines, without their line ends.
inline std::vector<std::string> TextLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An object's bytes as they lie in memory: what a writer that copies the object puts in a file.
template <typename T>
std::vector<uint8_t> ObjectBytes(const T& object) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&object);
  return {bytes, bytes + sizeof(T)};
}

// A golden file of tests/data: bytes laid out from the documented formats, not by the program.
inline std::vector<uint8_t> GoldenBytes(std::string_view name) {
  return ReadAll(std::filesystem::path(TARSEL_TEST_DATA_DIR) / name);
}

}  // namespace tarsel::testing
