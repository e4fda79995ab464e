// `notes export`: every note, in one file.
#pragma once

#include "cli/compile.h"
#include "echo.h"
#include "global_options.h"

// "export" is a keyword, so the namespace is named for the act.
namespace notes::exporting {

inline constexpr cli::TextOption to{
    .longName = "to", .usage = "write to `file`", .extensions = "json md", .required = true};
inline constexpr cli::ChoiceOption format{
    .longName = "format", .usage = "write `format`", .choices = "json md"};

inline cli::Status action(const cli::Run& run, cli::Arguments words, cli::Io& io) {
  return echo(io, words,
              {{"format", run[format]},
               {"to", run[to]},
               {"dir", run[dir]},
               {"verbose", shown(run[verbose])}});
}

inline constexpr cli::Command command{
    .use = "export",
    .shortDescription = "Export the notes",
    .options = cli::options<to, format>,
    .action = action,
    .args = cli::noArgs(),
};

}  // namespace notes::exporting
