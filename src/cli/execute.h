// Execution of one command line: selection of the command, the parse, the
// decision between help, action and error report, and the writes.
#pragma once

#include "cli/command.h"
#include "cli/error.h"
#include "cli/output.h"

namespace mnem::cli {

// Answers one command line on a program's tree: selects the command (the
// completion request command when the line is a completion request; else
// the one its command words name), executes it, writes its help text to
// standard output when it asks for help, and on failure writes the error
// report ("Error: <message>", the usage text and an empty line) to standard
// error. A command executes by parsing its arguments (unless parsing is
// off), and running its action with the positional ones; one without an
// action, or given the help option, asks for help. A failed help write is
// described on standard error and is no failure. The error returned has
// been reported; the caller ends the run with status 1 (repeating the
// message of a `kMessage` error). The tree is only read.
Status answerCommandLine(const Tree& tree, Arguments args, Io& io);

}  // namespace mnem::cli
