// The two text files a user or a script edits: an application list (Configure/NAME.apps) and the
// window's settings file. Each is parsed and edited the way the program and tarselctl do, and
// what an edit promises is checked: an added application is listed, a removed one is not, every
// other line stays, a written setting reads back as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/settings_text.h"
#include "profiles/profile_apps.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool Listed(std::string_view text, const std::string& app) {
  const std::vector<std::string> apps = tarsel::ParseAppList(text).apps;
  return std::find(apps.begin(), apps.end(), app) != apps.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line names an application and a value to write; the rest is the file.
  const std::size_t newline = input.find('\n');
  const std::string_view head = input.substr(0, newline);
  const std::string_view text = newline == std::string_view::npos ? "" : input.substr(newline + 1);

  (void)tarsel::ParseAppList(text);
  const std::string app = tarsel::TrimmedAppName(head);
  if (tarsel::CheckAppName(app) == tarsel::AppNameProblem::None) {
    const std::string added = tarsel::AddApps(text, {app});
    Require(Listed(added, app));
    Require(added.starts_with(text));  // the user's lines stay as they were
    Require(!Listed(tarsel::RemoveApps(added, {app}), app));
  }

  const std::string stored = tarsel::EncodeSettingValue(head);
  Require(tarsel::DecodeSettingValue(stored) == head);
  const std::string written = tarsel::WithGeneralSetting(text, "FocusFallbackProfile", stored);
  Require(tarsel::ReadGeneralSetting(written, "FocusFallbackProfile") == std::string(head));
  (void)tarsel::ReadGeneralSetting(text, "FollowFocus");
  return 0;
}
