// Whole files as bytes, for tests that compare what was written byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A golden file of tests/data: bytes laid out from the documented formats, not by the program.
inline std::vector<uint8_t> GoldenBytes(std::string_view name) {
  return ReadAll(std::filesystem::path(TARSEL_TEST_DATA_DIR) / name);
}

}  // namespace tarsel::testing
