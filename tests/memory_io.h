// In-memory streams for running command lines inside the test process.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "cli/execute.h"
#include "cli/output.h"

namespace mnem::testing {

// Keeps what was written to one stream, and also appends it to a log shared
// by both streams so that their merged order can be checked. Fails every
// write from the `failFrom`-th on when that is set.
class MemorySink final : public cli::Sink {
 public:
  MemorySink(std::string& merged, std::string_view path) : merged_(merged), path_(path) {}

  cli::Status write(std::string_view bytes) override {
    if (writes_++ >= failFrom) return cli::Error("write " + path_ + ": no space left on device");
    text += bytes;
    merged_ += bytes;
    return {};
  }

  std::string text;
  int failFrom = 1 << 30;

 private:
  std::string& merged_;
  std::string path_;
  int writes_ = 0;
};

struct MemoryIo {
  std::string merged;
  MemorySink out{merged, "/dev/stdout"};
  MemorySink err{merged, "/dev/stderr"};
  std::map<std::string, std::string> env;
  cli::Io io{out, err, [this](const char* name) -> const char* {
               auto found = env.find(name);
               return found == env.end() ? nullptr : found->second.c_str();
             }};
};

struct Outcome {
  int status;
  std::string out;
  std::string err;
  std::string merged;
};

// Answers `args` on `tree` with the streams in `memory`; status 1 when the
// framework returns an error.
inline Outcome answerInMemory(const cli::Tree& tree, const std::vector<std::string>& args,
                              MemoryIo& memory) {
  const cli::Status error = cli::answerCommandLine(tree, argumentsOf(args), memory.io);
  return {error ? 1 : 0, memory.out.text, memory.err.text, memory.merged};
}

// Fills `run` as a run of `args` on `tree` starts, before its parse: the
// command the words select, and its options with their defaults resolved in
// `env`. `args` must outlive the run.
inline void startRun(const cli::Tree& tree, cli::Arguments args, cli::Run& run,
                     const cli::Environment& env) {
  cli::findCommand(tree, args, run);
  (void)cli::collectOptions(run.path, run, &env);
}

}  // namespace mnem::testing
