// `notes tag add|rm NAME TAG...`: a note's tags. `notes tag` itself only
// explains itself.
#pragma once

#include "cli/compile.h"
#include "echo.h"
#include "global_options.h"

namespace notes::tag {

// Both print the same: the note and its tags are the words.
inline cli::Status action(const cli::Run& run, cli::Arguments words, cli::Io& io) {
  return echo(io, words, {{"dir", run[dir]}, {"verbose", shown(run[verbose])}});
}

inline constexpr cli::Command add{
    .use = "add NAME TAG...",
    .shortDescription = "Tag a note",
    .action = action,
    .args = cli::minimumArgs(2),
};

inline constexpr cli::Command remove{
    .use = "rm NAME TAG...",
    .shortDescription = "Untag a note",
    .action = action,
    .args = cli::minimumArgs(2),
};

inline constexpr cli::Command command{
    .use = "tag",
    .shortDescription = "Change the tags of a note",
    .children = cli::commands<add, remove>,
};

}  // namespace notes::tag
