// The X11 focus source's reading of WM_CLASS, the names a window is known by when its process is
// not (the source itself runs end to end in the Xvfb focus test).
#include "qt/focus/x11_focus_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarsel {
namespace {

TEST(X11FocusSource, ReadsBothNamesOfWmClass) {
  using namespace std::string_literals;
  const struct {
    std::string stored;
    std::vector<std::string> names;
  } cases[] = {
      {"steam\0Steam\0"s, {"steam", "Steam"}},
      {"supertux2\0"s, {"supertux2"}},
      {"\0Game\0"s, {"Game"}},  // an empty instance name says nothing
      {"no terminator"s, {"no terminator"}},
      {""s, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWmClass(c.stored), c.names) << c.stored;
}

}  // namespace
}  // namespace tarsel
