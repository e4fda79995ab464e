// Runs command lines on a root command set up from a given environment,
// inside the test process, with the streams kept in memory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cmd/root.h"
#include "memory_io.h"

namespace mnem::testing {

struct RootRun {
  explicit RootRun(std::map<std::string, std::string> env = {{"HOME", "/home/u"}}) {
    memory.env = std::move(env);
    cmd::setUpRoot(root, options, memory.io.env);
  }

  Outcome run(const std::vector<std::string>& args) {
    const int status = cmd::answer(root, argumentsOf(args), memory.io);
    return {status, memory.out.text, memory.err.text, memory.merged};
  }

  MemoryIo memory;
  cli::CommandNode root;
  cmd::GlobalOptions options;
};

}  // namespace mnem::testing
