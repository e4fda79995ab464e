// The root's list, with `searchCmd` in its comments but not in it.
#include "cli/compile.h"
#include "cmd/search.h"

namespace mnem::cmd {

constexpr cli::Command kRoot{.use = "mnem", .shortDescription = "x", .children = cli::commands<>};
// cli::commands<searchCmd>

}  // namespace mnem::cmd
