// Kernel asynchronous I/O on FunctionFS endpoint files, completions signalled on an eventfd, so
// that one poll() loop serves every endpoint: a read or write on an endpoint file completes only
// when the host takes or sends the data.
#pragma once

#include <linux/aio_abi.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "config/unique_fd.h"

namespace tarsel::usbsim {

class AsyncIo {
 public:
  struct Completion {
    uint64_t tag = 0;
    long long result = 0;       // bytes moved, or a negative errno
    std::vector<uint8_t> data;  // of a read: the bytes that arrived
  };

  AsyncIo() = default;
  AsyncIo(const AsyncIo&) = delete;
  AsyncIo& operator=(const AsyncIo&) = delete;
  ~AsyncIo();

  // false with errno set when the kernel offers no asynchronous I/O.
  [[nodiscard]] bool Open(unsigned maxInFlight);
  // Readable when completions are waiting.
  int EventFd() const { return eventFd_.Get(); }

  // Starts a read of size bytes or a write of data on fd; tag names it in its completion.
  // Returns 0, or the negative errno of the refusal.
  [[nodiscard]] int Read(int fd, std::size_t size, uint64_t tag);
  [[nodiscard]] int Write(int fd, std::vector<uint8_t> data, uint64_t tag);
  // Asks the kernel to give up an operation in flight; it still completes (with an error).
  void Cancel(uint64_t tag);
  bool InFlight(uint64_t tag) const { return operations_.count(tag) != 0; }
  bool Idle() const { return operations_.empty(); }

  // Completions that arrived, without waiting.
  std::vector<Completion> Reap();

 private:
  struct Operation {
    iocb control{};
    std::vector<uint8_t> buffer;
  };
  int Submit(int fd, uint16_t opcode, std::unique_ptr<Operation> operation, uint64_t tag);

  aio_context_t context_ = 0;
  UniqueFd eventFd_;
  std::map<uint64_t, std::unique_ptr<Operation>> operations_;
};

}  // namespace tarsel::usbsim
