// Faults around the built program: standard streams closed at start or on a
// full device, a reader of standard output that goes away, and completion
// debug logs that cannot be used. Whatever happens, the program gives its
// answer on the streams that work, its exit status, and writes nothing but
// the error line to a debug log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "process.h"
#include "root_texts.h"
#include "temp_folder.h"

namespace mnem {
namespace {

using testing::Finished;
using testing::Launch;
using testing::Stdout;

const std::vector<std::string> kHome = {"HOME=/home/u"};
const std::string& kHelp = testing::kRootHelp;
const std::string kReport = testing::errorReport("unknown flag: --nosuch");
const std::string& kNoFile = testing::kNoFileSummary;
const std::string& kDefault = testing::kDefaultSummary;
const std::string kCandidates = testing::kDbCandidate + testing::kHelpCandidate +
                                testing::kShortHelpCandidate + testing::kVaultCandidate + ":4\n";
const std::string kErrorLine = testing::debugLine("Subcommand 'mnem' does not support flag 'x'");

// The four kinds of answer, and what each writes when nothing goes wrong.
struct Line {
  std::vector<std::string> args;
  std::string out, err;
  int status;
};
const Line kHelpLine = {{"-h"}, kHelp, "", 0};
const Line kErrorReport = {{"--nosuch"}, "", kReport, 1};
const Line kAnswer = {{"__complete", "-"}, kCandidates, kNoFile, 0};
const Line kAnswerWithError = {{"__complete", "-x="}, ":0\n", kErrorLine + kDefault, 0};
const Line kLines[] = {kHelpLine, kErrorReport, kAnswer, kAnswerWithError};

Finished run(Launch how) {
  return testing::launch(MNEM_BINARY, how);
}

std::string describe(const Line& line, const char* fault) {
  return fault + (" " + ::testing::PrintToString(line.args));
}

TEST(Faults, StandardStreamClosedAtStart) {
  for (const Line& line : kLines) {
    // Standard input plays no part.
    Finished f = run({.args = line.args, .env = kHome, .closeStdin = true});
    EXPECT_EQ(f.out, line.out) << describe(line, "stdin closed");
    EXPECT_EQ(f.err, line.err) << describe(line, "stdin closed");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stdin closed");

    // What would go to a closed stream is lost; the other stream and the
    // status stay as they are.
    f = run({.args = line.args, .env = kHome, .stdoutMode = Stdout::kClosed});
    EXPECT_EQ(f.err, line.err) << describe(line, "stdout closed");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stdout closed");

    f = run({.args = line.args, .env = kHome, .closeStderr = true});
    EXPECT_EQ(f.out, line.out) << describe(line, "stderr closed");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stderr closed");

    f = run({.args = line.args, .env = kHome, .stdoutMode = Stdout::kClosed, .closeStdin = true});
    EXPECT_EQ(f.err, line.err) << describe(line, "stdin and stdout closed");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stdin and stdout closed");
  }
}

// The standard error of `line` when its write to standard output fails for
// `reason`: a failed write of help or of an answer is described, before the
// answer's summary line; the status never changes.
std::string withFailedWrite(const Line& line, std::string_view reason) {
  std::string err = line.err;
  if (!line.out.empty()) {
    const std::size_t summary = std::min(err.find("Completion ended"), err.size());
    err.insert(summary, "write /dev/stdout: " + std::string(reason) + "\n");
  }
  return err;
}

TEST(Faults, StandardStreamsOnAFullDevice) {
  for (const Line& line : kLines) {
    Finished f = run({.args = line.args, .env = kHome, .stdoutMode = Stdout::kDevFull});
    EXPECT_EQ(f.err, withFailedWrite(line, "no space left on device"))
        << describe(line, "stdout full");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stdout full");

    f = run({.args = line.args, .env = kHome, .stderrOnDevFull = true});
    EXPECT_EQ(f.out, line.out) << describe(line, "stderr full");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "stderr full");

    f = run(
        {.args = line.args, .env = kHome, .stdoutMode = Stdout::kDevFull, .stderrOnDevFull = true});
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "both full");
    EXPECT_EQ(f.signal, 0) << describe(line, "both full");
  }
}

TEST(Faults, ReaderOfStandardOutputGone) {
  for (const Line& line : kLines) {
    const bool writesOut = !line.out.empty();
    Finished f = run({.args = line.args, .env = kHome, .stdoutMode = Stdout::kReaderGone});
    EXPECT_EQ(f.signal, writesOut ? SIGPIPE : 0) << describe(line, "SIGPIPE default");
    if (writesOut) {
      // Whatever came before the write to standard output is kept.
      EXPECT_EQ(f.err, line.err.starts_with("[Debug]") ? kErrorLine : "")
          << describe(line, "SIGPIPE default");
    } else {
      EXPECT_EQ(f.err, line.err) << describe(line, "SIGPIPE default");
      EXPECT_EQ(f.exitStatus, line.status) << describe(line, "SIGPIPE default");
    }

    f = run({.args = line.args,
             .env = kHome,
             .stdoutMode = Stdout::kReaderGone,
             .ignoreSigpipe = true});
    EXPECT_EQ(f.err, withFailedWrite(line, "broken pipe")) << describe(line, "SIGPIPE ignored");
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, "SIGPIPE ignored");
  }
}

