// The program's command tree: the root command `mnem`, its global options
// and the commands under it; and the entry of a run.
#pragma once

#include <array>
#include <span>
#include <string>

#include "cli/compile.h"
#include "cli/execute.h"

namespace mnem::cmd {

// The values of the global options, bound to `--vault` and `--db`.
struct GlobalOptions {
  std::string vault;  // the root folder of the knowledge base
  std::string db;     // the path of the index database
};
extern GlobalOptions globalOptions;

// The defaults of the global options: HOME and MNEM_VAULT, read when a run
// starts; paths are joined as bytes, nothing expanded or checked.
std::string defaultVault(const cli::Environment& env);
std::string defaultDb(const cli::Environment& env);

inline constexpr cli::TextOption vault{.target = &globalOptions.vault,
                                       .longName = "vault",
                                       .usage = "知识库根目录",
                                       .defaultFrom = defaultVault};
inline constexpr cli::TextOption db{.target = &globalOptions.db,
                                    .longName = "db",
                                    .usage = "索引数据库路径",
                                    .defaultFrom = defaultDb};

// The root command with `children` under it. The program's tree is
// `rootCommand(cli::commands<...>)` (commands.cpp); the tests and the
// fuzzers also make the root with no command under it.
consteval cli::Command rootCommand(std::span<const cli::Command* const> children) {
  return {.use = "mnem",
          .shortDescription = "知识库 CLI 工具",
          .longDescription = "mnem-cli: 知识库搜索与管理工具，支持知识图谱搜索",
          .persistentOptions = cli::options<vault, db>,
          .children = children};
}

// The program's tree, compiled: what the binary, the tests, the fuzzers and
// the benchmarks all run (commands.cpp; a generated tree program defines
// its own).
const cli::Tree& programTree();

// The start-up step: makes the standard streams dependable and has a failed
// allocation reported. Runs once, before any argument is looked at.
void init();

// Answers one command line on `tree` and returns the exit status: after an
// error report the message is repeated alone on the last line, status 1.
int answer(const cli::Tree& tree, cli::Arguments args, cli::Io& io);

// Answers the command line `args` (the process arguments less the program
// name) on `tree`, the program's, with the process's streams; returns the
// exit status.
int Execute(const cli::Tree& tree, cli::Arguments args);

}  // namespace mnem::cmd
