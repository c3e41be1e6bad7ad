// A strict JSON reader for tests of what the programs print for scripts: anything a JSON parser
// would refuse (bad escapes, raw control characters, bytes that are not UTF-8, trailing text) is
// refused here too, with where and why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarsel::testing {

struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;  // in the text's order
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
  const std::string& Text() const { return std::get<std::string>(value); }
  double Number() const { return std::get<double>(value); }
  bool Bool() const { return std::get<bool>(value); }
  const Array& Items() const { return std::get<Array>(value); }
  // The member named key; throws when this is no object or has no such member.
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](std::size_t index) const { return Items().at(index); }
  bool Has(std::string_view key) const;
};

struct JsonParse {
  JsonValue value;
  std::string error;  // empty when the text is one well-formed JSON value
  bool ok() const { return error.empty(); }
};

JsonParse ParseJson(std::string_view text);

}  // namespace tarsel::testing
