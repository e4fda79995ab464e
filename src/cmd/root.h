// The root command `mnem`, its global options and the entry of a run.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/execute.h"

namespace mnem::cmd {

// The values of the global options.
struct GlobalOptions {
  std::string vault;  // --vault: the root folder of the knowledge base
  std::string db;     // --db: the path of the index database
};

// The root command and its global options; set up once by `init` and used
// by `Execute`.
extern cli::CommandNode rootCmd;
extern GlobalOptions globalOptions;

// Fills `root` with the root command's texts and registers the global
// options, bound to `values`, with defaults resolved from the environment's
// HOME and MNEM_VAULT.
void setUpRoot(cli::CommandNode& root, GlobalOptions& values, const cli::Environment& env);

// The start-up step: makes the standard streams dependable, has a failed
// allocation reported, and sets up `rootCmd` from the process environment.
// Runs once, before any argument is looked at.
void init();

// Answers one command line on `root` and returns the exit status: after an
// error report the message is repeated alone on the last line, status 1.
int answer(cli::CommandNode& root, cli::Arguments args, cli::Io& io);

// Answers the command line `args` (the process arguments less the program
// name) on `rootCmd` with the process's streams; returns the exit status.
int Execute(cli::Arguments args);

}  // namespace mnem::cmd
