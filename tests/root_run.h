// Runs command lines on the program's own tree, inside the test process,
// with the streams kept in memory and the environment a table.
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
  }

  Outcome run(const std::vector<std::string>& args) {
    const int status = cmd::answer(cmd::programTree(), argumentsOf(args), memory.io);
    return {status, memory.out.text, memory.err.text, memory.merged};
  }

  MemoryIo memory;
};

}  // namespace mnem::testing
