// The running program's control socket with real clients: requests are served one at a time, in
// the order they came, on the thread that stands for the program's UI thread; a bad or stalled
// client is answered or dropped while the others go on; only this user's processes are served.
#include "posix/control_server.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "posix/control_client.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Only a bound against a hang; everything here normally takes milliseconds.
constexpr auto kBound = 10s;

// Stands for the program's UI thread: runs what is posted to it, one task at a time, in order.
class UiThread {
 public:
  UiThread() : thread_([this] { Run(); }) {}
  ~UiThread() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ++posted_;
    }
    wake_.notify_all();
  }
  std::size_t Posted() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  // Waits until every task posted so far has run.
  bool Idle() {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, kBound, [&] { return tasks_.empty() && !running_; });
  }
  std::thread::id Id() const { return thread_.get_id(); }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return ending_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      running_ = true;
      lock.unlock();
      task();
      lock.lock();
      running_ = false;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::size_t posted_ = 0;
  bool running_ = false;
  bool ending_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

// A client that sends raw bytes and reads whatever comes.
class RawClient {
 public:
  explicit RawClient(const fs::path& socket)
      : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    connected_ =
        ::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  bool Connected() const { return connected_; }
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // Waits, without reading, until the program has closed its end.
  bool ClosedByTheProgram() {
    pollfd ready{fd_.Get(), POLLRDHUP, 0};
    return ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kBound).count())) == 1 &&
           (ready.revents & (POLLRDHUP | POLLHUP)) != 0;
  }
  // Everything up to the program's close; nullopt when it did not close within the bound.
  std::optional<std::string> ReadToClose() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_.Get(), POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[65536];
      const ssize_t got = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return std::nullopt;
  }

 private:
  UniqueFd fd_;
  bool connected_ = false;
};

std::string Request(ControlKind kind, std::vector<std::string> args = {}) {
  const std::vector<uint8_t> bytes = EncodeControlRequest({kind, std::move(args), {}});
  return std::string(bytes.begin(), bytes.end());
}

// The server's bounds for a test; the socket's path is the fixture's.
ControlServer::Options Bounds(std::chrono::milliseconds clientTimeout, std::size_t maxClients = 32,
                              std::size_t maxPendingOutput = 1024 * 1024) {
  ControlServer::Options options;
  options.clientTimeout = clientTimeout;
  options.maxClients = maxClients;
  options.maxPendingOutput = maxPendingOutput;
  return options;
}

struct Served {
  ControlRequest request;
  std::thread::id thread;
  std::size_t unanswered;  // answers still owed when it came
};

class ControlServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (server_) server_->Stop();
  }

  fs::path Socket() const { return folder_.path() / "tarsel" / "control.sock"; }

  void Start(ControlServer::Options options = {}) {
    options.socketPath = Socket();
    server_ = std::make_unique<ControlServer>(
        options, [this](std::function<void()> task) { ui_.Post(std::move(task)); },
        [this](const ControlRequest& request, ControlServer::Answer answer) {
          Serve(request, std::move(answer));
        });
    const std::optional<std::string> problem = server_->Start();
    ASSERT_FALSE(problem) << *problem;
  }

  // The program's side: answers at once with "reply ARGS..." and a result, or keeps the answer
  // for the test when holding. A read of "big" answers more than a socket holds.
  void Serve(const ControlRequest& request, ControlServer::Answer answer) {
    std::unique_lock lock(mutex_);
    served_.push_back({request, std::this_thread::get_id(), held_.size()});
    changed_.notify_all();
    if (hold_ && request.kind != ControlKind::Watch) {
      held_.emplace_back(request, std::move(answer));
      return;
    }
    lock.unlock();
    answer(Reply(request));
  }
  static std::string Reply(const ControlRequest& request) {
    if (request.kind == ControlKind::Watch) return EncodeResultLine(0);
    if (request.args == std::vector<std::string>{"big"}) {
      return EncodeReplyLine("block", std::string(4 * 1024 * 1024, 'a')) + EncodeResultLine(0);
    }
    std::string text;
    for (const std::string& arg : request.args) text += (text.empty() ? "" : " ") + arg;
    return EncodeReplyLine("reply", text) + EncodeResultLine(0);
  }

  bool WaitForServed(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return served_.size() >= count; });
  }
  std::vector<Served> ServedSoFar() {
    std::lock_guard lock(mutex_);
    return served_;
  }
  // Answers the oldest request held.
  void AnswerHeld() {
    std::pair<ControlRequest, ControlServer::Answer> held;
    {
      std::lock_guard lock(mutex_);
      ASSERT_FALSE(held_.empty());
      held = std::move(held_.front());
      held_.erase(held_.begin());
    }
    held.second(Reply(held.first));
  }

  // A well-formed request through tarselctl's own client: its lines up to the result.
  std::vector<std::string> Ask(ControlKind kind, std::vector<std::string> args = {}) {
    auto connection = ControlConnection::Connect(Socket());
    EXPECT_TRUE(connection);
    if (!connection || !connection->Send({kind, std::move(args), {}})) return {};
    std::vector<std::string> lines;
    while (auto line = connection->ReadLine(kBound)) {
      lines.push_back(*line);
      if (line->starts_with("result ")) break;
    }
    return lines;
  }

  testing::TempFolder folder_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Served> served_;
  std::vector<std::pair<ControlRequest, ControlServer::Answer>> held_;
  bool hold_ = false;
  // The UI thread outlives the server, which posts to it; both go before what serving uses.
  UiThread ui_;
  std::unique_ptr<ControlServer> server_;
};

