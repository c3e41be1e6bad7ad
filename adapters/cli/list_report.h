// What `tarselctl list` prints about the keyboard it found: text for people, JSON for scripts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarsel {

struct ListedKeyboard {
  enum class Access : uint8_t {
    Open = 0,    // the command interface opened
    Denied = 1,  // it is there, but this user may not open it
    Failed = 2,  // it is absent, or would not open for another reason
  };
  std::optional<std::string> commandInterface;
  std::optional<std::string> eventInterface;
  Access access = Access::Failed;
  std::optional<std::array<uint8_t, 4>> firmware;  // when the keyboard answered
  std::string problem;                             // for Denied: what is wrong and the fix
};

// None is no keyboard: no text (the error says so), and an empty list in JSON.
std::string ListText(const std::optional<ListedKeyboard>& keyboard);
std::string ListJson(const std::optional<ListedKeyboard>& keyboard);

}  // namespace tarsel
