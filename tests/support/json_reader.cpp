/*
 * A recursive-descent reader that turns one JSON text into a JsonValue tree. ParseJson builds a
 * Reader over the text and calls Document, which reads one value and refuses anything after it but
 * whitespace. Value picks a reader from the first character: object, array, string, literal or
 * number. The object and array readers call back into Value for each item. Any error is thrown as
 * a Failure carrying the byte offset at_ where reading stopped, and ParseJson catches it and turns
 * it into the JsonParse error text.
 */
#include "support/json_reader.h"

#include <charconv>
#include <stdexcept>

#include "config/utf_text.h"

namespace tarsel::testing {

namespace {

// Thrown only inside this file and caught in ParseJson, so parse errors never leave ParseJson as
// exceptions.
struct Failure {
  std::string message;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipSpace();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // The offset is at_ at the moment of failure: for {"a" 1}, Expect(':') skips the space and fails
  // at byte 5.
  [[noreturn]] void Fail(const std::string& why) const {
    throw Failure{why + " at byte " + std::to_string(at_)};
  }

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Whitespace is skipped even when the character does not match, so a failed Take leaves at_ on
  // the next non-space byte.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected '") + c + "'");
  }

  // No whitespace is skipped here, and substr clamps at the end, so a cut-short "tru" compares
  // unequal instead of throwing. Only a prefix is matched, so "trueX" passes here and Document
  // then fails on the trailing text.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  JsonValue Value() {
    // The top-level value is depth 1, so 64 nested arrays or objects are read and the 65th fails.
    // The count is not restored on a throw, but the Reader is discarded then.
    if (++depth_ > 64) Fail("nested too deeply");
    SkipSpace();
    if (at_ >= text_.size()) Fail("a value is missing");
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') {
      value.value = ObjectValue();
    } else if (c == '[') {
      value.value = ArrayValue();
    } else if (c == '"') {
      value.value = StringValue();
    } else if (TakeWord("true")) {
      value.value = true;
    } else if (TakeWord("false")) {
      value.value = false;
    } else if (TakeWord("null")) {
      value.value = nullptr;
    } else {
      // Every other first character ends up here, and NumberValue reports "not a value" when no
      // digit follows.
      value.value = NumberValue();
    }
    --depth_;
    return value;
  }

  JsonValue::Object ObjectValue() {
    JsonValue::Object members;
    Expect('{');
    // An empty object is handled before the loop, so "{}" needs no member name. A trailing comma,
    // as in {"a":1,}, fails at the member-name check.
    if (Take('}')) return members;
    do {
      SkipSpace();
      if (at_ >= text_.size() || text_[at_] != '"') Fail("expected a member name");
      std::string key = StringValue();
      Expect(':');
      // Duplicate names are all kept in text order; operator[] and Has find the first one.
      members.emplace_back(std::move(key), Value());
    } while (Take(','));
    Expect('}');
    return members;
  }

  JsonValue::Array ArrayValue() {
    JsonValue::Array items;
    Expect('[');
    // For "[1,]", Value sees ']', which goes to NumberValue and fails with "not a value".
    if (Take(']')) return items;
    do {
      items.push_back(Value());
    } while (Take(','));
    Expect(']');
    return items;
  }

  unsigned Hex4() {
    if (at_ + 4 > text_.size()) Fail("a \\u escape is cut short");
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, unit, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) Fail("a bad \\u escape");
    at_ += 4;
    return unit;
  }

  std::string StringValue() {
    // Callers have already seen the quote here: Value through its dispatch, ObjectValue through
    // its member-name check.
    ++at_;  // the opening quote
    std::u16string units;
    while (true) {
      if (at_ >= text_.size()) Fail("a string is not closed");
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        break;
      }
      // Raw bytes below 0x20 must appear escaped, so the check comes before the escape branch.
      if (c < 0x20) Fail("a raw control character in a string");
      if (c != '\\') {
        const std::size_t length = Utf8SequenceLength(text_.substr(at_));
        if (length == 0) Fail("a byte that is not UTF-8 in a string");
        units += Utf8ToUtf16(text_.substr(at_, length)).value();
        at_ += length;
        continue;
      }
      if (++at_ >= text_.size()) Fail("an escape is cut short");
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          units += static_cast<char16_t>(escaped);
          break;
        case 'b':
          units += u'\b';
          break;
        case 'f':
          units += u'\f';
          break;
        case 'n':
          units += u'\n';
          break;
        case 'r':
          units += u'\r';
          break;
        case 't':
          units += u'\t';
          break;
        case 'u':
          units += static_cast<char16_t>(Hex4());
          break;
        default:
          Fail("an unknown escape");
      }
    }
    // Collecting UTF-16 units and converting once lets escapes and literal UTF-8 text mix in one
    // string.
    return Utf16ToUtf8(units);
  }

  // Checks the JSON number grammar by hand, because from_chars alone would accept forms such as a
  // leading zero that JSON refuses.
  double NumberValue() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    const std::size_t whole = at_;
    if (digits() == 0) Fail("not a value");
    // Here whole points past any minus sign, so "0", "-0" and "0.5" pass while "012" fails.
    if (text_[whole] == '0' && at_ - whole > 1) Fail("a number with a leading zero");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) Fail("a number without digits after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) Fail("a number without exponent digits");
    }
    double number = 0;
    // Parses from start, so the sign is included, up to exactly the characters the grammar
    // accepted.
    std::from_chars(text_.data() + start, text_.data() + at_, number);
    return number;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

// std::get throws std::bad_variant_access when this value is not an object. A missing member
// throws std::out_of_range instead.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  for (const auto& [name, member] : std::get<Object>(value)) {
    if (name == key) return member;
  }
  throw std::out_of_range("no member " + std::string(key));
}

// Unlike operator[], this returns false for a value that is not an object rather than throwing.
bool JsonValue::Has(std::string_view key) const {
  const auto* members = std::get_if<Object>(&value);
  if (!members) return false;
  for (const auto& member : *members) {
    if (member.first == key) return true;
  }
  return false;
}

JsonParse ParseJson(std::string_view text) {
  try {
    return {Reader(text).Document(), {}};
  } catch (const Failure& failure) {
    // After a Failure the value is default-constructed, which is null (the variant's first
    // alternative), and error is non-empty.
    return {{}, failure.message};
  }
}

}  // namespace tarsel::testing
