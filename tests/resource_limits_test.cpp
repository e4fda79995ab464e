// The built program under the limits and odd files that users and shells
// set up: a file-size limit, a limit on open files below 3, an address-space
// limit, a debug log that is a FIFO, and no /dev/null. Whatever happens, a
// failed write is reported as the write that failed, never as the end of
// the process by signal, and a run never hangs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "files.h"
#include "process.h"
#include "root_texts.h"
#include "temp_folder.h"

namespace mnem {
namespace {

using testing::Finished;
using testing::Launch;
using testing::readFile;
using testing::Stdout;
using testing::writeFile;

const std::string kErrorLine = testing::debugLine("Subcommand 'mnem' does not support flag 'x'");
const std::vector<std::string> kRequestWithError = {"__complete", "-x="};

Finished run(Launch how) {
  return testing::launch(MNEM_BINARY, how);
}

// Limits and namespaces apply to a wrapper such as valgrind as well, which
// needs more than the program does; sanitizers reserve more address space
// than any limit here allows.
bool underWrapperOrSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return std::getenv("MNEM_TEST_WRAPPER") != nullptr;
}

constexpr const char* kNotAlone = "the limits would apply to the wrapper or sanitizer as well";

class ResourceLimits : public testing::TempFolderTest {};

TEST_F(ResourceLimits, WritesPastTheFileSizeLimitFail) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  constexpr rlim_t kLimit = 10;
  const Launch::Limit fileSize{RLIMIT_FSIZE, kLimit};
  const std::string file = dir_ + "/out";

  // The help text: cut at the limit, the failure described, status 0.
  Finished f = run({.args = {}, .env = {"HOME=/home/u"}, .limits = {fileSize}, .stdoutFile = file});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.err, "write /dev/stdout: file too large\n");
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_EQ(readFile(file), testing::kRootHelp.substr(0, kLimit));

  // The error report: its failed writes are not reported, status 1.
  f = run(
      {.args = {"--nosuch"}, .env = {"HOME=/home/u"}, .limits = {fileSize}, .stderrFile = file});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.exitStatus, 1);
  EXPECT_EQ(readFile(file), testing::errorReport("unknown flag: --nosuch").substr(0, kLimit));

  // A debug log already past the limit: the failed write ends the run.
  const std::string log = dir_ + "/debug.log";
  writeFile(log, std::string(2 * kLimit, '.'));
  f = run({.args = kRequestWithError,
           .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + log},
           .limits = {fileSize}});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "Error: write " + log + ": file too large\n");
  EXPECT_EQ(f.exitStatus, 1);
}

TEST_F(ResourceLimits, DebugLogThatIsAFifoWithoutAReaderIsSkipped) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opening it for writing would wait for a reader; the alarm ends a hang.
  const Finished f = run({.args = kRequestWithError,
                          .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + fifo},
                          .alarmSeconds = 10});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.out, ":0\n");
  EXPECT_EQ(f.err, kErrorLine + testing::kDefaultSummary);
  EXPECT_EQ(f.exitStatus, 0);
}

TEST_F(ResourceLimits, DebugLogWhoseReaderDoesNotReadIsAFailedWrite) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The FIFO has a reader that reads nothing, and is full: the program's
  // write would wait for ever, and fails instead.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(filler, 0);
  const std::string block(4096, '.');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  ::close(filler);

  const Finished f = run({.args = kRequestWithError,
                          .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + fifo},
                          .alarmSeconds = 20});
  ::close(reader);
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "Error: write " + fifo + ": resource temporarily unavailable\n");
  EXPECT_EQ(f.exitStatus, 1);
}