using testing::readFile;
using testing::writeFile;

class DebugLogFaults : public testing::TempFolderTest {
 protected:
  static Finished run(const Line& line, const std::string& log, int uid = -1) {
    return mnem::run(
        {.args = line.args, .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + log}, .uid = uid});
  }

  static void expectUnchanged(const Line& line, const Finished& f, const std::string& log) {
    EXPECT_EQ(f.out, line.out) << describe(line, log.c_str());
    EXPECT_EQ(f.err, line.err) << describe(line, log.c_str());
    EXPECT_EQ(f.exitStatus, line.status) << describe(line, log.c_str());
  }
};

TEST_F(DebugLogFaults, OnlyTheErrorLineIsEverWritten) {
  const std::string log = dir_ + "/debug.log";
  writeFile(log, "before\n");
  const Line lines[] = {
      kHelpLine,
      kErrorReport,
      kAnswer,
      kAnswerWithError,
      {{"__complete"},
       "",
       testing::errorReport("requires at least 1 arg(s), only received 0", testing::kRequestUsage),
       1},
      {{"__completeNoDesc", "--nope", ""},
       ":0\n",
       "[Debug] [Error] Error while parsing flags from args [--nope]: unknown flag: --nope\n" +
           kDefault,
       0},
  };
  std::string expected = "before\n";
  for (const Line& line : lines) {
    const Finished f = run(line, log);
    expectUnchanged(line, f, log);
    // The error line, when there is one, goes to the log as it is.
    if (line.err.starts_with("[Debug]")) expected += line.err.substr(0, line.err.find('\n') + 1);
    EXPECT_EQ(readFile(log), expected) << describe(line, "log");
  }
}

TEST_F(DebugLogFaults, FullDeviceWithoutAnErrorIsNeverWritten) {
  for (const Line& line : {kHelpLine, kErrorReport, kAnswer}) {
    expectUnchanged(line, run(line, "/dev/full"), "/dev/full");
  }
}

TEST_F(DebugLogFaults, FileWithoutWritePermissionIsSkipped) {
  const std::string log = dir_ + "/read-only.log";
  writeFile(log, "kept\n");
  ASSERT_EQ(::chmod(log.c_str(), 0444), 0);
  // Root may write to any file; the program then runs as nobody.
  int uid = -1;
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "running as root and there is no user nobody";
    uid = static_cast<int>(nobody->pw_uid);
  }
  for (const Line& line : {kAnswerWithError, kAnswer}) {
    expectUnchanged(line, run(line, log, uid), log);
  }
  EXPECT_EQ(readFile(log), "kept\n");
}

TEST_F(DebugLogFaults, SymbolicLinkIsFollowedAndStays) {
  std::filesystem::create_directory(dir_ + "/real");
  const std::string target = dir_ + "/real/debug.log";
  const std::string link = dir_ + "/link.log";
  writeFile(target, "before\n");
  std::filesystem::create_symlink(target, link);
  expectUnchanged(kAnswerWithError, run(kAnswerWithError, link), link);
  expectUnchanged(kAnswer, run(kAnswer, link), link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFile(target), "before\n" + kErrorLine);
}

TEST_F(DebugLogFaults, CreatedAtTheFirstErrorWithMode0644) {
  const std::string log = dir_ + "/debug.log";
  const mode_t umask = ::umask(022);
  expectUnchanged(kAnswer, run(kAnswer, log), log);
  EXPECT_FALSE(std::filesystem::exists(log));
  expectUnchanged(kAnswerWithError, run(kAnswerWithError, log), log);
  ::umask(umask);
  EXPECT_EQ(readFile(log), kErrorLine);
  EXPECT_EQ(std::filesystem::status(log).permissions(), std::filesystem::perms(0644));
}

TEST_F(DebugLogFaults, FailedWriteEndsTheRun) {
  const Finished f = run(kAnswerWithError, "/dev/full");
  EXPECT_EQ(f.exitStatus, 1);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "Error: write /dev/full: no space left on device\n");
}

TEST_F(DebugLogFaults, FolderOrMissingFolderIsSkippedAndNothingIsCreated) {
  for (const std::string& log : {dir_, dir_ + "/", dir_ + "/missing/debug.log", std::string()}) {
    expectUnchanged(kAnswerWithError, run(kAnswerWithError, log), log);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            0);
}

