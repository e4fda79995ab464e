// The options every command of `notes` takes: the root declares them
// persistent, so each command below it sees them too.
#pragma once

#include <string>
#include <vector>

#include "cli/option.h"

namespace notes {

namespace cli = mnem::cli;

// $NOTES_DIR, else $HOME/notes; unset and empty are alike.
inline std::string defaultDir(const cli::Environment& env) {
  const char* fromEnv = env("NOTES_DIR");
  if (fromEnv != nullptr && *fromEnv != '\0') return fromEnv;
  const char* home = env("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/notes";
  return "notes";
}

// A folder's value completes as folder names, which the shell lists.
inline constexpr cli::TextOption dir{.longName = "dir",
                                     .usage = "the `folder` of the notes",
                                     .defaultFrom = defaultDir,
                                     .hint = cli::Hint::kFolders};
inline constexpr cli::BoolOption verbose{
    .longName = "verbose", .shorthand = "v", .usage = "say more"};

}  // namespace notes
