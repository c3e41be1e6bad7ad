/*
 * Parses and edits INI text line by line without building a model of it. Lines splits the text and
 * keeps each line's end, and small predicates classify a line as a group header, a key line, or a
 * blank or comment line. WithGeneralSetting and ReadGeneralSetting walk those lines and track
 * whether they are inside the general section. Values go through EncodeSettingValue on the way
 * into the text and through DecodeSettingValue on the way out.
 */
#include "config/settings_text.h"

#include <cstdint>
#include <vector>

#include "config/text_trim.h"
#include "config/utf_text.h"

namespace tarsel {
namespace {

// Value of one hexadecimal digit of either case, or -1 for any other character, which is how the
// \x loop knows where its digits stop.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Both views point into the caller's text, so a Line is usable only while that text lives. whole
// is what gets copied to the output, so each kept line keeps its own end, CR LF included.
struct Line {
  std::string_view text;   // without its line end
  std::string_view whole;  // with it
};

// Splits after each '\n'; a last line without one still becomes a Line whose whole equals its
// text, and empty text gives no lines. For "a=1\nb" it gives {"a=1", "a=1\n"} and {"b", "b"}.
std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::size_t textEnd = newline == std::string_view::npos ? text.size() : newline;
    lines.push_back({text.substr(start, textEnd - start), text.substr(start, end - start)});
    start = end;
  }
  return lines;
}

bool IsGroup(std::string_view line) {
  const std::string_view t = Trimmed(line);
  return !t.empty() && t.front() == '[';
}

// Compares the trimmed part before the first '=' exactly with key, so " Size = 3" matches key
// "Size" but "size=3" does not.
bool IsKeyLine(std::string_view line, std::string_view key) {
  const std::string_view t = Trimmed(line);
  const auto equals = t.find('=');
  return equals != std::string_view::npos && Trimmed(t.substr(0, equals)) == key;
}

bool IsBlankOrComment(std::string_view line) {
  const std::string_view t = Trimmed(line);
  return t.empty() || t.front() == ';' || t.front() == '#';
}

}  // namespace

// Trimming happens before the quotes are dropped, so in a stored value of quote, space, a, space,
// quote the inner spaces survive, while unquoted blanks at the ends are lost.
std::string DecodeSettingValue(std::string_view stored) {
  stored = Trimmed(stored);
  std::string out;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const char c = stored[i];
    if (c == '"') continue;  // quotes only group; they never reach the value
    // A lone backslash at the very end is kept as itself.
    if (c != '\\' || i + 1 == stored.size()) {
      out += c;
      continue;
    }
    const char e = stored[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'v':
        out += '\v';
        break;
      case 'x': {
        // A run of escaped UTF-16 units is one text: a surrogate pair becomes one character.
        std::u16string units;
        for (;;) {
          uint32_t unit = 0;
          std::size_t digits = 0;
          // At most four digits form one unit: "\x41" gives unit 0x41, and an \x with no digits
          // after it gives unit 0.
          while (digits < 4 && i + 1 < stored.size() && HexDigit(stored[i + 1]) >= 0) {
            unit = unit * 16 + static_cast<uint32_t>(HexDigit(stored[++i]));
            ++digits;
          }
          units += static_cast<char16_t>(unit);
          // Another \x straight after continues the same run, so "\xd800\xdc00" reaches
          // Utf16ToUtf8 as one pair and becomes U+10000; a surrogate left unpaired becomes U+FFFD
          // there.
          if (i + 2 >= stored.size() || stored[i + 1] != '\\' || stored[i + 2] != 'x') break;
          i += 2;
        }
        out += Utf16ToUtf8(units);
        break;
      }
      // Any other escaped character, a quote or backslash included, is kept literally without its
      // backslash.
      default:
        out += e;
        break;
    }
  }
  // Undoes the '@' that EncodeSettingValue puts before a text beginning with '@': stored "@@x"
  // reads as "@x", while a single "@x" comes back unchanged.
  if (out.starts_with("@@")) out.erase(0, 1);
  return out;
}

