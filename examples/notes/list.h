// `notes list`: the notes of the folder.
#pragma once

#include "cli/compile.h"
#include "echo.h"
#include "global_options.h"

namespace notes::list {

// A value on the command line wins over NOTES_LIMIT, and that over 20; an empty variable counts as
// unset. The variable is checked even when -n is given: NOTES_LIMIT=501 fails `list -n 3`.
inline constexpr cli::IntOption limit{.longName = "limit",
                                      .shorthand = "n",
                                      .usage = "at most `count` notes",
                                      .defaultValue = 20,
                                      .min = 1,
                                      .max = 500,
                                      .env = "NOTES_LIMIT"};
// Completion offers the choices in the order written here. With no default, a run without --sort
// shows `sort=`.
inline constexpr cli::ChoiceOption sort{
    .longName = "sort", .usage = "sort by `key`", .choices = "title created modified"};
inline constexpr cli::BoolOption json{.longName = "json", .usage = "write JSON"};
inline constexpr cli::ChoiceOption format{
    .longName = "format", .usage = "write `format`", .choices = "text csv"};

inline cli::Status action(const cli::Run& run, cli::Arguments words, cli::Io& io) {
  return echo(io, words,
              {{"format", run[format]},
               {"json", shown(run[json])},
               {"limit", shown(run[limit])},
               {"sort", run[sort]},
               {"dir", run[dir]},
               {"verbose", shown(run[verbose])}});
}

// `exclusive` takes long names, and being given is what counts, not the value: --json=false with
// --format csv is refused too.
inline constexpr cli::Command command{
    .use = "list",
    .shortDescription = "List the notes",
    .aliases = "ls",
    .options = cli::options<limit, sort, json, format>,
    .action = action,
    .args = cli::noArgs(),
    .exclusive = "json format",
};

}  // namespace notes::list
