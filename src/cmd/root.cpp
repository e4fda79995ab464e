/*
 * Holds what surrounds the command framework in a run: the option defaults, the start-up step, and
 * the path from a command line to an exit status. Execute wraps the process's streams and
 * environment in an Io and passes it to answer, which turns a returned error into status 1. The
 * defaults read the environment through that Io, so a test can supply its own.
 */
#include "cmd/root.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "cli/output.h"
#include "cli/text.h"

namespace mnem::cmd {

namespace {

// The value of an environment variable; unset and empty are alike.
std::string_view lookup(const cli::Environment& env, const char* name) {
  const char* value = env(name);
  return value != nullptr ? value : "";
}

// Called when an allocation fails: the run cannot go on, and says so.
void reportOutOfMemory() {
  static constexpr std::string_view kMessage = "Error: out of memory\n";
  cli::FdSink err(STDERR_FILENO, "/dev/stderr");
  (void)err.write(kMessage);
  // A new-handler that returned would make operator new retry the same allocation, so this one
  // ends the process.
  std::exit(1);
}

}  // namespace

GlobalOptions globalOptions;

std::string defaultVault(const cli::Environment& env) {
  const std::string_view fromEnv = lookup(env, "MNEM_VAULT");
  if (!fromEnv.empty()) return std::string(fromEnv);
  // With HOME unset the path simply starts at its first slash.
  return cli::concat({lookup(env, "HOME"), "/orvel/note/001/笔记001"});
}

std::string defaultDb(const cli::Environment& env) {
  return cli::concat({lookup(env, "HOME"), "/.cache/mnem-cli/mnem.db"});
}

void init() {
  cli::prepareStandardStreams();
  std::set_new_handler(reportOutOfMemory);
}

int answer(const cli::Tree& tree, cli::Arguments args, cli::Io& io) {
  cli::Status error = cli::answerCommandLine(tree, args, io);
  if (!error) return 0;
  if (error->kind() == cli::Error::Kind::kMessage) {
    std::string line = std::move(*error).takeMessage();
    line += '\n';
    (void)io.err.write(line);
  }
  return 1;
}

int Execute(const cli::Tree& tree, cli::Arguments args) {
  cli::FdSink out(STDOUT_FILENO, "/dev/stdout");
  cli::FdSink err(STDERR_FILENO, "/dev/stderr");
  cli::Io io{out, err, [](const char* name) { return std::getenv(name); }};
  return answer(tree, args, io);
}

}  // namespace mnem::cmd
