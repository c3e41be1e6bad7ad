// Fakes of the dialogs, tray, shell, launcher, settings, single-instance guard and device-change
// ports: answers are scripted by the test, requests are recorded.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_change.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/settings_reader.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/tray.h"

namespace tarsel::testing {

// Holds its own copies of the text and caption, because the string views passed to ShowMessageBox
// need not outlive the call.
struct ShownMessageBox {
  std::u16string text;
  std::u16string caption;
  MessageBoxButtons buttons;
};

class FakeDialogs final : public Dialogs {
 public:
  // Records the box before answering, so shown also lists boxes that got the default answer. Each
  // scripted answer is used once, in the order queued.
  MessageBoxResult ShowMessageBox(WindowHost*, std::u16string_view text,
                                  std::u16string_view caption, MessageBoxButtons buttons) override {
    shown.push_back({std::u16string(text), std::u16string(caption), buttons});
    if (answers.empty()) return MessageBoxResult::Cancel;
    const MessageBoxResult r = answers.front();
    answers.pop_front();
    return r;
  }
  // Every call returns the same colourAnswer. Unlike answers, it is never consumed, so one setting
  // serves any number of colour choices.
  std::optional<Rgb> ChooseColour(WindowHost*, Rgb initial) override {
    colourInitials.push_back(initial);
    return colourAnswer;
  }
  // OpenFile, SaveFile and BrowseFolder share fileAnswer and the last* fields. A test sees only
  // the most recent picker call of any kind.
  std::optional<std::string> OpenFile(WindowHost*, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder) override {
    lastTitle = title;
    lastFilters = filters;
    lastStartFolder = startFolder;
    return fileAnswer;
  }
  std::optional<std::string> SaveFile(WindowHost*, std::u16string_view title,
                                      const std::vector<FileFilter>& filters,
                                      const std::string& startFolder, std::string_view) override {
    lastTitle = title;
    lastFilters = filters;
    lastStartFolder = startFolder;
    return fileAnswer;
  }
  // Sets no filters, so lastFilters keeps whatever an earlier OpenFile or SaveFile left there.
  std::optional<std::string> BrowseFolder(WindowHost*, std::u16string_view title,
                                          const std::string& startFolder) override {
    lastTitle = title;
    lastStartFolder = startFolder;
    return fileAnswer;
  }

  std::deque<MessageBoxResult> answers;  // unanswered boxes count as Cancel
  std::vector<ShownMessageBox> shown;
  std::optional<Rgb> colourAnswer;
  std::vector<Rgb> colourInitials;
  std::optional<std::string> fileAnswer;
  std::vector<FileFilter> lastFilters;
  std::u16string lastTitle;  // of the last file or folder picker
  std::string lastStartFolder;
};

class FakeTray final : public Tray {
 public:
  bool IsAvailable() const override { return available; }
  // When the tray is unavailable, Add fails and leaves tip, owner and present as they were.
  bool Add(std::u16string_view tip, MessageSink& owner) override {
    if (!available) return false;
    this->tip = tip;
    this->owner = &owner;
    present = true;
    return true;
  }
  // Ignored unless an Add has succeeded and no Remove has followed, so tip keeps the last text
  // shown while the icon existed.
  void SetTip(std::u16string_view tip) override {
    if (present) this->tip = tip;
  }
  // Counts every call, even when no icon is present.
  void Remove() override {
    present = false;
    ++removed;
  }
  void ShowBalloon(std::u16string_view title, std::u16string_view text) override {
    balloons.push_back({std::u16string(title), std::u16string(text)});
  }
  // Rebuilds the three parallel vectors on each call, so index i in each describes item i of the
  // last menu. A check mark is recorded only for a checkable item.
  std::optional<std::size_t> RunMenu(std::span<const TrayMenuItem> items) override {
    menuItems.clear();
    menuChecked.clear();
    menuEnabled.clear();
    for (const TrayMenuItem& item : items) {
      menuItems.emplace_back(item.text);
      menuChecked.push_back(item.checkable && item.checked);
      menuEnabled.push_back(item.enabled);
    }
    // As on screen, a disabled item cannot be chosen.
    if (chooseMenuItem && *chooseMenuItem < items.size() && !items[*chooseMenuItem].enabled) {
      return std::nullopt;
    }
    // An index at or past items.size() skips the enabled check and is returned as it stands.
    return chooseMenuItem;
  }

  bool available = true;
  bool present = false;
  int removed = 0;
  std::u16string tip;
  MessageSink* owner = nullptr;
  struct Balloon {
    std::u16string title, text;
  };
  std::vector<Balloon> balloons;
  std::vector<std::u16string> menuItems;  // of the last menu shown
  std::vector<bool> menuChecked;
  std::vector<bool> menuEnabled;
  std::optional<std::size_t> chooseMenuItem;  // dismissed when empty
};

class FakeShell final : public Shell {
 public:
  // Records the request before answering, so opened also lists attempts that failed.
  bool Open(const std::filesystem::path& file, const std::filesystem::path& folder) override {
    opened.push_back({file, folder});
    return works;
  }
  bool works = true;  // false: nothing can be opened
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> opened;
};

class FakeLauncher final : public Launcher {
 public:
  bool StartProgram(const std::filesystem::path& program) override {
    started.push_back(program);
    return works;
  }
  bool OpenUrl(const std::string& url) override {
    urls.push_back(url);
    return works;
  }
  bool works = true;  // false: nothing can be started or opened
  std::vector<std::filesystem::path> started;
  std::vector<std::string> urls;
};

class FakeSettings final : public SettingsReader {
 public:
  // Looks the key up through a std::string copy, as the map's ordering takes strings. An absent
  // key gives nullopt, while a key stored with an empty value gives an empty string.
  std::optional<std::string> ReadString(std::string_view key) const override {
    auto it = values.find(std::string(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> values;
};

class FakeInstanceGuard final : public SingleInstanceGuard {
 public:
  // Keeps the name and the callback whatever first says. A test can therefore call activate to
  // stand for the guard's activation.
  bool Claim(std::string_view name, std::function<void()> onActivate) override {
    claimedName = name;
    activate = std::move(onActivate);
    return first;
  }
  bool first = true;
  std::string claimedName;
  std::function<void()> activate;
};

class FakeDeviceChangeSource final : public DeviceChangeSource {
 public:
  // Keeps the handler even when works is false, so a test can still deliver changes through it.
  bool Start(Handler handler) override {
    this->handler = std::move(handler);
    return works;
  }
  // Drops the handler, so a test can tell a stopped source by an empty handler. Each call is
  // counted, repeated ones included.
  void Stop() override {
    handler = nullptr;
    ++stopped;
  }
  bool works = true;
  Handler handler;
  int stopped = 0;
};

}  // namespace tarsel::testing