TEST_F(ControlServerTest, TheFolderAndSocketAreThisUsersAloneAndGoWithTheServer) {
  fs::create_directory(folder_.path() / "tarsel");
  fs::permissions(folder_.path() / "tarsel", fs::perms::all);  // opened by someone
  ASSERT_NO_FATAL_FAILURE(Start());
  struct stat folder {};
  struct stat socket {};
  ASSERT_EQ(::stat(Socket().parent_path().c_str(), &folder), 0);
  ASSERT_EQ(::stat(Socket().c_str(), &socket), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(socket.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISSOCK(socket.st_mode));

  // A second program is told that this one serves, and leaves its socket alone.
  ControlServer second(
      {.socketPath = Socket()}, [](std::function<void()>) {},
      [](const ControlRequest&, ControlServer::Answer) {});
  const std::optional<std::string> refused = second.Start();
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("another program serves"), std::string::npos) << *refused;
  EXPECT_EQ(Ask(ControlKind::Read, {"still"}),
            (std::vector<std::string>{"reply still", "result 0"}));

  server_->Stop();
  EXPECT_FALSE(fs::exists(Socket()));
  // A socket file left by a program that was killed is taken over.
  {
    const UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Socket().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Ask(ControlKind::Read, {"again"}),
            (std::vector<std::string>{"reply again", "result 0"}));
}

TEST_F(ControlServerTest, ABadRequestGetsOneErrorAndIsClosedWhileOthersAreServed) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    std::string name;
    std::string bytes;
    std::string error;
  } const cases[] = {
      {"another version", "tarsel-control 2 read 0\n", "unknown protocol version 2"},
      {"unknown kind", "tarsel-control 1 reboot 0\n", "unknown request reboot"},
      {"another protocol", "GET / HTTP/1.1\r\n\r\n", "not a tarsel-control request"},
      {"too long", std::string(kMaxControlHeader + 100, 'x'), "request line too long"},
      {"payload too long", "tarsel-control 1 apply 999999999\n", "payload too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(Socket());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(c.bytes));
    const std::optional<std::string> reply = client.ReadToClose();
    ASSERT_TRUE(reply) << "the connection stayed open";
    const std::string expected = EncodeReplyLine("error", c.error);
    EXPECT_EQ(reply->rfind(expected.substr(0, expected.size() - 1), 0), 0u) << *reply;
    EXPECT_NE(reply->find("\nresult 1 "), std::string::npos) << *reply;
  }
  EXPECT_TRUE(ServedSoFar().empty()) << "a bad request reached the keyboard";
  EXPECT_EQ(Ask(ControlKind::Set, {"brightness", "10"}),
            (std::vector<std::string>{"reply brightness%2010", "result 0"}));
}

TEST_F(ControlServerTest, AClientThatDoesNotSendItsRequestWholeIsDroppedAfterTheBound) {
  ASSERT_NO_FATAL_FAILURE(Start(Bounds(1s)));
  const std::string cut[] = {
      "",                                 // connects, says nothing
      "tarsel-control 1 se",              // half a header
      "tarsel-control 1 apply 10\nabcd",  // a payload cut short
  };
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (const std::string& bytes : cut) {
    stalled.push_back(std::make_unique<RawClient>(Socket()));
    ASSERT_TRUE(stalled.back()->Connected());
    ASSERT_TRUE(stalled.back()->Send(bytes));
  }
  // Meanwhile another client is served.
  EXPECT_EQ(Ask(ControlKind::Read, {"meanwhile"}),
            (std::vector<std::string>{"reply meanwhile", "result 0"}));
  for (auto& client : stalled) {
    const std::optional<std::string> reply = client->ReadToClose();
    ASSERT_TRUE(reply) << "a stalled client was kept";
    EXPECT_EQ(*reply, EncodeReplyLine("error", "the request did not come whole in time") +
                          EncodeResultLine(1, "the request did not come whole in time"));
  }
  ASSERT_EQ(ServedSoFar().size(), 1u);
}

