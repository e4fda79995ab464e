// `notes add TITLE`: a new note.
#pragma once

#include "cli/compile.h"
#include "date.h"
#include "echo.h"
#include "global_options.h"

namespace notes::add {

// Declares the command's options as constants and ties them to an action that echoes their values.
// Each constant serves twice: listed in the command's options, and as the key that fetches its
// value from the run.
inline constexpr cli::RepeatedOption tags{
    .longName = "tag", .shorthand = "t", .usage = "a `tag` of the note (repeat for more)"};
// --template: "template" is a keyword.
inline constexpr cli::ChoiceOption layout{.longName = "template",
                                          .usage = "the note's `template`",
                                          .defaultValue = "plain",
                                          .choices = "plain daily meeting"};
inline constexpr cli::BoolOption edit{.longName = "edit",
                                      .usage = "open the note in $EDITOR",
                                      .defaultValue = true,
                                      .negatable = true};
// The shape and the ranges are checked apart: 2024-13-01 passes parseValue, then checkDate refuses
// month 13.
inline constexpr cli::ValueOption<Date> at{
    .longName = "at", .usage = "the note's `date`, YYYY-MM-DD", .validate = checkDate};

inline cli::Status action(const cli::Run& run, cli::Arguments words, cli::Io& io) {
  // The order is kept by hand, own options by long name before dir and verbose, so a new option
  // needs its pair here as well as its entry in the command.
  return echo(io, words,
              {{"at", formatValue(run[at])},
               {"edit", shown(run[edit])},
               {"tag", shown(run[tags])},
               {"template", run[layout]},
               {"dir", run[dir]},
               {"verbose", shown(run[verbose])}});
}

inline constexpr cli::Command command{
    .use = "add TITLE",
    .shortDescription = "Add a note",
    .aliases = "a",
    .options = cli::options<tags, layout, edit, at>,
    .action = action,
    .args = cli::exactArgs(1),
};

}  // namespace notes::add
