// The user's settings file as text: an INI file whose plain keys sit in the [General] group, as
// the window's settings store writes it. Values are read and written the way that store does, so
// that either side reads what the other wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// A stored value as text: quotes removed, escapes (\" \\ \n \t \r \xHHHH) resolved, and the '@'
// doubled in front of a text beginning with '@' made single again.
std::string DecodeSettingValue(std::string_view stored);

// A text as the store writes it: quoted when plain it would read otherwise (a ',' would make it
// a list, ';' a comment, spaces at its ends would be lost).
std::string EncodeSettingValue(std::string_view value);

// text with key set to value (given as EncodeSettingValue gives it) in the [General] group: the
// key's line is replaced where it is (later lines of the same key, which would win, are dropped),
// or added at the group's end; a file without the group gets it at its top. Every other line
// stays as it was.
std::string WithGeneralSetting(std::string_view text, std::string_view key,
                               std::string_view storedValue);

// The decoded value of key in text's [General] group (or before any group); the last line wins,
// as in the window's settings store. Nothing when the key is absent.
std::optional<std::string> ReadGeneralSetting(std::string_view text, std::string_view key);

}  // namespace tarsel