TEST_F(ControlServerTest, AClientThatDoesNotReadIsDroppedWhileOthersAreServed) {
  struct Case {
    std::string name;
    ControlServer::Options options;
    bool watch;  // stalls on events, or else on its reply
  } const cases[] = {
      // Its output grows past the bound at once; no time-out plays a part.
      {"a watch past the bound", Bounds(60s, 32, 256 * 1024), true},
      // A reply it leaves unread stops moving.
      {"a reply left unread", Bounds(1s, 32, 64 << 20), false},
  };
  const std::string event(4096, 'e');
  constexpr std::size_t kEvents = 1024;  // four megabytes, more than a socket holds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start(c.options));
    RawClient stalled(Socket());
    ASSERT_TRUE(stalled.Connected());
    if (c.watch) {
      ASSERT_TRUE(stalled.Send(Request(ControlKind::Watch)));
      ASSERT_TRUE(WaitForServed(ServedSoFar().size() + 1));
      // Its "result 0" is on its way once the UI thread is done; the events follow, unread.
      ASSERT_TRUE(ui_.Idle());
      for (std::size_t i = 0; i < kEvents; ++i) server_->Broadcast(event);
    } else {
      ASSERT_TRUE(stalled.Send(Request(ControlKind::Read, {"big"})));
    }
    ASSERT_TRUE(stalled.ClosedByTheProgram()) << "the client that does not read was kept";
    EXPECT_EQ(Ask(ControlKind::Read, {"other"}),
              (std::vector<std::string>{"reply other", "result 0"}));
    const std::optional<std::string> got = stalled.ReadToClose();
    ASSERT_TRUE(got);
    EXPECT_LT(got->size(), 4u * 1024 * 1024) << "all of it was kept for the client";
    server_->Stop();
  }
}

TEST_F(ControlServerTest, ClientsPastTheBoundAreClosedAndTheOthersServed) {
  ASSERT_NO_FATAL_FAILURE(Start(Bounds(10s, 2)));
  RawClient first(Socket());
  RawClient second(Socket());
  RawClient third(Socket());
  ASSERT_TRUE(first.Connected() && second.Connected() && third.Connected());
  EXPECT_TRUE(third.ClosedByTheProgram());
  EXPECT_EQ(third.ReadToClose(), "");
  for (RawClient* client : {&first, &second}) {
    ASSERT_TRUE(client->Send(Request(ControlKind::Read, {"kept"})));
    EXPECT_EQ(client->ReadToClose(), EncodeReplyLine("reply", "kept") + EncodeResultLine(0));
  }
  // Their places are free again.
  EXPECT_EQ(Ask(ControlKind::Read, {"later"}),
            (std::vector<std::string>{"reply later", "result 0"}));
  EXPECT_EQ(ServedSoFar().size(), 3u);
}

TEST_F(ControlServerTest, WatchersGetTheEventsAndOtherClientsDoNot) {
  hold_ = true;  // the read below waits for its answer while events go out
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<std::unique_ptr<ControlConnection>> watchers;
  for (int i = 0; i < 2; ++i) {
    auto connection = ControlConnection::Connect(Socket());
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->Send({ControlKind::Watch, {}, {}}));
    EXPECT_EQ(connection->ReadLine(kBound), "result 0");
    watchers.push_back(std::make_unique<ControlConnection>(std::move(*connection)));
  }
  RawClient reading(Socket());
  ASSERT_TRUE(reading.Send(Request(ControlKind::Read, {"x"})));
  ASSERT_TRUE(WaitForServed(3));
  for (const char* event : {"key 27", "removed", "connected"}) server_->Broadcast(event);
  for (auto& watcher : watchers) {
    for (const char* line : {"event key%2027", "event removed", "event connected"}) {
      EXPECT_EQ(watcher->ReadLine(kBound), line);
    }
  }
  AnswerHeld();
  EXPECT_EQ(reading.ReadToClose(), EncodeReplyLine("reply", "x") + EncodeResultLine(0));

  // A watcher that goes is forgotten; the others still hear.
  watchers[0].reset();
  server_->Broadcast("key 1");
  EXPECT_EQ(watchers[1]->ReadLine(kBound), "event key%201");
}