// Quoting is decided up front for blank ends and switched on later by any ',', ';' or '='; escapes
// alone never force quotes. For a,b the result is the same text in double quotes; a line break
// becomes the two characters backslash and n.
std::string EncodeSettingValue(std::string_view value) {
  std::string escaped;
  bool quote = !value.empty() && (value.front() == ' ' || value.back() == ' ' ||
                                  value.front() == '\t' || value.back() == '\t');
  if (value.starts_with('@')) escaped += '@';
  for (const char c : value) {
    switch (c) {
      case '"':
        escaped += "\\\"";
        break;
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case ',':
      case ';':
      case '=':
        quote = true;
        escaped += c;
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // Four digits: a digit that follows can never join the escape.
          static constexpr char kHex[] = "0123456789abcdef";
          escaped += "\\x00";
          escaped += kHex[(c >> 4) & 0xF];
          escaped += kHex[c & 0xF];
        } else {
          escaped += c;
        }
    }
  }
  return quote ? "\"" + escaped + "\"" : escaped;
}

// Works in two passes. The first finds the key's first general line, marks the later ones, and
// moves insertAt past the last non-blank general line or the first [General] header. The second
// copies the lines, puts keyLine in place of the found line, skips the marked lines, and inserts
// keyLine at insertAt when the key was absent.
std::string WithGeneralSetting(std::string_view text, std::string_view key,
                               std::string_view storedValue) {
  const std::vector<Line> lines = Lines(text);
  const std::string keyLine = std::string(key) + "=" + std::string(storedValue) + "\n";
  // The general keys: those before any group and those of [General].
  bool general = true;
  bool sawGeneralHeader = false;
  std::size_t insertAt = 0;  // after the last general key (or header)
  std::size_t found = lines.size();
  std::vector<bool> duplicate(lines.size(), false);  // later lines of the key, which would win
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsGroup(lines[i].text)) {
      // Re-entering [General] later makes its lines general again; only the first header sets
      // insertAt directly, and later general lines move it onward.
      general = Trimmed(lines[i].text) == "[General]";
      if (general && !sawGeneralHeader) {
        sawGeneralHeader = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!general) continue;
    if (IsKeyLine(lines[i].text, key)) {
      if (found == lines.size()) {
        found = i;
      } else {
        duplicate[i] = true;
      }
    }
    // Blank and comment lines leave insertAt alone, so a new key goes right after the last real
    // general line and not after trailing blank lines.
    if (!IsBlankOrComment(lines[i].text)) insertAt = i + 1;
  }
  std::string out;
  // A [General] block goes on top only when no line counted as general at all. For "[View]\nx=1\n"
  // the result starts with "[General]\nkey=v\n\n". Setting insertAt past the end stops the second
  // pass from adding the key again.
  if (found == lines.size() && !sawGeneralHeader && insertAt == 0) {
    out = "[General]\n" + keyLine + (lines.empty() ? "" : "\n");
    insertAt = lines.size() + 1;  // nothing more to add
  }
  // Runs one step past the last line, so a key whose insertion point is the end of the text is
  // still added.
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (found == lines.size() && i == insertAt) {
      // A last line without its end still ends before the new one.
      if (!out.empty() && out.back() != '\n') out += '\n';
      out += keyLine;
    }
    if (i == lines.size()) break;
    if (duplicate[i]) continue;
    out += i == found ? std::string_view(keyLine) : lines[i].whole;
  }
  return out;
}

// Keeps scanning after a match, so a later general line of the key overwrites the earlier value.
// Lines of other groups are skipped until a [General] header comes back.
std::optional<std::string> ReadGeneralSetting(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  bool general = true;
  for (const Line& line : Lines(text)) {
    if (IsGroup(line.text)) {
      general = Trimmed(line.text) == "[General]";
    } else if (general && IsKeyLine(line.text, key)) {
      // Everything after the first '=' is the stored value, so a value may itself contain '='.
      value = DecodeSettingValue(line.text.substr(line.text.find('=') + 1));
    }
  }
  return value;
}

}  // namespace tarsel
