// Runs the built program as a child process with a controlled environment
// and standard streams, and collects what it writes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace mnem::testing {

enum class Stdout { kPipe, kDevFull, kClosed, kReaderGone };

struct Launch {
  std::vector<std::string> args;
  std::vector<std::string> env;  // NAME=value entries; nothing else is inherited
  Stdout stdoutMode = Stdout::kPipe;
  bool stdoutAndStderrMerged = false;  // both on one pipe, read as `out`
  bool closeStderr = false;
  bool closeStdin = false;
  bool ignoreSigpipe = false;
  bool stderrOnDevFull = false;
  int uid = -1;  // when set, the child switches to this user and the group of that number

  // Limits set on the child (soft and hard), as `ulimit` sets them.
  struct Limit {
    int resource;  // RLIMIT_FSIZE, RLIMIT_NOFILE, RLIMIT_AS, ...
    rlim_t value;
  };
  std::vector<Limit> limits{};
  std::string stdoutFile{};  // when set, standard output is this file, truncated
  std::string stderrFile{};  // likewise for standard error
  // The write ends of the pipes are non-blocking, and are read only after
  // this long, so that a large answer finds them full.
  bool nonBlockingPipes = false;
  int readDelayMs = 0;
  // The child runs in a mount namespace of its own whose /dev is empty, so
  // that /dev/null cannot be opened (root only; the child ends with status
  // 125 when that cannot be arranged).
  bool withoutDevNull = false;
  // Called with the child's process id while it runs, before its output is
  // read.
  std::function<void(pid_t)> whileRunning{};
  // Ends the child by SIGALRM after this long, so that a hang fails the test.
  unsigned alarmSeconds = 60;
};

// Status of a child that could not be given an empty /dev.
constexpr int kNoMountNamespace = 125;

struct Finished {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
  int execError = 0;  // errno of a failed execve, such as E2BIG
};

// The command that runs `binary`: the binary itself, or, when the variable
// MNEM_TEST_WRAPPER holds a command (words separated by blanks, such as a
// valgrind command line), that command followed by the binary. A wrapper
// that writes a log of its own should write it to descriptor kWrapperLogFd
// (valgrind's --log-fd), which the child opens on the file named by
// MNEM_TEST_WRAPPER_LOG: a log file the wrapper opened itself could take the
// place of a standard stream that a test closes.
constexpr int kWrapperLogFd = 255;

inline std::vector<std::string> commandFor(const char* binary) {
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("MNEM_TEST_WRAPPER")) {
    std::istringstream split(wrapper);
    for (std::string word; split >> word;) words.push_back(word);
  }
  words.emplace_back(binary);
  return words;
}

inline void drain(int fds[2], std::string* texts[2]) {
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(polls, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
}

inline Finished launch(const char* binary, const Launch& how) {
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  if (how.stdoutMode == Stdout::kPipe || how.stdoutMode == Stdout::kReaderGone) {
    if (::pipe(outPipe) != 0) return {};
  }
  if (!how.stdoutAndStderrMerged && ::pipe(errPipe) != 0) return {};
  if (how.stdoutMode == Stdout::kReaderGone) {
    ::close(outPipe[0]);
    outPipe[0] = -1;
  }

  const std::vector<std::string> command = commandFor(binary);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : how.env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  // The child reports a failed execve through this pipe, closed by a good one.
  int execPipe[2];
  if (::pipe2(execPipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(execPipe[0]);
    ::signal(SIGPIPE, how.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    switch (how.stdoutMode) {
      case Stdout::kPipe:
      case Stdout::kReaderGone:
        ::dup2(outPipe[1], 1);
        break;
      case Stdout::kDevFull:
        ::dup2(::open("/dev/full", O_WRONLY), 1);
        break;
      case Stdout::kClosed:
        ::close(1);
        break;
    }
    ::dup2(how.stdoutAndStderrMerged ? outPipe[1] : errPipe[1], 2);
    if (how.stderrOnDevFull) {
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, 2);
      if (full != 2) ::close(full);
    }
    if (!how.stdoutFile.empty()) {
      ::dup2(::open(how.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    }
    if (!how.stderrFile.empty()) {
      ::dup2(::open(how.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    }
    if (how.nonBlockingPipes) {
      for (int fd : {1, 2}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    if (how.closeStderr) ::close(2);
    if (how.closeStdin) ::close(0);
    for (int fd = 3; fd < 256; ++fd) {
      if (fd != execPipe[1]) ::close(fd);
    }
    if (const char* log = std::getenv("MNEM_TEST_WRAPPER_LOG")) {
      const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT, 0666);
      ::dup2(fd, kWrapperLogFd);
      ::close(fd);
    }
    if (how.withoutDevNull && (::unshare(CLONE_NEWNS) != 0 ||
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                               ::mount("none", "/dev", "tmpfs", 0, nullptr) != 0)) {
      ::_exit(kNoMountNamespace);
    }
    for (const Launch::Limit& limit : how.limits) {
      const rlimit value{limit.value, limit.value};
      if (::setrlimit(limit.resource, &value) != 0) ::_exit(126);
    }
    ::alarm(how.alarmSeconds);
    if (how.uid >= 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(how.uid)) != 0 ||
         ::setuid(static_cast<uid_t>(how.uid)) != 0)) {
      ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    (void)!::write(execPipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(execPipe[1]);
  for (int* p : {outPipe, errPipe}) {
    if (p[1] >= 0) ::close(p[1]);
  }
  if (how.whileRunning) how.whileRunning(pid);
  if (how.readDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(how.readDelayMs));
  Finished finished;
  int fds[2] = {outPipe[0], errPipe[0]};
  std::string* texts[2] = {&finished.out, &finished.err};
  drain(fds, texts);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (::read(execPipe[0], &finished.execError, sizeof finished.execError) <= 0) {
    finished.execError = 0;
  }
  ::close(execPipe[0]);
  if (WIFEXITED(status)) finished.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  return finished;
}

}  // namespace mnem::testing
