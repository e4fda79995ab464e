// The output layer: raw, unbuffered writes. Each piece is written when it
// is produced, partial writes are retried, and every failure is returned
// to the caller with the message users see ("write <path>: <reason>").
#pragma once

#include <functional>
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
  // `path` names the stream in failure messages, e.g. "/dev/stdout". With
  // `waitWhenFull`, a non-blocking descriptor that is full is waited for;
  // without, that write fails.
  FdSink(int fd, std::string_view path, bool waitWhenFull = true)
      : fd_(fd), path_(path), waitWhenFull_(waitWhenFull) {}
  // Writes all of `bytes`, retrying partial and interrupted writes.
  Status write(std::string_view bytes) override;
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
  std::string_view path_;
  bool waitWhenFull_;
};

// Looks an environment variable up by name; null when it is unset.
using Environment = std::function<const char*(const char* name)>;

// The streams and the environment of one run; in tests, memory and a table.
struct Io {
  Sink& out;
  Sink& err;
  Environment env;
};

// A file that the program opens for appending, such as a debug log: never
// one of the standard streams, never waited for, and never the end of the
// process when its reader goes away.
class AppendFile {
 public:
  // Opens `path` write-only for appending, creating it with mode 0644 (less
  // the umask) when missing. It is skipped (`isOpen` false) when it cannot
  // be opened, when it is a FIFO without a reader, when it would take the
  // place of a closed standard stream, when reaching it takes a symbolic
  // link of another user as its last component, and when it is a regular
  // file or a FIFO of another user.
  explicit AppendFile(const char* path);
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&&) = delete;
  AppendFile& operator=(AppendFile&&) = delete;
  ~AppendFile();

  [[nodiscard]] bool isOpen() const { return file_.fd() >= 0; }
  // As a stream's write, but never waited for: a file that takes no more
  // bytes now (a FIFO whose reader does not read) is a failed write, and so
  // is a reader that went away ("broken pipe"), where the signal's default
  // disposition would end the process.
  Status write(std::string_view bytes);

 private:
  FdSink file_;
};

// The system's description of an errno value, beginning in lower case.
std::string describeErrno(int error);

// Makes the process's output dependable before anything is written: each
// closed standard descriptor is opened on /dev/null, so that writes to it
// are discarded and no file opened later takes its place; and a write past
// the file-size limit fails ("file too large") instead of ending the process
// by signal.
void prepareStandardStreams();

}  // namespace mnem::cli
