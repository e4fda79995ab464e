// End-to-end runs of the built program: exact bytes on each stream, their
// merged order, and the exit status, with a controlled environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "root_texts.h"

namespace mnem {
namespace {

using testing::Finished;
using testing::Launch;

using testing::errorReport;
using testing::kRootHelp;
using testing::kRootUsage;

// Every launch in these tests goes through here, so they all exercise the one binary that
// MNEM_BINARY names.
Finished run(Launch how) {
  return testing::launch(MNEM_BINARY, how);
}

// The tables below fill this by position, so the order of the fields is part of every row. A row
// may stop after `status`, because `merged` has a default.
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
  // The program is launched twice because neither run can show everything: separate pipes lose the
  // order between the streams, and a shared pipe loses which stream a byte came from.
  const Finished apart = run({.args = c.args, .env = c.env});
  EXPECT_EQ(apart.out, c.out) << line;
  EXPECT_EQ(apart.err, c.err) << line;
  EXPECT_EQ(apart.exitStatus, c.status) << line;
  const Finished merged = run({.args = c.args, .env = c.env, .stdoutAndStderrMerged = true});
  // An empty `merged` stands for `out` followed by `err`, which is right whenever all of standard
  // output precedes standard error.
  EXPECT_EQ(merged.out, c.merged.empty() ? c.out + c.err : c.merged) << line;
  EXPECT_EQ(merged.exitStatus, c.status) << line;
}

TEST(EndToEnd, HelpAndErrorReports) {
  const std::vector<std::string> home = {"HOME=/home/u"};
  // A parse error wins over -h on either side of it, and then nothing reaches standard output. An
  // unknown shorthand is taken as one byte, not one character: é is the bytes C3 A9 in UTF-8, so
  // the report quotes C3 as 'Ã' but repeats the whole word after "in". Words that are not valid
  // UTF-8 pass as positional words.
  const Case cases[] = {
      {{}, home, kRootHelp, "", 0},
      {{"-h"}, home, kRootHelp, "", 0},
      {{"--help"}, home, kRootHelp, "", 0},
      {{"help", "completion", "a"}, home, kRootHelp, "", 0},
      {{"--vault", "/x", "foo"}, home, kRootHelp, "", 0},
      {{"--", "--nosuch"}, home, kRootHelp, "", 0},
      {{"--help=false", "\xff\x01"}, home, kRootHelp, "", 0},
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
  // Builds the report around usage text whose two defaults are replaced. The arguments are the
  // quoted, escaped forms as printed, hence the raw strings in the rows.
  const auto report = [&](std::string_view vault, std::string_view db) {
    return errorReport(message, testing::withDefaults(kRootUsage, vault, db));
  };
  // An unset HOME and an empty one give the same paths. HOME is joined as it stands, so "/h/"
  // yields "/h//orvel". When a variable occurs twice the first one counts: HOME=/a beats HOME=/b.
  // A leading ~ in MNEM_VAULT is kept, and XDG_CACHE_HOME and MNEM_DB have no effect.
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

TEST(EndToEnd, HugeCommandLines) {
  std::vector<std::string> args;
  // Each pass adds two words, so the program gets 100000 of them. The -h after every other word
  // shows that help does not end the parse early.
  for (int i = 0; i < 50000; ++i) {
    args.push_back(i % 2 == 0 ? "--vault=v" : "word");
    args.push_back("-h");
  }
  Finished f = run({.args = args, .env = {"HOME=/home/u"}});
  EXPECT_EQ(f.out, kRootHelp);
  EXPECT_EQ(f.exitStatus, 0);

  // These 102400 bytes stay under the 128 KiB that Linux allows a single argument with 4 KiB
  // pages; a longer word would make the launch itself fail.
  const std::string big(100 * 1024, '\xe7');
  // Added behind the 100000 words of the first run, so the parser must get through all of those
  // before it meets the error. The byte E7 is quoted as 'ç', and the long word is repeated in
  // full.
  args.push_back("-" + big);
  f = run({.args = args, .env = {"HOME=/home/u"}});
  const std::string message = "unknown shorthand flag: 'ç' in -" + big;
  EXPECT_EQ(f.err, errorReport(message));
  EXPECT_EQ(f.exitStatus, 1);
}

TEST(EndToEnd, CompletionRequests) {
  using testing::kDefaultSummary;
  using testing::kNoFileSummary;
  const std::vector<std::string> home = {"HOME=/home/u"};
  const std::string unknown =
      testing::debugLine("Error while parsing flags from args [--nope]: unknown flag: --nope");
  // A bad flag in a completion request still exits with 0 and answers ":0". It is also the one row
  // that needs `merged`: its debug line on standard error comes before the answer on standard
  // output, and the summary after it. In the last row `--` turns __complete into a plain word, so
  // the help text appears.
  const Case cases[] = {
      {{"__complete", "-"},
       home,
       testing::kDbCandidate + testing::kHelpCandidate + testing::kShortHelpCandidate +
           testing::kVaultCandidate + ":4\n",
       kNoFileSummary,
       0},
      {{"__completeNoDesc", "--"}, home, "--db\n--help\n--vault\n:4\n", kNoFileSummary, 0},
      {{"__complete", ""}, home, testing::kFirstWordAnswer, testing::kFirstWordSummary, 0},
      {{"__complete", "--nope", ""},
       home,
       ":0\n",
       unknown + kDefaultSummary,
       0,
       unknown + ":0\n" + kDefaultSummary},
      {{"--", "__complete", "x"}, home, kRootHelp, "", 0},
  };
  for (const Case& c : cases) expectOutcome(c);
}

}  // namespace
}  // namespace mnem
