// The program's tree: the commands under the root. A program of other
// commands (the generated ones of bench/gen_tree.cmake) defines
// programTree itself, and this file stays out of it.
#include "cmd/commands.h"

#include "cli/compile.h"
#include "cmd/root.h"

namespace mnem::cmd {

namespace {

// The commands under the root, in the order help lists them: `searchCmd`
// for a command declared in src/cmd/search.h (every header there is
// included by cmd/commands.h, which the build writes), e.g.
// `rootCommand(cli::commands<searchCmd, noteCmd>)`.
constexpr cli::Command kRoot = rootCommand(cli::commands<>);

}  // namespace

const cli::Tree& programTree() {
  return cli::CompiledTree<kRoot>::tree();
}

}  // namespace mnem::cmd
