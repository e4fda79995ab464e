// Execution of one command line: selection of the command, the parse, the
// decision between help, action and error report, and the writes.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/error.h"
#include "cli/output.h"

namespace mnem::cli {

// Looks an environment variable up by name; null when it is unset.
using Environment = std::function<const char*(const char* name)>;

// The streams and the environment of one run; in tests, memory and a table.
struct Io {
  Sink& out;
  Sink& err;
  Environment env;
};

// The command that a command line names, the word that named it, and the
// arguments it receives: all but the command words that led to it.
struct FoundCommand {
  CommandNode* command = nullptr;
  std::string_view calledAs;
  std::span<const std::string_view> args;
  std::vector<std::string_view> storage;  // holds `args` when words were taken out
};

// Walks down from `root` while the first command word names a child (by
// its name or an alias).
FoundCommand findCommand(CommandNode& root, std::span<const std::string_view> args);

// Runs one command line below `root`: attaches the completion request
// command when the line is a completion request, selects the command
// (`findCommand`), executes it, writes its help
// text to standard output when it asks for help, and on failure writes the
// error report ("Error: <message>", the usage text and an empty line) to
// standard error. A failed help write is described on standard error and is
// no failure. The error returned has been reported; the caller ends the run
// with status 1 (repeating the message of a `kMessage` error).
Status runCommandLine(CommandNode& root, std::span<const std::string_view> args, Io& io);

// Adds the help option, parses `args` (unless parsing is off), and runs the
// action with the positional arguments; a command without an action, or
// given the help option, asks for help.
Status executeCommand(CommandNode& command, std::span<const std::string_view> args, Io& io);

}  // namespace mnem::cli
