// The program `notes`: its root, the commands under it, and the answer to
// one command line.
#pragma once

#include <string>
#include <utility>

#include "add.h"
#include "cli/compile.h"
#include "cli/execute.h"
#include "export.h"
#include "global_options.h"
#include "list.h"
#include "show.h"
#include "tag.h"

namespace notes {

// The root only explains itself; `notes` alone prints its help.
inline constexpr cli::Command rootCommand{
    .use = "notes",
    .shortDescription = "Keep notes in a folder",
    .persistentOptions = cli::options<dir, verbose>,
    .children =
        cli::commands<add::command, list::command, show::command, exporting::command, tag::command>,
};

inline const cli::Tree& tree() {
  return cli::CompiledTree<rootCommand>::tree();
}

// Answers `args` (the words after the program's name) on `commands`, the
// program's tree in `main` and one of their own in tests, and returns the
// exit status. The framework has written the report of a failure; its
// message is repeated alone on the last line, where a script looks for it.
inline int answer(const cli::Tree& commands, cli::Arguments args, cli::Io& io) {
  cli::Status error = cli::answerCommandLine(commands, args, io);
  if (!error) return 0;
  if (error->kind() == cli::Error::Kind::kMessage) {
    (void)io.err.write(std::move(*error).takeMessage() + "\n");
  }
  return 1;
}

}  // namespace notes
