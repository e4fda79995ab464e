// Execution of one command line: selection of the command, the parse, the
// decision between help, action and error report, and the writes.
#pragma once

#include <span>
#include <string_view>

#include "cli/command.h"
#include "cli/error.h"
#include "cli/output.h"

namespace mnem::cli {

// Answers one command line below `root`: selects the command (a completion
// request command, attached to the root for the run, when the line is a
// completion request; else `findCommand`), executes it, writes its help text
// to standard output when it asks for help, and on failure writes the error
// report ("Error: <message>", the usage text and an empty line) to standard
// error. A command executes by getting its help option, parsing its
// arguments (unless parsing is off) and running its action with the
// positional ones; one without an action, or given the help option, asks
// for help. A failed help write is described on standard error and is no
// failure. The error returned has been reported; the caller ends the run
// with status 1 (repeating the message of a `kMessage` error).
Status answerCommandLine(CommandNode& root, Arguments args, Io& io);

}  // namespace mnem::cli
