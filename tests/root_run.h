// Runs command lines on mnem's root, inside the test process,
// with the streams kept in memory and the environment a table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/compile.h"
#include "cmd/root.h"
#include "memory_io.h"

namespace mnem::testing {

// The root with no command under it, whatever commands the program has:
// the grammar and texts of the root alone, which the fuzzers check.
inline constexpr cli::Command kBareRoot = cmd::rootCommand(cli::commands<>);
inline const cli::Tree& bareRootTree() {
  return cli::CompiledTree<kBareRoot>::tree();
}

// Answers on the bare root unless told another tree: the root's own
// grammar and texts, whatever commands the program has.
struct RootRun {
  explicit RootRun(std::map<std::string, std::string> env = {{"HOME", "/home/u"}},
                   const cli::Tree& answering = bareRootTree())
      : tree(answering) {
    memory.env = std::move(env);
  }

  Outcome run(const std::vector<std::string>& args) {
    const int status = cmd::answer(tree, argumentsOf(args), memory.io);
    return {status, memory.out.text, memory.err.text, memory.merged};
  }

  const cli::Tree& tree;
  MemoryIo memory;
};

}  // namespace mnem::testing
