#include "cli/output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace mnem::cli {
namespace {

// Waits until `fd` takes more bytes. poll() refuses to watch more
// descriptors than the limit on open files, which may be 0; select() has no
// such limit for the low descriptors.
bool waitUntilWritable(int fd) {
  pollfd wait{.fd = fd, .events = POLLOUT, .revents = 0};
  if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) return true;
  if (errno != EINVAL || fd >= FD_SETSIZE) return false;
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(fd, &writable);
  return ::select(fd + 1, nullptr, &writable, nullptr, nullptr) >= 0 || errno == EINTR;
}

// Opens `path` for AppendFile, or returns -1.
int openForAppend(const char* path) {
  // Without O_NONBLOCK, opening a FIFO waits for a reader: the run would
  // hang. With it, a FIFO without a reader fails at once (ENXIO).
  const int fd =
      ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // A standard stream is closed and could not be opened on /dev/null: the
  // file must not receive what is meant for that stream.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

}  // namespace

std::string describeErrno(int error) {
  const char* text = strerrordesc_np(error);
  std::string description = text != nullptr ? text : "errno " + std::to_string(error);
  if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') {
    description[0] = static_cast<char>(description[0] - 'A' + 'a');
  }
  return description;
}

Status FdSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = written == 0 ? EIO : errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && waitWhenFull_ && waitUntilWritable(fd_)) {
      continue;
    }
    std::string message = "write ";
    message += path_;
    message += ": ";
    message += describeErrno(error);
    return Error(std::move(message));
  }
  return {};
}

AppendFile::AppendFile(const char* path) : file_(openForAppend(path), path, false) {}

AppendFile::~AppendFile() {
  if (isOpen()) ::close(file_.fd());
}

Status AppendFile::write(std::string_view bytes) {
  // The broken-pipe signal is held back for the write, and one that the
  // write raised is taken off again, so that its default disposition stays
  // in force for the standard streams.
  sigset_t brokenPipe;
  sigset_t previousMask;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &previousMask);
  sigset_t pending;
  ::sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  Status failed = file_.write(bytes);
  if (failed && !pendingBefore) {
    const timespec now{};
    while (::sigtimedwait(&brokenPipe, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  return failed;
}

void prepareStandardStreams() {
  // Each descriptor is probed on its own: one poll() over all three fails
  // when the limit on open files is below 3.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace mnem::cli
