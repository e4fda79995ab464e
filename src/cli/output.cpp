#include "cli/output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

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

// The most symbolic links followed from the named path to the file, as the
// system counts them.
constexpr int kMaxLinks = 40;

// The path that the symbolic link `name` stands for, when the link belongs to
// `user`: absolute, or relative to the link's folder. Empty otherwise. The
// owner and the target are read from one descriptor of the link itself, so
// that a link swapped in meanwhile cannot be the one followed.
std::string ownLinkTarget(const std::string& name, uid_t user) {
  const int link = ::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) return {};
  struct stat status {};
  std::array<char, PATH_MAX> target{};
  ssize_t length = -1;
  if (::fstat(link, &status) == 0 && S_ISLNK(status.st_mode) && status.st_uid == user) {
    length = ::readlinkat(link, "", target.data(), target.size());
  }
  ::close(link);
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return {};
  const std::string_view text(target.data(), static_cast<std::size_t>(length));
  const std::size_t slash = name.rfind('/');
  if (text.starts_with('/') || slash == std::string::npos) return std::string(text);
  return name.substr(0, slash + 1).append(text);
}

// Opens `path` for AppendFile, or returns -1. In a folder that others may
// write to, the name may have been taken before the first run by a link or a
// file of another user: a symbolic link as the last component is followed
// only when it belongs to the user running the program (one link at a time,
// each checked), and a regular file or FIFO must belong to that user too.
// Other files, such as /dev/null or a terminal, are the user's own choice.
int openForAppend(const char* path) {
  const uid_t user = ::geteuid();
  std::string name = path;
  for (int links = 0; links <= kMaxLinks && !name.empty(); ++links) {
    // Without O_NONBLOCK, opening a FIFO waits for a reader: the run would
    // hang. With it, a FIFO without a reader fails at once (ENXIO).
    const int fd = ::open(
        name.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno != ELOOP) return -1;
      name = ownLinkTarget(name, user);
      continue;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 ||
        ((S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode)) && status.st_uid != user)) {
      ::close(fd);
      return -1;
    }
    if (fd > STDERR_FILENO) return fd;
    // A standard stream is closed and could not be opened on /dev/null: the
    // file must not receive what is meant for that stream.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
  }
  return -1;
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
