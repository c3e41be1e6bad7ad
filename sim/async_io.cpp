/*
 * Wraps the Linux kernel's asynchronous I/O system calls so that reads and writes are started now
 * and collected later, each under a caller-chosen tag. The operations_ map owns each request's
 * iocb and buffer from a successful submit until its completion is reaped or a cancel succeeds.
 * Submit points the kernel at the buffer and at the eventfd, so a completion makes EventFd()
 * readable, and Reap then collects every waiting completion without blocking. Open must succeed
 * before Read or Write, since both use the context and the eventfd it creates.
 */
#include "async_io.h"

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace tarsel::usbsim {
namespace {

// glibc wraps none of these.
long IoSetup(unsigned count, aio_context_t* context) {
  return syscall(SYS_io_setup, count, context);
}
long IoDestroy(aio_context_t context) {
  return syscall(SYS_io_destroy, context);
}
long IoSubmit(aio_context_t context, long count, iocb** requests) {
  return syscall(SYS_io_submit, context, count, requests);
}
long IoCancel(aio_context_t context, iocb* request, io_event* result) {
  return syscall(SYS_io_cancel, context, request, result);
}
// With least 0 and a zeroed timespec, as Reap passes them, the call returns at once with whatever
// completions are already queued.
long IoGetEvents(aio_context_t context, long least, long most, io_event* events, timespec* wait) {
  return syscall(SYS_io_getevents, context, least, most, events, wait);
}

}  // namespace

AsyncIo::~AsyncIo() {
  // Destroying the context cancels what is in flight and waits for it, so no buffer is written
  // after it is freed.
  if (context_ != 0) IoDestroy(context_);
}

bool AsyncIo::Open(unsigned maxInFlight) {
  // Nonblocking, so the read in Reap returns straight away even when the counter is zero.
  eventFd_ = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!eventFd_.Valid()) return false;
  return IoSetup(maxInFlight, &context_) == 0;
}

int AsyncIo::Read(int fd, std::size_t size, uint64_t tag) {
  auto operation = std::make_unique<Operation>();
  // The buffer starts as size zero bytes; Reap shrinks it to the count the kernel reports, so a
  // 64-byte read that returns 8 yields 8 bytes.
  operation->buffer.resize(size);
  return Submit(fd, IOCB_CMD_PREAD, std::move(operation), tag);
}

int AsyncIo::Write(int fd, std::vector<uint8_t> data, uint64_t tag) {
  auto operation = std::make_unique<Operation>();
  operation->buffer = std::move(data);
  return Submit(fd, IOCB_CMD_PWRITE, std::move(operation), tag);
}

int AsyncIo::Submit(int fd, uint16_t opcode, std::unique_ptr<Operation> operation, uint64_t tag) {
  // Completions are matched back by tag, so a second operation under a tag already in flight is
  // refused before anything is submitted.
  if (operations_.count(tag) != 0) return -EBUSY;
  iocb& control = operation->control;
  control.aio_data = tag;
  control.aio_lio_opcode = opcode;
  control.aio_fildes = static_cast<uint32_t>(fd);
  // The Operation sits on the heap behind a unique_ptr, so this address stays the same when the
  // pointer later moves into the map.
  control.aio_buf = reinterpret_cast<uint64_t>(operation->buffer.data());
  control.aio_nbytes = operation->buffer.size();
  control.aio_flags = IOCB_FLAG_RESFD;
  control.aio_resfd = static_cast<uint32_t>(eventFd_.Get());
  iocb* requests[] = {&control};
  // On refusal the Operation is not stored and is freed on return, which is possible because the
  // kernel never accepted the buffer.
  if (IoSubmit(context_, 1, requests) != 1) return errno != 0 ? -errno : -EIO;
  operations_[tag] = std::move(operation);
  return 0;
}

void AsyncIo::Cancel(uint64_t tag) {
  const auto found = operations_.find(tag);
  if (found == operations_.end()) return;
  io_event result{};
  // Older kernels hand the result over here; newer ones deliver it as a completion.
  if (IoCancel(context_, &found->second->control, &result) == 0) {
    // The entry is kept when the cancel fails, so the buffer lives on until Reap erases it on its
    // completion.
    operations_.erase(found);
  }
}

std::vector<AsyncIo::Completion> AsyncIo::Reap() {
  uint64_t signalled = 0;
  // Reading resets the eventfd counter; a failed read just means nothing was signalled, and the
  // events are polled for either way.
  [[maybe_unused]] const ssize_t drained = read(eventFd_.Get(), &signalled, sizeof signalled);
  std::vector<Completion> done;
  io_event events[16];
  // Drains in batches of 16 until the kernel reports none left or an error.
  for (;;) {
    timespec none{};
    const long count = IoGetEvents(context_, 0, 16, events, &none);
    if (count <= 0) break;
    for (long i = 0; i < count; ++i) {
      const auto found = operations_.find(events[i].data);
      if (found == operations_.end()) continue;  // cancelled and already accounted for
      Completion completion;
      completion.tag = events[i].data;
      completion.result = events[i].res;
      // Only a read with a positive result carries data; a write, or a read that failed or moved
      // zero bytes, leaves data empty.
      if (found->second->control.aio_lio_opcode == IOCB_CMD_PREAD && completion.result > 0) {
        std::vector<uint8_t>& buffer = found->second->buffer;
        buffer.resize(std::min<std::size_t>(buffer.size(), completion.result));
        completion.data = std::move(buffer);
      }
      operations_.erase(found);
      done.push_back(std::move(completion));
    }
  }
  return done;
}

}  // namespace tarsel::usbsim
