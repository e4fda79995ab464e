#include "cmd/root.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <utility>

#include "cli/output.h"
#include "cli/text.h"

namespace mnem::cmd {

namespace {

// The value of an environment variable; unset and empty are alike.
std::string_view lookup(const cli::Environment& env, const char* name) {
  const char* value = env(name);
  return value != nullptr ? value : "";
}

// Called when an allocation fails: the run cannot go on, and says so.
void reportOutOfMemory() {
  static constexpr std::string_view kMessage = "Error: out of memory\n";
  cli::FdSink err(STDERR_FILENO, "/dev/stderr");
  (void)err.write(kMessage);
  std::exit(1);
}

}  // namespace

cli::CommandNode rootCmd;
GlobalOptions globalOptions;

void setUpRoot(cli::CommandNode& root, GlobalOptions& values, const cli::Environment& env) {
  root.useString = "mnem";
  root.shortDescription = "知识库 CLI 工具";
  root.longDescription = "mnem-cli: 知识库搜索与管理工具，支持知识图谱搜索";

  // Paths are joined as bytes: nothing is expanded, normalised or checked.
  const std::string_view homeDir = lookup(env, "HOME");
  const std::string_view vaultFromEnv = lookup(env, "MNEM_VAULT");
  root.persistentOptions.addText(
      {.target = &values.vault,
       .longName = "vault",
       .usage = "知识库根目录",
       .defaultText = vaultFromEnv.empty() ? cli::concat({homeDir, "/orvel/note/001/笔记001"})
                                           : std::string(vaultFromEnv)});
  root.persistentOptions.addText(
      {.target = &values.db,
       .longName = "db",
       .usage = "索引数据库路径",
       .defaultText = cli::concat({homeDir, "/.cache/mnem-cli/mnem.db"})});
}

void init() {
  cli::prepareStandardStreams();
  std::set_new_handler(reportOutOfMemory);
  setUpRoot(rootCmd, globalOptions, [](const char* name) { return std::getenv(name); });
}

int answer(cli::CommandNode& root, cli::Arguments args, cli::Io& io) {
  cli::Status error = cli::answerCommandLine(root, args, io);
  if (!error) return 0;
  if (error->kind() == cli::Error::Kind::kMessage) {
    std::string line = std::move(*error).takeMessage();
    line += '\n';
    (void)io.err.write(line);
  }
  return 1;
}

int Execute(cli::Arguments args) {
  cli::FdSink out(STDOUT_FILENO, "/dev/stdout");
  cli::FdSink err(STDERR_FILENO, "/dev/stderr");
  cli::Io io{out, err, [](const char* name) { return std::getenv(name); }};
  return answer(rootCmd, args, io);
}

}  // namespace mnem::cmd
