// End-to-end runs of the built program: exact bytes on each stream, their
// merged order, and the exit status, with a controlled environment.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"

namespace mnem {
namespace {

using testing::Finished;
using testing::Launch;
using testing::Stdout;

std::string pad(std::size_t n) {
  return std::string(n, ' ');
}

const std::string kHelp = "mnem-cli: 知识库搜索与管理工具，支持知识图谱搜索\n\n";

std::string rootUsage(const std::string& home = "/home/u") {
  return "Usage:\n\nFlags:\n      --db string" + pad(6) + "索引数据库路径 (default \"" + home +
         "/.cache/mnem-cli/mnem.db\")\n  -h, --help" + pad(11) + "help for mnem\n" +
         "      --vault string" + pad(3) + "知识库根目录 (default \"" + home +
         "/orvel/note/001/笔记001\")\n";
}

std::string errorReport(const std::string& message, const std::string& usage = rootUsage()) {
  return "Error: " + message + "\n" + usage + "\n" + message + "\n";
}

Finished run(Launch how) {
  return testing::launch(MNEM_BINARY, how);
}

struct Case {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string out;
  std::string err;
  int status;
  std::string merged = {};  // when it is not standard output, then standard error
};

// Checks each stream apart, then both on one pipe: help goes first to
// standard output, and nothing of standard error may overtake it.
void expectOutcome(const Case& c) {
  const std::string line = ::testing::PrintToString(c.args);
  const Finished apart = run({.args = c.args, .env = c.env});
  EXPECT_EQ(apart.out, c.out) << line;
  EXPECT_EQ(apart.err, c.err) << line;
  EXPECT_EQ(apart.exitStatus, c.status) << line;
  const Finished merged = run({.args = c.args, .env = c.env, .stdoutAndStderrMerged = true});
  EXPECT_EQ(merged.out, c.merged.empty() ? c.out + c.err : c.merged) << line;
  EXPECT_EQ(merged.exitStatus, c.status) << line;
}

TEST(EndToEnd, HelpAndErrorReports) {
  const std::vector<std::string> home = {"HOME=/home/u"};
  const Case cases[] = {
      {{}, home, kHelp, "", 0},
      {{"-h"}, home, kHelp, "", 0},
      {{"--help"}, {}, kHelp, "", 0},
      {{"help", "completion", "a"}, home, kHelp, "", 0},
      {{"--vault", "/x", "foo"}, home, kHelp, "", 0},
      {{"--", "--nosuch"}, home, kHelp, "", 0},
      {{"--help=false", "\xff\x01"}, home, kHelp, "", 0},
      {{"--nosuch"}, home, "", errorReport("unknown flag: --nosuch"), 1},
      {{"-h", "--nosuch"}, home, "", errorReport("unknown flag: --nosuch"), 1},
      {{"--nosuch", "-h"}, home, "", errorReport("unknown flag: --nosuch"), 1},
      {{"--version"}, home, "", errorReport("unknown flag: --version"), 1},
      {{"-v"}, home, "", errorReport("unknown shorthand flag: 'v' in -v"), 1},
      {{"-\t"}, home, "", errorReport("unknown shorthand flag: '\\t' in -\t"), 1},
      {{"-é"}, home, "", errorReport("unknown shorthand flag: 'Ã' in -é"), 1},
      {{"--\xff"}, home, "", errorReport("unknown flag: --\xff"), 1},
      {{"--db"}, home, "", errorReport("flag needs an argument: --db"), 1},
      {{"-h=x"},
       home,
       "",
       errorReport(
           R"(invalid argument "x" for "-h, --help" flag: parseBool: parsing "x": invalid syntax)"),
       1},
      {{"--vault", "/given", "--nosuch"}, home, "", errorReport("unknown flag: --nosuch"), 1},
  };
  for (const Case& c : cases) expectOutcome(c);
}

TEST(EndToEnd, DefaultsFromTheEnvironment) {
  const std::string message = "unknown flag: --x";
  const auto report = [&](const std::string& vault, const std::string& db) {
    const std::string usage = "Usage:\n\nFlags:\n      --db string" + pad(6) +
                              "索引数据库路径 (default " + db + ")\n  -h, --help" + pad(11) +
                              "help for mnem\n      --vault string" + pad(3) +
                              "知识库根目录 (default " + vault + ")\n";
    return errorReport(message, usage);
  };
  const Case cases[] = {
      {{"--x"}, {}, "", report(R"("/orvel/note/001/笔记001")", R"("/.cache/mnem-cli/mnem.db")"), 1},
      {{"--x"},
       {"HOME="},
       "",
       report(R"("/orvel/note/001/笔记001")", R"("/.cache/mnem-cli/mnem.db")"),
       1},
      {{"--x"},
       {"HOME=/h/", "MNEM_VAULT="},
       "",
       report(R"("/h//orvel/note/001/笔记001")", R"("/h//.cache/mnem-cli/mnem.db")"),
       1},
      {{"--x"},
       {"HOME=/a", "HOME=/b", "MNEM_VAULT=~/v", "MNEM_VAULT=/w"},
       "",
       report(R"("~/v")", R"("/a/.cache/mnem-cli/mnem.db")"),
       1},
      {{"--x"},
       {"HOME=/h", "MNEM_VAULT= a\"\t\xff "},
       "",
       report(R"(" a\"\t\xff ")", R"("/h/.cache/mnem-cli/mnem.db")"),
       1},
      {{"--x"},
       {"HOME=/h", "XDG_CACHE_HOME=/c", "MNEM_DB=/d"},
       "",
       report(R"("/h/orvel/note/001/笔记001")", R"("/h/.cache/mnem-cli/mnem.db")"),
       1},
  };
  for (const Case& c : cases) expectOutcome(c);
}

TEST(EndToEnd, BrokenStreams) {
  const std::vector<std::string> home = {"HOME=/home/u"};
  Finished f = run({.args = {}, .env = home, .stdoutMode = Stdout::kDevFull});
  EXPECT_EQ(f.err, "write /dev/stdout: no space left on device\n");
  EXPECT_EQ(f.exitStatus, 0);

  f = run({.args = {}, .env = home, .stdoutMode = Stdout::kClosed});
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.exitStatus, 0);

  f = run({.args = {"--nosuch"}, .env = home, .stdoutMode = Stdout::kClosed, .closeStdin = true});
  EXPECT_EQ(f.err, errorReport("unknown flag: --nosuch"));
  EXPECT_EQ(f.exitStatus, 1);

  f = run({.args = {"--nosuch"}, .env = home, .closeStderr = true});
  EXPECT_EQ(f.out + f.err, "");
  EXPECT_EQ(f.exitStatus, 1);

  f = run({.args = {}, .env = home, .stdoutMode = Stdout::kReaderGone});
  EXPECT_EQ(f.signal, SIGPIPE);
  EXPECT_EQ(f.err, "");

  f = run({.args = {}, .env = home, .stdoutMode = Stdout::kReaderGone, .ignoreSigpipe = true});
  EXPECT_EQ(f.err, "write /dev/stdout: broken pipe\n");
  EXPECT_EQ(f.exitStatus, 0);
}

TEST(EndToEnd, HugeCommandLines) {
  std::vector<std::string> args;
  for (int i = 0; i < 50000; ++i) {
    args.push_back(i % 2 == 0 ? "--vault=v" : "word");
    args.push_back("-h");
  }
  Finished f = run({.args = args, .env = {"HOME=/home/u"}});
  EXPECT_EQ(f.out, kHelp);
  EXPECT_EQ(f.exitStatus, 0);

  const std::string big(100 * 1024, '\xe7');
  args.push_back("-" + big);
  f = run({.args = args, .env = {"HOME=/home/u"}});
  const std::string message = "unknown shorthand flag: 'ç' in -" + big;
  EXPECT_EQ(f.err, errorReport(message));
  EXPECT_EQ(f.exitStatus, 1);
}

const std::string kDefaultSummary = "Completion ended with directive: ShellCompDirectiveDefault\n";

TEST(EndToEnd, CompletionRequests) {
  const std::vector<std::string> home = {"HOME=/home/u"};
  const std::string unknown =
      "[Debug] [Error] Error while parsing flags from args [--nope]: unknown flag: --nope\n";
  const Case cases[] = {
      {{"__complete", "-"},
       home,
       "--db\t索引数据库路径\n--help\thelp for mnem\n-h\thelp for "
       "mnem\n--vault\t知识库根目录\n:4\n",
       "Completion ended with directive: ShellCompDirectiveNoFileComp\n",
       0},
      {{"__completeNoDesc", "--"},
       home,
       "--db\n--help\n--vault\n:4\n",
       "Completion ended with directive: ShellCompDirectiveNoFileComp\n",
       0},
      {{"__complete", ""}, home, ":0\n", kDefaultSummary, 0},
      {{"__complete", "--nope", ""},
       home,
       ":0\n",
       unknown + kDefaultSummary,
       0,
       unknown + ":0\n" + kDefaultSummary},
      {{"--", "__complete", "x"}, home, kHelp, "", 0},
  };
  for (const Case& c : cases) expectOutcome(c);
}

class DebugLog : public testing::TempFolderTest {
 protected:
  Finished complete(const std::string& logPath, std::vector<std::string> words) {
    words.insert(words.begin(), "__complete");
    return run({.args = words, .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + logPath}});
  }

