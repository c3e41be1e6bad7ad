// Profiles that follow the focused application, end to end: the real program on a private X
// server with a real window manager, two small windows of two different executables bound to two
// profiles, and the simulator's log of what the keyboard received.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/keymap_file.h"
#include "support/event_loop.h"
#include "support/focus_profiles.h"
#include "xvfb_program.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;

// The test's own view of the X server: which window is active, and asking for another.
class XClient {
 public:
  XClient() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    active_ = Atom("_NET_ACTIVE_WINDOW");
    supported_ = Atom("_NET_SUPPORTED");
    clients_ = Atom("_NET_CLIENT_LIST");
    pid_ = Atom("_NET_WM_PID");
  }
  ~XClient() { xcb_disconnect(c_); }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool WindowManagerRunning() { return !Words(root_, supported_, XCB_ATOM_ATOM).empty(); }
  uint32_t Active() {
    const std::vector<uint32_t> w = Words(root_, active_, XCB_ATOM_WINDOW);
    return w.empty() ? 0 : w[0];
  }
  // The managed window of a process.
  std::optional<uint32_t> WindowOf(qint64 pid) {
    for (uint32_t window : Words(root_, clients_, XCB_ATOM_WINDOW)) {
      const std::vector<uint32_t> p = Words(window, pid_, XCB_ATOM_CARDINAL);
      if (!p.empty() && p[0] == pid) return window;
    }
    return std::nullopt;
  }
  // Asks the window manager to activate window, as a task bar does.
  void Activate(uint32_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = active_;
    event.data.data32[0] = 2;  // from a pager: always obeyed
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }
  std::vector<uint32_t> Words(uint32_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, type, 0, 1024), nullptr);
    std::vector<uint32_t> words;
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
      words.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return words;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t active_ = 0, supported_ = 0, clients_ = 0, pid_ = 0;
};

// How often the X server is asked again while waiting on it.
constexpr std::chrono::milliseconds kLookAgain{20};

// The commands of the host's feature reports among log lines ("feature-set 00 08 ..." is 08).
// The command codes sent, writes or reads (a read's code has its top bit set).
std::set<std::string> Commands(const std::vector<std::string>& lines, bool reads = false) {
  std::set<std::string> commands;
  for (const std::string& line : lines) {
    if (!line.starts_with("feature-set ")) continue;
    const std::string code = line.substr(15, 2);
    if ((std::stoi(code, nullptr, 16) >= 0x80) == reads) commands.insert(code);
  }
  return commands;
}

class XvfbFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windowManager_.setProcessEnvironment(run.env);
    windowManager_.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager_.waitForStarted(5000))
        << "openbox is missing (scripts/lib.sh installs it)";
    ASSERT_TRUE(Poll([&] { return client_.WindowManagerRunning(); }, 10000, kLookAgain));

    // Game: another effect. Work: another effect and two keys of the key map swapped.
    const fs::path configure = run.folder.path() / "Configure";
    WriteGameAndWorkProfiles(configure);
    std::ofstream(configure / "Game.apps") << "focus-app-a\n";
    std::ofstream(configure / "Work.apps") << "# by hand\nfocus-app-b\n";
    fs::create_directories(run.home / ".config");
    std::ofstream(run.home / ".config" / "Brenmor.conf") << "[General]\nFollowFocus=true\n";
    // Two executables of their own: the process's executable names the application.
    for (const char* name : {"focus-app-a", "focus-app-b"}) {
      fs::copy_file(TARSEL_FOCUS_WINDOW, run.folder.path() / name);
    }
    // The private X server is the desktop, whatever session the test runs in.
    run.env.remove("XDG_SESSION_TYPE");
    log_ = run.folder.path() / "keyboard.log";
    run.simulatorOptions = {"--log", QString::fromStdString(log_.string())};
    ASSERT_NO_FATAL_FAILURE(run.Start());
    ASSERT_TRUE(Poll([&] { return client_.WindowOf(run.program.processId()).has_value(); },
                     ProgramOnXServer::kFirstWindowMs, kLookAgain))
        << "the program's window did not show: " << run.Whereabouts();
    own_ = *client_.WindowOf(run.program.processId());
    for (auto [name, window] :
         {std::pair{"focus-app-a", &gameWindow_}, std::pair{"focus-app-b", &workWindow_}}) {
      auto& app = apps_.emplace_back(std::make_unique<QProcess>());
      app->start(QString::fromStdString((run.folder.path() / name).string()), {name});
      ASSERT_TRUE(app->waitForStarted(5000));
      ASSERT_TRUE(
          Poll([&] { return client_.WindowOf(app->processId()).has_value(); }, 5000, kLookAgain));
      *window = *client_.WindowOf(app->processId());
    }
    Quiet();
  }
  void TearDown() override {
    for (auto& app : apps_) {
      app->kill();
      app->waitForFinished(3000);
    }
    windowManager_.terminate();
    windowManager_.waitForFinished(3000);
  }

  // The log's lines without their times.
  std::vector<std::string> Log() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const std::size_t space = line.find(' ');
      lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return lines;
  }
  // Waits until the keyboard has heard nothing new for a while (past the rest and a switch).
  std::vector<std::string> Quiet() {
    std::vector<std::string> lines = Log();
    QElapsedTimer since;
    since.start();
    QElapsedTimer total;
    total.start();
    while (since.elapsed() < 1000 && total.elapsed() < 15000) {
      QThread::msleep(50);
      std::vector<std::string> now = Log();
      if (now.size() != lines.size()) {
        lines = std::move(now);
        since.restart();
      }
    }
    return lines;
  }
  // Focuses window and returns what the keyboard received because of it.
  std::vector<std::string> Focus(uint32_t window) {
    const std::size_t before = Quiet().size();
    client_.Activate(window);
    EXPECT_TRUE(Poll([&] { return client_.Active() == window; }, 5000, kLookAgain));
    const std::vector<std::string> after = Quiet();
    return {after.begin() + std::ptrdiff_t(std::min(before, after.size())), after.end()};
  }

  ProgramOnXServer run;
  XClient client_;
  QProcess windowManager_;
  std::vector<std::unique_ptr<QProcess>> apps_;
  fs::path log_;
  uint32_t own_ = 0, gameWindow_ = 0, workWindow_ = 0;
};

TEST_F(XvfbFocusTest, EachFocusedApplicationGetsItsProfileAndNothingElseWritesToTheKeyboard) {
  Focus(gameWindow_);
  const std::vector<std::string> toWork = Focus(workWindow_);
  const std::vector<std::string> toGame = Focus(gameWindow_);
  ASSERT_FALSE(toWork.empty());
  ASSERT_FALSE(toGame.empty());
  // The two profiles differ in lighting and key map: those are written, and nothing else; the
  // lighting is confirmed by reading it back, as a Save does.
  for (const auto* segment : {&toWork, &toGame}) {
    EXPECT_EQ(Commands(*segment), (std::set<std::string>{"08", "0D"}));
    EXPECT_EQ(Commands(*segment, true), (std::set<std::string>{"88"}));
    EXPECT_EQ(std::count_if(segment->begin(), segment->end(),
                            [](const std::string& l) { return l.starts_with("page-write"); }),
              8);
  }
  EXPECT_NE(toWork, toGame);
  // The same switch writes the same reports each time: only the regions that differ.
  EXPECT_EQ(Focus(workWindow_), toWork);

  // The program's own window changes nothing.
  EXPECT_TRUE(Focus(own_).empty());
  // Six changes within 200 ms: one switch, to the last.
  const std::size_t before = Quiet().size();
  for (uint32_t window :
       {gameWindow_, workWindow_, gameWindow_, workWindow_, workWindow_, gameWindow_}) {
    client_.Activate(window);
    QThread::msleep(30);
  }
  const std::vector<std::string> after = Quiet();
  EXPECT_EQ(std::vector<std::string>(after.begin() + std::ptrdiff_t(before), after.end()), toGame);

  // Following turned off from the shell: nothing, without a restart.
  const auto followFocus = [&](const char* onOff) {
    QProcess tool;
    tool.setProcessEnvironment(run.env);
    tool.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarselctl"),
               {"follow-focus", onOff});
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(followFocus("off"));
  EXPECT_TRUE(Focus(workWindow_).empty());
  // Turned on again: the window focused now gets its profile at once.
  const std::size_t off = Quiet().size();
  ASSERT_NO_FATAL_FAILURE(followFocus("on"));
  const std::vector<std::string> on = Quiet();
  EXPECT_EQ(std::vector<std::string>(on.begin() + std::ptrdiff_t(off), on.end()), toWork);
}

}  // namespace
}  // namespace tarsel::testing