TEST_F(ResourceLimits, ClosedStreamsUnderALowLimitOnOpenFiles) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  const Launch::Limit twoFiles{RLIMIT_NOFILE, 2};
  // Standard output closed: reopened on /dev/null, so the help text is
  // written there without a word.
  Finished f = run(
      {.args = {}, .env = {"HOME=/home/u"}, .stdoutMode = Stdout::kClosed, .limits = {twoFiles}});
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.exitStatus, 0);

  // Standard input closed as well: both are reopened, which leaves no room
  // under the limit for the debug log, which is skipped.
  const std::string log = dir_ + "/debug.log";
  f = run({.args = kRequestWithError,
           .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + log},
           .stdoutMode = Stdout::kClosed,
           .closeStdin = true,
           .limits = {twoFiles}});
  EXPECT_EQ(f.err, kErrorLine + testing::kDefaultSummary);
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(ResourceLimits, FullNonBlockingStreamIsWaitedOnUnderAnyLimitOnOpenFiles) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  // A report larger than a pipe holds.
  const std::string name(100 * 1024, 'n');
  const std::string expected = testing::errorReport("unknown flag: --" + name);
  for (const rlim_t files : {rlim_t{0}, rlim_t{2}, rlim_t{1024}}) {
    const Finished f = run({.args = {"--" + name},
                            .env = {"HOME=/home/u"},
                            .limits = {{RLIMIT_NOFILE, files}},
                            .nonBlockingPipes = true,
                            .readDelayMs = 100});
    EXPECT_EQ(f.err.size(), expected.size()) << "limit " << files;
    EXPECT_TRUE(f.err == expected) << "limit " << files;
    EXPECT_EQ(f.exitStatus, 1) << "limit " << files;
  }
}

TEST_F(ResourceLimits, DebugLogNeverTakesTheRoomOfAStandardStream) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  // Standard error is closed and cannot be reopened: without /dev/null the
  // log would be opened as descriptor 2 and receive the line twice.
  const std::string log = dir_ + "/debug.log";
  const Finished f = run({.args = kRequestWithError,
                          .env = {"HOME=/home/u", "BASH_COMP_DEBUG_FILE=" + log},
                          .closeStderr = true,
                          .withoutDevNull = true});
  if (f.exitStatus == testing::kNoMountNamespace) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(f.out, ":0\n");
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_EQ(readFile(log), kErrorLine);
}

// `count` words, `pieces` over and over.
std::vector<std::string> repeatedWords(std::size_t count, const std::vector<std::string>& pieces) {
  std::vector<std::string> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) words.push_back(pieces[i % pieces.size()]);
  return words;
}

TEST_F(ResourceLimits, HundredThousandWordsInEightMebibytesOfAddressSpace) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  const Launch::Limit eightMebibytes{RLIMIT_AS, rlim_t{8} << 20};
  Finished f = run({.args = repeatedWords(100'000, {"--db", "d", "word", "--vault=v", "-h", "x"}),
                    .env = {"HOME=/home/u"},
                    .limits = {eightMebibytes}});
  EXPECT_EQ(f.out, testing::kRootHelp);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.exitStatus, 0);

  std::vector<std::string> request = repeatedWords(100'000, {"--db", "d", "word", "--vault=v"});
  request.insert(request.begin(), "__complete");
  request.emplace_back("-");
  f = run({.args = request, .env = {"HOME=/home/u"}, .limits = {eightMebibytes}});
  EXPECT_EQ(f.out, testing::kHelpCandidate + testing::kShortHelpCandidate + ":4\n");
  EXPECT_EQ(f.err, testing::kNoFileSummary);
  EXPECT_EQ(f.exitStatus, 0);
}

TEST_F(ResourceLimits, OutOfMemoryIsReported) {
  if (underWrapperOrSanitizer()) GTEST_SKIP() << kNotAlone;
  // The arguments fit, but their list does not.
  const Finished f = run({.args = std::vector<std::string>(200'000, "x"),
                          .env = {"HOME=/home/u"},
                          .limits = {{RLIMIT_AS, rlim_t{4} << 20}}});
  EXPECT_EQ(f.signal, 0);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "Error: out of memory\n");
  EXPECT_EQ(f.exitStatus, 1);
}

}  // namespace
}  // namespace mnem
