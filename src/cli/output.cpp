#include "cli/output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace mnem::cli {

std::string describeErrno(int error) {
  const char* text = strerrordesc_np(error);
  std::string description = text != nullptr ? text : "errno " + std::to_string(error);
  if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') {
    description[0] = static_cast<char>(description[0] - 'A' + 'a');
  }
  return description;
}

Status writeAll(int fd, std::string_view bytes, std::string_view path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = written == 0 ? EIO : errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd wait{.fd = fd, .events = POLLOUT, .revents = 0};
      if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
    }
    std::string message = "write ";
    message += path;
    message += ": ";
    message += describeErrno(error);
    return Error(std::move(message));
  }
  return {};
}

int openForAppend(const char* path) {
  return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
}

Status FdSink::write(std::string_view bytes) {
  return writeAll(fd_, bytes, path_);
}

void reopenClosedStandardStreams() {
  // One poll tells which of the three descriptors are closed (POLLNVAL),
  // where a check of each would take a system call of its own.
  std::array<pollfd, 3> streams{};
  for (int fd = 0; fd <= 2; ++fd) streams[static_cast<std::size_t>(fd)].fd = fd;
  if (::poll(streams.data(), streams.size(), 0) < 0) return;
  for (const pollfd& stream : streams) {
    if ((stream.revents & POLLNVAL) == 0) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != stream.fd) {
      ::dup2(opened, stream.fd);
      ::close(opened);
    }
  }
}

}  // namespace mnem::cli
