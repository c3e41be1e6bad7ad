#include "usb_server.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "socket_protocol.h"
#include "unix_socket.h"

namespace tarsel::usbsim {
namespace {

using namespace std::chrono_literals;

// The host configures a new device within a few seconds, even in an emulated machine.
constexpr auto kEnumerationTimeout = 20s;
// usbhid gives up on a control request after 5 s; a request left unanswered is let go after that.
constexpr auto kHoldUnanswered = 5500ms;
// An input report nobody reads for this long has no host: dropped, as the socket simulator does.
constexpr auto kUndelivered = 250ms;
// The host takes an input report within a millisecond or two of its sending when it reads the
// interface at all; the kernel tells us a moment after the host saw it.
constexpr auto kSettle = 30ms;
// --exit-after: how long the last acknowledgements may take before the device goes.
constexpr auto kDrain = 200ms;
constexpr std::size_t kMaxQueuedEvents = 64;
constexpr unsigned kMaxInFlight = 8;

void Complain(const std::string& message) {
  std::fprintf(stderr, "tarsel-kbdsim: %s\n", message.c_str());
}

void Announce(const std::string& message) {
  std::printf("tarsel-kbdsim: %s\n", message.c_str());
  std::fflush(stdout);
}

uint64_t Tag(Endpoint endpoint) {
  return static_cast<uint64_t>(endpoint);
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace

UsbServer::UsbServer(ServeOptions options, Clock::time_point start)
    : options_(std::move(options)),
      log_(options_.logFile.empty() ? ReportLogFile() : ReportLogFile(options_.logFile, start)),
      keyboard_(options_, [this](std::string_view kind,
                                 std::span<const uint8_t> report) { Log(kind, report); }),
      requests_(keyboard_) {}

UsbServer::~UsbServer() {
  Shutdown();
}

int UsbServer::Run() {
  if (!Start()) {
    Shutdown();
    return 1;
  }
  while (!stop_) {
    const Clock::time_point now = Clock::now();
    if (drainUntil_ && (now >= *drainUntil_ || (events_.empty() && !eventInFlight_))) break;
    if (enumerationDeadline_ && now >= *enumerationDeadline_) {
      Complain("the kernel did not take the device on " + gadget_.Controller() + " within " +
               std::to_string(std::chrono::seconds(kEnumerationTimeout).count()) + " s");
      Shutdown();
      return 1;
    }
    if (holdingUntil_ && now >= *holdingUntil_) holdingUntil_.reset();

    std::vector<pollfd> fds;
    fds.push_back({signals_.Get(), POLLIN, 0});
    fds.push_back({io_->EventFd(), POLLIN, 0});
    // While a request is left unanswered ep0 always polls ready; it is read again afterwards.
    const bool watchEp0 = !holdingUntil_ && !drainUntil_;
    fds.push_back({watchEp0 ? ep0_.Get() : -1, POLLIN, 0});
    fds.push_back({controlListener_.Get(), POLLIN, 0});
    for (const UniqueFd& client : controlClients_) fds.push_back({client.Get(), POLLIN, 0});

    const int ready = poll(fds.data(), fds.size(), PollTimeoutMs(now));
    if (ready < 0 && errno != EINTR) {
      Complain(std::string("poll: ") + std::strerror(errno));
      Shutdown();
      return 1;
    }
    if (ready > 0) {
      if (fds[0].revents != 0) HandleSignals();
      // Completions first: what the host already took is logged before its next request.
      if (fds[1].revents != 0) {
        for (const AsyncIo::Completion& completion : io_->Reap()) HandleCompletion(completion);
      }
      if (fds[2].revents != 0) ReadControlEvents();
      if (fds[3].revents & POLLIN) AcceptControlClients();
      std::vector<bool> gone(fds.size() - 4, false);
      for (std::size_t i = 0; i < gone.size(); ++i) {
        if (fds[4 + i].revents != 0) gone[i] = !ServeControlClient(controlClients_[i]);
      }
      for (std::size_t i = gone.size(); i-- > 0;) {
        if (gone[i])
          controlClients_.erase(controlClients_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (keyboard_.Gone() && !drainUntil_) drainUntil_ = Clock::now() + kDrain;
    Pump(Clock::now());
  }
  Shutdown();
  return 0;
}

bool UsbServer::Start() {
  if (!options_.logFile.empty() && !log_.Ok()) {
    Complain("cannot write log " + options_.logFile + ": " +
             DescribeLogFileError(log_.SystemError()));
    return false;
  }
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaddset(&handled, signal);
  sigprocmask(SIG_BLOCK, &handled, nullptr);
  signals_ = UniqueFd(signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals_.Valid()) {
    Complain(std::string("signalfd: ") + std::strerror(errno));
    return false;
  }
  signal(SIGPIPE, SIG_IGN);

  if (const auto problem = gadget_.Create()) {
    Complain(*problem);
    return false;
  }
  if (!OpenFunction() || !OpenControlSocket()) return false;
  if (const auto problem = gadget_.Plug()) {
    Complain(*problem);
    return false;
  }
  enumerationDeadline_ = Clock::now() + kEnumerationTimeout;
  return true;
}

bool UsbServer::OpenFunction() {
  const std::string folder = gadget_.FunctionFolder();
  ep0_ = UniqueFd(open((folder + "/ep0").c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!ep0_.Valid()) {
    Complain("cannot open " + folder + "/ep0: " + std::strerror(errno));
    return false;
  }
  if (!WriteAll(ep0_.Get(), FunctionFsDescriptors())) {
    Complain(std::string("FunctionFS refused the descriptors: ") + std::strerror(errno));
    return false;
  }
  if (!WriteAll(ep0_.Get(), FunctionFsStrings())) {
    Complain(std::string("FunctionFS refused the strings: ") + std::strerror(errno));
    return false;
  }
  io_ = std::make_unique<AsyncIo>();
  if (!io_->Open(kMaxInFlight)) {
    Complain(std::string("no kernel asynchronous I/O (io_setup): ") + std::strerror(errno));
    return false;
  }
  for (std::size_t i = 0; i < kEndpointCount; ++i) {
    const std::string path = folder + "/ep" + std::to_string(i + 1);
    // Non-blocking: a transfer started before the host enabled the endpoint is refused, not
    // waited for.
    endpoints_[i] = UniqueFd(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!endpoints_[i].Valid()) {
      Complain("cannot open " + path + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

bool UsbServer::OpenControlSocket() {
  folder_ = options_.folder.empty() ? simsocket::DefaultDiscoveryFolder() : options_.folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  if (auto problem = simsocket::PreparePrivateFolder(folder_)) {
    Complain(*problem);
    return false;
  }
  // Only the control socket: the keyboard itself is found on USB, not in this folder.
  controlPath_ =
      folder_ + "/" + simsocket::SocketFileName(simsocket::SocketKind::Control, getpid());
  unlink(controlPath_.c_str());
  controlListener_ = simsocket::ListenAt(controlPath_);
  if (!controlListener_.Valid()) {
    Complain("cannot listen at " + controlPath_ + ": " + std::strerror(errno));
    controlPath_.clear();
    return false;
  }
  return true;
}

void UsbServer::Shutdown() {
  // Off the bus first: the kernel ends every transfer in flight, then nothing is left to wait for.
  (void)gadget_.Unplug();
  io_.reset();
  for (UniqueFd& endpoint : endpoints_) endpoint.Reset();
  ep0_.Reset();
  gadget_.Remove();
  controlClients_.clear();
  controlListener_.Reset();
  if (!controlPath_.empty()) unlink(controlPath_.c_str());
  controlPath_.clear();
}

void UsbServer::HandleSignals() {
  signalfd_siginfo info{};
  while (read(signals_.Get(), &info, sizeof info) == sizeof info) {
    if (info.ssi_signo == SIGUSR1) {
      Unplug();
    } else if (info.ssi_signo == SIGUSR2) {
      Plug();
    } else {
      stop_ = true;
    }
  }
}

void UsbServer::ReadControlEvents() {
  // Bounded: a cancelled or refused request reads as an error once, then the events follow.
  for (int round = 0; round < 16 && !holdingUntil_; ++round) {
    usb_functionfs_event events[4];
    const ssize_t size = read(ep0_.Get(), events, sizeof events);
    if (size < 0) {
      if (errno == EIDRM || errno == EL2HLT || errno == EINTR) continue;
      return;  // EAGAIN: nothing more
    }
    const std::size_t count = static_cast<std::size_t>(size) / sizeof(usb_functionfs_event);
    for (std::size_t i = 0; i < count; ++i) {
      switch (events[i].type) {
        case FUNCTIONFS_ENABLE:
          enabled_ = true;
          enumerationDeadline_.reset();
          if (!announced_) {
            Announce("serving as USB device 04d9:a1dd on " + gadget_.Controller() +
                     " (control socket in " + folder_ + ")");
            announced_ = true;
          } else {
            Announce("plugged in");
          }
          break;
        case FUNCTIONFS_DISABLE:
        case FUNCTIONFS_UNBIND:
          Disabled();
          break;
        case FUNCTIONFS_SETUP:
          // Always the last event read: it is answered before ep0 gives anything else.
          HandleSetup(events[i].u.setup);
          break;
        default:
          break;
      }
    }
  }
}

void UsbServer::SettleDeliveries() {
  for (;;) {
    // What the keyboard made before this request goes out first, as over sockets: the
    // acknowledgement of the previous request may still wait in the model or in the queue.
    Pump(Clock::now());
    std::optional<Clock::time_point> until;
    for (const std::optional<Sending>* sending : {&eventInFlight_, &pageInFlight_}) {
      if (*sending && (!until || (*sending)->since + kSettle > *until)) {
        until = (*sending)->since + kSettle;
      }
    }
    const Clock::time_point now = Clock::now();
    if (!until || now >= *until) return;
    pollfd completions{io_->EventFd(), POLLIN, 0};
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*until - now);
    if (poll(&completions, 1, static_cast<int>(wait.count())) < 0 && errno != EINTR) return;
    for (const AsyncIo::Completion& completion : io_->Reap()) HandleCompletion(completion);
  }
}

void UsbServer::HandleSetup(const usb_ctrlrequest& request) {
  // The host asks only after it took what it was reading: that goes in the log first.
  SettleDeliveries();
  SetupPacket setup;
  setup.requestType = request.bRequestType;
  setup.request = request.bRequest;
  setup.value = le16toh(request.wValue);
  setup.index = le16toh(request.wIndex);
  setup.length = le16toh(request.wLength);
  const ControlAnswer answer = requests_.Answer(setup);
  const bool in = (setup.requestType & USB_DIR_IN) != 0;
  uint8_t none = 0;

  switch (answer.kind) {
    case ControlAnswer::Kind::Reply:
      if (WriteAll(ep0_.Get(), answer.data) && answer.featureReply) {
        keyboard_.ReplySent(*answer.featureReply);
      }
      // Pages of a read follow its reply, each after the per-page time.
      if (answer.featureReply) nextPageAt_ = Clock::now() + options_.pageDelay;
      break;
    case ControlAnswer::Kind::TakeData: {
      std::vector<uint8_t> data(setup.length);
      const ssize_t size = read(ep0_.Get(), data.empty() ? &none : data.data(), data.size());
      if (size >= 0) {
        data.resize(static_cast<std::size_t>(size));
        requests_.Data(setup, data);
      }
      break;
    }
    case ControlAnswer::Kind::Stall:
      // FunctionFS stalls ep0 when the data stage is asked the wrong way round.
      if (in) {
        [[maybe_unused]] const ssize_t ignored = read(ep0_.Get(), &none, 0);
      } else {
        [[maybe_unused]] const ssize_t ignored = write(ep0_.Get(), &none, 0);
      }
      break;
    case ControlAnswer::Kind::Ignore:
      holdingUntil_ = Clock::now() + kHoldUnanswered;
      break;
  }
}

void UsbServer::HandleCompletion(const AsyncIo::Completion& completion) {
  switch (static_cast<Endpoint>(completion.tag)) {
    case Endpoint::EventIn:
      if (eventInFlight_ && completion.result > 0) {
        keyboard_.Sent(ModelInterface::Event, eventInFlight_->report);
      }
      eventInFlight_.reset();
      break;
    case Endpoint::CommandIn:
      if (pageInFlight_ && completion.result > 0) {
        keyboard_.Sent(ModelInterface::Command, pageInFlight_->report);
      }
      pageInFlight_.reset();
      break;
    case Endpoint::CommandOut:
      if (completion.result > 0) requests_.CommandOutput(completion.data);
      break;
    default:
      break;
  }
}

void UsbServer::AcceptControlClients() {
  for (;;) {
    const int fd = accept4(controlListener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    controlClients_.emplace_back(fd);
  }
}

bool UsbServer::ServeControlClient(const UniqueFd& client) {
  for (;;) {
    uint8_t packet[16];
    const ssize_t size = recv(client.Get(), packet, sizeof packet, MSG_DONTWAIT | MSG_TRUNC);
    if (size == 0) return false;
    if (size < 0) return errno == EAGAIN || errno == EINTR;
    if (size != 2) continue;
    bool done = false;
    switch (static_cast<char>(packet[0])) {
      case simsocket::kPressKey:
        // An unplugged keyboard reports nothing.
        done = enabled_;
        if (done) keyboard_.PressKey(packet[1]);
        break;
      case simsocket::kUnplug:
        done = Unplug();
        break;
      case simsocket::kPlug:
        done = Plug();
        break;
      default:
        continue;
    }
    const uint8_t answer[] = {
        static_cast<uint8_t>(done ? simsocket::kPressDone : simsocket::kRefused), packet[1]};
    [[maybe_unused]] const ssize_t sent =
        send(client.Get(), answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
}

bool UsbServer::Unplug() {
  if (!gadget_.Plugged()) return true;
  if (const auto problem = gadget_.Unplug()) {
    Complain(*problem);
    return false;
  }
  holdingUntil_.reset();  // the request left unanswered went with the device
  enumerationDeadline_.reset();
  Disabled();
  Announce("unplugged");
  return true;
}

bool UsbServer::Plug() {
  if (gadget_.Plugged()) return true;
  if (const auto problem = gadget_.Plug()) {
    Complain(*problem);
    return false;
  }
  return true;
}

void UsbServer::Disabled() {
  enabled_ = false;
  // Transfers in flight end with an error as the endpoints go; what was queued is dropped.
  events_.clear();
}

void UsbServer::Pump(Clock::time_point now) {
  if (!enabled_) {
    // Nobody on the bus: reports are dropped as the socket simulator drops them with no host.
    while (keyboard_.TakeEvent()) {
    }
    while (keyboard_.TakePage()) {
    }
    return;
  }
  while (auto event = keyboard_.TakeEvent()) {
    events_.push_back(std::move(*event));
    if (events_.size() > kMaxQueuedEvents) events_.pop_front();
  }
  if (!eventInFlight_ && !events_.empty()) {
    std::vector<uint8_t> report = std::move(events_.front());
    events_.pop_front();
    if (io_->Write(EndpointFd(Endpoint::EventIn), InputReportPayload(ModelInterface::Event, report),
                   Tag(Endpoint::EventIn)) == 0) {
      eventInFlight_ = Sending{std::move(report), now};
    }
  }
  if (!pageInFlight_ && !drainUntil_ && keyboard_.HasPage() && now >= nextPageAt_) {
    std::vector<uint8_t> page = *keyboard_.TakePage();
    if (io_->Write(EndpointFd(Endpoint::CommandIn),
                   InputReportPayload(ModelInterface::Command, page),
                   Tag(Endpoint::CommandIn)) == 0) {
      pageInFlight_ = Sending{std::move(page), now};
    }
    nextPageAt_ = now + options_.pageDelay;
  }
  if (!drainUntil_ && !io_->InFlight(Tag(Endpoint::CommandOut))) {
    (void)io_->Read(EndpointFd(Endpoint::CommandOut), kCommandPacketSize,
                    Tag(Endpoint::CommandOut));
  }
  if (eventInFlight_ && now - eventInFlight_->since >= kUndelivered) {
    io_->Cancel(Tag(Endpoint::EventIn));
  }
  if (pageInFlight_ && now - pageInFlight_->since >= kUndelivered) {
    io_->Cancel(Tag(Endpoint::CommandIn));
  }
}

int UsbServer::PollTimeoutMs(Clock::time_point now) const {
  std::optional<Clock::time_point> wake;
  const auto consider = [&wake](Clock::time_point at) {
    if (!wake || at < *wake) wake = at;
  };
  if (enumerationDeadline_) consider(*enumerationDeadline_);
  if (holdingUntil_) consider(*holdingUntil_);
  if (drainUntil_) consider(*drainUntil_);
  if (enabled_ && !pageInFlight_ && keyboard_.HasPage()) consider(nextPageAt_);
  if (eventInFlight_) consider(eventInFlight_->since + kUndelivered);
  if (pageInFlight_) consider(pageInFlight_->since + kUndelivered);
  if (!wake) return -1;
  if (*wake <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count());
}

void UsbServer::Log(std::string_view kind, std::span<const uint8_t> report) {
  if (logFailures_.Record(log_.Write(kind, report))) {
    Complain("cannot write log " + options_.logFile + ": " +
             DescribeLogFileError(log_.SystemError()));
  }
}

}  // namespace tarsel::usbsim