// The trace's name may stand in a folder that others write to, such as /tmp,
// where another user may have taken it first. Each case sets up the folder
// `at`, whose "trace" the program is given, and says whether the error line
// reaches the file `checked` there; the answer never changes.
TEST_F(DebugLogFaults, OnlyTheUsersOwnLinksAndFilesAreWritten) {
  // Acting as another user takes root; without it those cases are left out.
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  const uid_t other = nobody != nullptr ? nobody->pw_uid : 0;
  // A symbolic link, of the other user when `others`.
  const auto link = [&](const std::string& target, const std::string& name, bool others = false) {
    std::filesystem::create_symlink(target, name);
    if (others) {
      ASSERT_EQ(::lchown(name.c_str(), other, other), 0) << name;
    }
  };
  const struct {
    const char* what;
    std::function<void(const std::string& at)> setUp;
    const char* checked;
    bool written;
    bool byOther;  // the case needs another user
    bool runByOther;
  } cases[] = {
      {"another user's link",
       [&](const std::string& at) { link(at + "/victim", at + "/trace", true); }, "victim", false,
       true, false},
      {"own link to another user's link",
       [&](const std::string& at) {
         link("hop", at + "/trace");
         link(at + "/victim", at + "/hop", true);
       },
       "victim", false, true, false},
      {"another user's file",
       [&](const std::string& at) {
         writeFile(at + "/trace", "kept\n");
         ASSERT_EQ(::chown((at + "/trace").c_str(), other, other), 0);
         ASSERT_EQ(::chmod((at + "/trace").c_str(), 0666), 0);
       },
       "trace", false, true, false},
      // The user's own links are followed, relative ones from their folder.
      {"own relative link", [&](const std::string& at) { link("victim", at + "/trace"); }, "victim",
       true, false, false},
      {"own link to a missing file", [&](const std::string& at) { link("new", at + "/trace"); },
       "new", true, false, false},
      {"own link of another user who runs it",
       [&](const std::string& at) {
         link(at + "/victim", at + "/trace", true);
         ASSERT_EQ(::chown((at + "/victim").c_str(), other, other), 0);
       },
       "victim", true, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    if (c.byOther && nobody == nullptr) continue;
    const std::string at = dir_ + "/" + std::to_string(n++);
    std::filesystem::create_directory(at);
    writeFile(at + "/victim", "kept\n");
    c.setUp(at);
    const std::string checked = at + "/" + c.checked;
    const std::string before = readFile(checked);
    const Finished f =
        run(kAnswerWithError, at + "/trace", c.runByOther ? static_cast<int>(other) : -1);
    expectUnchanged(kAnswerWithError, f, c.what);
    EXPECT_EQ(readFile(checked), c.written ? before + kErrorLine : before) << c.what;
  }
}

// Typed words in the error line, as the trace file and standard error get it:
// one line, with nothing raw that a terminal would act on.
TEST_F(DebugLogFaults, TypedControlsAreEscapedInTheFileAndOnStandardError) {
  const std::string log = dir_ + "/debug.log";
  const struct {
    std::string word, shown;
  } cases[] = {
      {"--x\nevil::0:0::/root:/bin/sh", R"(--x\x0aevil::0:0::/root:/bin/sh)"},
      // NOLINTNEXTLINE(misc-misleading-bidirectional): the override is under test
      {"--\x1b]2;pwned\a\u009d\xe2\x80\xae\xff", R"(--\x1b]2;pwned\x07\xc2\x9d\xe2\x80\xae\xff)"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(log);
    const std::string line = testing::debugLine("Error while parsing flags from args [" + c.shown +
                                                "]: unknown flag: " + c.shown);
    const Line expected = {{"__complete", c.word, ""}, ":0\n", line + kDefault, 0};
    expectUnchanged(expected, run(expected, log), c.shown);
    EXPECT_EQ(readFile(log), line) << c.shown;
  }
}

// A FIFO is never waited for: without a reader (also behind the user's own
// link) it is skipped; with a reader that does not read, a line larger than
// it holds is a failed write, which ends the run.
TEST_F(DebugLogFaults, FifoIsNeverWaitedFor) {
  const std::string fifo = dir_ + "/fifo";
  const std::string link = dir_ + "/link";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink(fifo, link);
  const std::string big(std::size_t{100} * 1024, 'x');
  const struct {
    std::string log;
    bool idleReader;
    Line line;
  } cases[] = {
      {link, false, kAnswerWithError},
      {fifo,
       true,
       {{"__complete", "--" + big + "="},
        "",
        "Error: write " + fifo + ": resource temporarily unavailable\n",
        1}},
  };
  for (const auto& c : cases) {
    const int reader = c.idleReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const Finished f = mnem::run({.args = c.line.args,
                                  .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + c.log},
                                  .alarmSeconds = 10});
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(f.signal, 0) << c.log;
    expectUnchanged(c.line, f, c.log);
  }
}

}  // namespace
}  // namespace mnem
