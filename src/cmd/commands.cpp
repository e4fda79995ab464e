// The program's tree: the commands under the root. A program of other
// commands (the generated ones of bench/gen_tree.cmake) defines
// programTree itself, and this file stays out of it.
#include "cmd/commands.h"

#include <initializer_list>

#include "cli/compile.h"
#include "cmd/root.h"

namespace mnem::cmd {

namespace {

// The commands under the root, in the order help lists them: one line each,
// `&searchCmd,` for a command declared in src/cmd/search.h (every header
// there is included by cmd/commands.h, which the build writes).
constexpr std::initializer_list<const cli::Command*> kRootCommands = {
    // &searchCmd,
};

constexpr cli::Command kRoot = rootCommand({kRootCommands.begin(), kRootCommands.size()});

}  // namespace

const cli::Tree& programTree() {
  return cli::CompiledTree<kRoot>::tree();
}

}  // namespace mnem::cmd
