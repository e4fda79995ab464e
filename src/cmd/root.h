// The root command `mnem`, its global options and the entry of a run.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/execute.h"

namespace mnem::cmd {

// The root command and the variables of its global options; set up once by
// `init` and used by `Execute`.
extern cli::CommandNode rootCmd;
extern std::string vaultPath;
extern std::string dbPath;

// Fills `root` with the root command's texts and registers the global
// options, bound to `vault` and `db`, with defaults resolved from the
// environment's HOME and MNEM_VAULT.
void setUpRoot(cli::CommandNode& root, std::string& vault, std::string& db,
               const cli::Environment& env);

// The start-up step: makes the standard streams dependable, has a failed
// allocation reported, and sets up `rootCmd` from the process environment.
// Runs once, before any argument is looked at.
void init();

// Answers one command line on `root` and returns the exit status: after an
// error report the message is repeated alone on the last line, status 1.
int answer(cli::CommandNode& root, std::span<const std::string_view> args, cli::Io& io);

// Answers the command line `args` (the process arguments less the program
// name) on `rootCmd` with the process's streams; returns the exit status.
int Execute(std::span<const std::string_view> args);

}  // namespace mnem::cmd
