// The output layer: raw, unbuffered writes. Each piece is written when it
// is produced, partial writes are retried, and every failure is returned
// to the caller with the message users see ("write <path>: <reason>").
#pragma once

#include <string>
#include <string_view>

#include "cli/error.h"

namespace mnem::cli {

// Where output goes: a file descriptor in the program, memory in tests.
class Sink {
 public:
  Sink() = default;
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  Sink(Sink&&) = delete;
  Sink& operator=(Sink&&) = delete;
  virtual ~Sink() = default;

  virtual Status write(std::string_view bytes) = 0;
};

class FdSink final : public Sink {
 public:
  // `path` names the stream in failure messages, e.g. "/dev/stdout".
  FdSink(int fd, std::string_view path) : fd_(fd), path_(path) {}
  Status write(std::string_view bytes) override;

 private:
  int fd_;
  std::string_view path_;
};

// Writes all of `bytes` to `fd`, retrying partial and interrupted writes and
// waiting while a non-blocking descriptor is full.
Status writeAll(int fd, std::string_view bytes, std::string_view path);

// Opens `path` write-only for appending, creating it with mode 0644 (less
// the umask) when missing; -1 when it cannot be opened.
int openForAppend(const char* path);

// The system's description of an errno value, beginning in lower case.
std::string describeErrno(int error);

// Opens each of the standard descriptors that is closed on /dev/null, so
// that writes to it succeed and are discarded.
void reopenClosedStandardStreams();

}  // namespace mnem::cli
