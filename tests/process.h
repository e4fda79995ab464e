// Runs the built program as a child process with a controlled environment
// and standard streams, and collects what it writes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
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
};

struct Finished {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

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

  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& arg : how.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : how.env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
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
    if (how.closeStderr) ::close(2);
    if (how.closeStdin) ::close(0);
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    ::execve(binary, argv.data(), envp.data());
    ::_exit(127);
  }
  for (int* p : {outPipe, errPipe}) {
    if (p[1] >= 0) ::close(p[1]);
  }
  Finished finished;
  int fds[2] = {outPipe[0], errPipe[0]};
  std::string* texts[2] = {&finished.out, &finished.err};
  drain(fds, texts);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) finished.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
  return finished;
}

}  // namespace mnem::testing