  static std::string read(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n = 0; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd >= 0) ::close(fd);
    return text;
  }
};

TEST_F(DebugLog, AppendsOneLinePerFailedRequestOnly) {
  const std::string log = dir_ + "/debug.log";
  const std::string line = "[Debug] [Error] Subcommand 'mnem' does not support flag 'x'\n";
  Finished f = complete(log, {"-"});
  EXPECT_FALSE(std::filesystem::exists(log));  // no error: never created
  f = complete(log, {"-x="});
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_EQ(f.out, ":0\n");
  EXPECT_EQ(f.err, line + kDefaultSummary);
  EXPECT_EQ(read(log), line);
  EXPECT_EQ(std::filesystem::status(log).permissions(), std::filesystem::perms(0644));
  complete(log, {"-x="});
  EXPECT_EQ(read(log), line + line);

  // Through a symbolic link, the file it points to receives the line.
  const std::string link = dir_ + "/link";
  std::filesystem::create_symlink(log, link);
  complete(link, {"-x="});
  EXPECT_EQ(read(log), line + line + line);
}

TEST_F(DebugLog, UnusableFilesAreSkipped) {
  const std::string line = "[Debug] [Error] Subcommand 'mnem' does not support flag 'x'\n";
  for (const std::string& path : {dir_ + "/missing/debug.log", dir_, std::string()}) {
    const Finished f = complete(path, {"-x="});
    EXPECT_EQ(f.exitStatus, 0);
    EXPECT_EQ(f.out, ":0\n");
    EXPECT_EQ(f.err, line + kDefaultSummary) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

TEST_F(DebugLog, FailedWriteEndsTheRun) {
  const Finished f = complete("/dev/full", {"-x="});
  EXPECT_EQ(f.exitStatus, 1);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "Error: write /dev/full: no space left on device\n");
}

}  // namespace
}  // namespace mnem