TEST_F(ControlServerTest, RequestsAreServedOneAtATimeInTheOrderTheyCameOnTheUiThread) {
  hold_ = true;
  ASSERT_NO_FATAL_FAILURE(Start());
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<RawClient>(Socket()));
    ASSERT_TRUE(clients.back()->Connected());
  }
  ASSERT_TRUE(clients[0]->Send(Request(ControlKind::Set, {"first"})));
  ASSERT_TRUE(WaitForServed(1));
  ASSERT_TRUE(clients[1]->Send(Request(ControlKind::Set, {"second"})));
  ASSERT_TRUE(clients[2]->Send(Request(ControlKind::Set, {"third"})));
  // Time for the others to arrive while the first is carried out; none may start meanwhile.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ServedSoFar().size(), 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(WaitForServed(i + 1));
    AnswerHeld();
  }
  const std::vector<Served> served = ServedSoFar();
  ASSERT_EQ(served.size(), 3u);
  const char* order[] = {"first", "second", "third"};
  for (std::size_t i = 0; i < served.size(); ++i) {
    EXPECT_EQ(served[i].request.args, std::vector<std::string>{order[i]});
    EXPECT_EQ(served[i].thread, ui_.Id());
    EXPECT_EQ(served[i].unanswered, 0u) << "served while another was under way";
    // Each client gets its own answer.
    EXPECT_EQ(clients[i]->ReadToClose(), EncodeReplyLine("reply", order[i]) + EncodeResultLine(0));
  }
}

TEST_F(ControlServerTest, StopEndsEveryConnectionAndAnAnswerAfterItGoesNowhere) {
  hold_ = true;
  ASSERT_NO_FATAL_FAILURE(Start());
  RawClient inFlight(Socket());
  RawClient queued(Socket());
  ASSERT_TRUE(inFlight.Send(Request(ControlKind::Set, {"in flight"})));
  ASSERT_TRUE(WaitForServed(1));
  ASSERT_TRUE(queued.Send(Request(ControlKind::Set, {"queued"})));
  std::this_thread::sleep_for(50ms);

  server_->Stop();  // from another thread than the UI thread, with an answer owed
  EXPECT_FALSE(fs::exists(Socket()));
  EXPECT_EQ(inFlight.ReadToClose(), "");
  EXPECT_EQ(queued.ReadToClose(), "");
  AnswerHeld();  // the program finishes the request after all
  server_.reset();
  EXPECT_TRUE(ui_.Idle());
  EXPECT_EQ(ServedSoFar().size(), 1u) << "a request was served after the stop";
}

TEST_F(ControlServerTest, ARequestPostedBeforeTheStopIsNotServedAfterIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The UI thread is busy while the request comes, so its task waits there.
  std::mutex gate;
  std::unique_lock closed(gate);
  ui_.Post([&] { std::lock_guard wait(gate); });
  const std::size_t before = ui_.Posted();
  RawClient client(Socket());
  ASSERT_TRUE(client.Send(Request(ControlKind::Set, {"late"})));
  for (auto end = std::chrono::steady_clock::now() + kBound;
       ui_.Posted() == before && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(ui_.Posted(), before + 1);
  server_->Stop();
  closed.unlock();
  EXPECT_TRUE(ui_.Idle());
  EXPECT_TRUE(ServedSoFar().empty());
  EXPECT_EQ(client.ReadToClose(), "");
}

// Only as root: a child of another user must reach the socket at all for the refusal to show.
TEST_F(ControlServerTest, AnotherUsersClientIsRefusedBeforeAnythingIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  // A time-out far beyond the test: only a refusal closes a client that sends nothing.
  ASSERT_NO_FATAL_FAILURE(Start(Bounds(600s)));
  // Reachable for the other user, as a socket in a shared folder would be.
  for (const fs::path& folder : {Socket().parent_path(), Socket().parent_path().parent_path()}) {
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0) << folder;
  }
  ASSERT_EQ(::chmod(Socket().c_str(), 0666), 0);
  const std::string request = Request(ControlKind::Set, {"brightness", "10"});
  const std::string path = Socket().string();

  // Exit codes of the child: 0 refused unread, 1 could not connect, 2 kept open, 3 answered.
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::_exit(1);
    }
    pollfd ready{fd, POLLRDHUP, 0};
    if (::poll(&ready, 1, 10000) != 1) ::_exit(2);
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char byte;
    ::_exit(::recv(fd, &byte, 1, 0) > 0 ? 3 : 0);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ServedSoFar().empty());
  // This user's own clients are still served.
  EXPECT_EQ(Ask(ControlKind::Read, {"own"}), (std::vector<std::string>{"reply own", "result 0"}));
}

}  // namespace
}  // namespace tarsel
