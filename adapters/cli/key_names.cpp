/*
 * Resolves a command-line word to a key of the keyboard or to a key code. A word is read as a hex
 * code "0xHH" when it has that form, and otherwise as a label compared without regard to case,
 * with padding spaces ignored. ParseKeyIndex also accepts "index:N" and maps codes to KeyTable
 * rows by each row's default key code, while ParseKeyCode returns the code itself. Both refuse a
 * word that matches nothing, or that matches several choices, in which case the message lists
 * them.
 */
#include "key_names.h"

#include <charconv>
#include <optional>
#include <vector>

#include "cli/keymap_report.h"
#include "cli/report_text.h"
#include "config/key_table.h"
#include "config/text_trim.h"

namespace tarsel {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// "0x1B" and "0X1b"; nothing for anything else.
std::optional<uint8_t> ParseHexCode(std::string_view word) {
  // Only one or two hex digits may follow 0x, so every accepted value fits in a byte. For example,
  // "0x1B" gives 27, and "0x123" is not a code.
  if (word.size() < 3 || word.size() > 4 || word[0] != '0' || AsciiLower(word[1]) != 'x') {
    return std::nullopt;
  }
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data() + 2, word.data() + word.size(), value, 16);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return static_cast<uint8_t>(value);
}

// Every key code whose label, without its padding, is the word.
std::vector<uint8_t> CodesLabelled(std::string_view word, const KeyLabels& labels) {
  std::vector<uint8_t> codes;
  // All 256 codes are tried, so a label that several codes share yields each of them.
  for (unsigned code = 0; code < 256; ++code) {
    const std::string label = KeyCodeName(labels, static_cast<uint8_t>(code));
    // A word made only of spaces matches no code.
    if (!Trimmed(word, " ").empty() && SameName(label, Trimmed(word, " "))) {
      codes.push_back(static_cast<uint8_t>(code));
    }
  }
  return codes;
}

}  // namespace

std::variant<std::size_t, KeyNameError> ParseKeyIndex(std::string_view word,
                                                      const KeyLabels& labels) {
  const std::string quoted = "'" + std::string(word) + "'";
  // index:N selects a row directly, without labels or codes.
  if (word.starts_with("index:")) {
    std::size_t index = 0;
    const std::string_view digits = word.substr(6);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The digits must fill the rest of the word and stay below kKeyCount, so "index:" alone is
    // refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        index >= kKeyCount) {
      return KeyNameError{"bad key index " + quoted +
                          " (index:0 to index:" + std::to_string(kKeyCount - 1) + ")"};
    }
    return index;
  }
  std::vector<uint8_t> codes;
  if (const std::optional<uint8_t> code = ParseHexCode(word)) {
    codes.push_back(*code);
  } else {
    codes = CodesLabelled(word, labels);
  }
  std::vector<std::size_t> keys;
  // A key matches when its default key code is any of the candidates. One code held by two keys
  // therefore also counts as ambiguous.
  for (std::size_t k = 0; k < kKeyCount; ++k) {
    for (uint8_t code : codes) {
      if (KeyTable[k].defaultKeyCode == code) keys.push_back(k);
    }
  }
  if (keys.empty()) return KeyNameError{"no key of the keyboard is named " + quoted};
  if (keys.size() > 1) {
    std::string choices;
    for (std::size_t k : keys)
      choices += (choices.empty() ? "" : ", ") + ("index:" + std::to_string(k));
    return KeyNameError{quoted + " names several keys; give one of " + choices};
  }
  return keys.front();
}

std::variant<uint8_t, KeyNameError> ParseKeyCode(std::string_view word, const KeyLabels& labels) {
  if (const std::optional<uint8_t> code = ParseHexCode(word)) return *code;
  const std::vector<uint8_t> codes = CodesLabelled(word, labels);
  const std::string quoted = "'" + std::string(word) + "'";
  if (codes.empty()) return KeyNameError{"no key is named " + quoted};
  if (codes.size() > 1) {
    std::string choices;
    for (uint8_t code : codes) choices += (choices.empty() ? "0x" : ", 0x") + Hex2(code);
    return KeyNameError{quoted + " names several keys; give one of " + choices};
  }
  return codes.front();
}

}  // namespace tarsel
