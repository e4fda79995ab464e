// The root's list, with `&searchCmd,` in its comments but not in it.
#include <initializer_list>

#include "cmd/search.h"

namespace mnem::cmd {

constexpr std::initializer_list<const cli::Command*> kRootCommands = {
    // &searchCmd,
};

}  // namespace mnem::cmd
