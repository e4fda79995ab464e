// A command declared, and named by the list's comments only.
#pragma once

#include "cli/command.h"

namespace mnem::cmd {

inline constexpr auto searchCmd = cli::Command{.use = "search", .shortDescription = "Search the notes"};

}  // namespace mnem::cmd
