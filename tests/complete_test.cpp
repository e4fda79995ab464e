#include "cli/complete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/execute.h"
#include "memory_io.h"
#include "root_run.h"
#include "root_texts.h"

namespace mnem {
namespace {

using testing::Outcome;
using testing::RootRun;

using testing::debugLine;
const std::string& kDb = testing::kDbCandidate;
const std::string& kHelpLong = testing::kHelpCandidate;
const std::string& kHelpShort = testing::kShortHelpCandidate;
const std::string& kVault = testing::kVaultCandidate;
const std::string& kDefault = testing::kDefaultSummary;
const std::string& kNoFile = testing::kNoFileSummary;
const std::string& kHelpText = testing::kRootHelp;

struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

TEST(Completion, Answers) {
  const Case cases[] = {
      {{"__complete", ""}, ":0\n", kDefault},
      {{"__complete", "-"}, kDb + kHelpLong + kHelpShort + kVault + ":4\n", kNoFile},
      {{"__complete", "--"}, kDb + kHelpLong + kVault + ":4\n", kNoFile},
      {{"__complete", "--v"}, kVault + ":4\n", kNoFile},
      {{"__complete", "--vault"}, kVault + ":4\n", kNoFile},
      {{"__complete", "--help"}, kHelpLong + ":4\n", kNoFile},
      {{"__complete", "-h"}, kHelpShort + ":4\n", kNoFile},
      {{"__complete", "-x"}, ":4\n", kNoFile},
      {{"__completeNoDesc", "--"}, "--db\n--help\n--vault\n:4\n", kNoFile},
      {{"__completeNoDesc", "-"}, "--db\n--help\n-h\n--vault\n:4\n", kNoFile},
      // The value of an option is being completed.
      {{"__complete", "--vault", ""}, ":0\n", kDefault},
      {{"__complete", "--db", ""}, ":0\n", kDefault},
      {{"__complete", "--vault="}, ":0\n", kDefault},
      {{"__complete", "--vault=/some/where"}, ":0\n", kDefault},
      {{"__complete", "--vault", "-"},
       ":0\n",
       debugLine("Error while parsing flags from args [--vault]: flag needs an argument: --vault") +
           kDefault},
      {{"__complete", "--help="}, ":0\n", kDefault},
      {{"__complete", "-hh="}, ":0\n", kDefault},
      // The help option in the typed words: nothing at all is offered.
      {{"__complete", "--help", ""}, ":4\n", kNoFile},
      {{"__complete", "-h", "-"}, ":4\n", kNoFile},
      {{"__complete", "--help=false", "-"}, ":4\n", kNoFile},
      {{"__complete", "-h", "--vault", ""}, ":4\n", kNoFile},
      // Options already given are left out.
      {{"__complete", "--db", "x", "-"}, kHelpLong + kHelpShort + kVault + ":4\n", kNoFile},
      {{"--db", "x", "__complete", "-"}, kHelpLong + kHelpShort + kVault + ":4\n", kNoFile},
      {{"__complete", "--vault=a", "--db=", "--"}, kHelpLong + ":4\n", kNoFile},
      // A terminator ends option names; one taken as a value does not.
      {{"__complete", "--vault", "--", "-"}, kDb + kHelpLong + kHelpShort + ":4\n", kNoFile},
      {{"__complete", "--", "-"}, ":0\n", kDefault},
      {{"__complete", "--", "--vault", ""}, ":0\n", kDefault},
      {{"__complete", "--", "--nope="}, ":0\n", kDefault},
      {{"__complete", "x", "--", "y", "--d"}, ":0\n", kDefault},
      // Positional words.
      {{"__complete", "x", "-"}, kDb + kHelpLong + kHelpShort + kVault + ":4\n", kNoFile},
      {{"__complete", "x", ""}, ":0\n", kDefault},
      {{"__complete", "__complete", ""}, ":0\n", kDefault},
      {{"__complete", "a=b", "--d"}, kDb + ":4\n", kNoFile},
      // Errors change neither the directive nor the status.
      {{"__complete", "--nope", ""},
       ":0\n",
       debugLine("Error while parsing flags from args [--nope]: unknown flag: --nope") + kDefault},
      {{"__complete", "a", "-x", "--nope", "-"},
       ":0\n",
       debugLine(
           "Error while parsing flags from args [a -x --nope]: unknown shorthand flag: 'x' in -x") +
           kDefault},
      {{"__complete", "--nope="},
       ":0\n",
       debugLine("Subcommand 'mnem' does not support flag 'nope'") + kDefault},
      {{"__complete", "-x="},
       ":0\n",
       debugLine("Subcommand 'mnem' does not support flag 'x'") + kDefault},
      {{"__complete", "-hx=1"},
       ":0\n",
       debugLine("Subcommand 'mnem' does not support flag 'x'") + kDefault},
      {{"__complete", "-x", ""},
       ":0\n",
       debugLine("Error while parsing flags from args [-x]: unknown shorthand flag: 'x' in -x") +
           kDefault},
      {{"__complete", "--help=maybe", ""},
       ":0\n",
       debugLine(
           "Error while parsing flags from args [--help=maybe]: invalid argument \"maybe\" for "
           "\"-h, --help\" flag: parseBool: parsing \"maybe\": invalid syntax") +
           kDefault},
  };
  for (const Case& c : cases) {
    RootRun run;
    const Outcome outcome = run.run(c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, 0) << line;
    EXPECT_EQ(outcome.out, c.out) << line;
    EXPECT_EQ(outcome.err, c.err) << line;
  }
}

TEST(Completion, ErrorLineComesBeforeTheAnswer) {
  RootRun run;
  const Outcome outcome = run.run({"__complete", "--nope="});
  EXPECT_EQ(outcome.merged,
            debugLine("Subcommand 'mnem' does not support flag 'nope'") + ":0\n" + kDefault);
}

TEST(Completion, NotARequest) {
  const std::vector<std::string> lines[] = {
      {"--", "__complete", "x"},     {"--vault", "__complete"}, {"-h", "__complete", "x"},
      {"--help", "__complete", "x"}, {"x", "__complete", ""},   {"__Complete", "-"},
      {"__completeNoDes", "-"},
  };
  for (const auto& args : lines) {
    RootRun run;
    const Outcome outcome = run.run(args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, kHelpText) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(Completion, WithoutWordsGivesTheErrorReport) {
  const std::string message = "requires at least 1 arg(s), only received 0";
  for (const char* word : {"__complete", "__completeNoDesc"}) {
    const std::vector<std::string> args{word};
    RootRun run;
    const Outcome outcome = run.run(args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, testing::errorReport(message, testing::kRequestUsage));
  }
}

TEST(Completion, CandidatesAreCutAndTrimmed) {
  // Option texts of the tests' own, with tabs, newlines and white space; the
  // candidates are in byte order of the long names.
  RootRun run;
  std::string value;
  run.root.persistentOptions.addText(
      {.target = &value, .longName = "\u3000odd", .usage = " first line \nsecond"});
  run.root.persistentOptions.addText({.target = &value, .longName = "tabbed", .usage = "a\tb "});
  EXPECT_EQ(run.run({"__complete", "-"}).out, kDb + kHelpLong + kHelpShort + "--tabbed\ta\tb\n" +
                                                  kVault + "--\u3000odd\t first line\n:4\n");
  RootRun noDesc;
  noDesc.root.persistentOptions.addText({.target = &value, .longName = " spaced ", .usage = "x"});
  EXPECT_EQ(noDesc.run({"__completeNoDesc", "--"}).out, "-- spaced\n--db\n--help\n--vault\n:4\n");
}

TEST(DirectiveName, EveryCombination) {
  EXPECT_EQ(cli::directiveName(0), "ShellCompDirectiveDefault");
  EXPECT_EQ(cli::directiveName(4), "ShellCompDirectiveNoFileComp");
  EXPECT_EQ(cli::directiveName(1 | 2), "ShellCompDirectiveError, ShellCompDirectiveNoSpace");
  EXPECT_EQ(cli::directiveName(63),
            "ShellCompDirectiveError, ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp, "
            "ShellCompDirectiveFilterFileExt, ShellCompDirectiveFilterDirs, "
            "ShellCompDirectiveKeepOrder");
  for (unsigned bits = 1; bits < 64; ++bits) {
    const std::string name = cli::directiveName(bits);
    std::size_t names = 1;
    for (char c : name) names += c == ',' ? 1 : 0;
    EXPECT_EQ(names, static_cast<std::size_t>(__builtin_popcount(bits))) << bits;
  }
}

TEST(Completion, HugeTypedWordLists) {
  std::vector<std::string> args{"__complete"};
  for (int i = 0; i < 100000; ++i) args.emplace_back(i % 3 == 0 ? "--vault=x" : "word");
  args.emplace_back("--");
  RootRun run;
  const Outcome outcome = run.run(args);
  EXPECT_EQ(outcome.out, kDb + kHelpLong + ":4\n");
}

// A tree of the tests' own: `app` with a text option that has a shorthand,
// a boolean, and children with aliases, one of them hidden.
struct Tree {
  Tree() {
    app.useString = "app";
    app.ownOptions.addText({.target = &output, .longName = "output", .shorthand = "o"});
    app.ownOptions.addBool({.target = &verbose, .longName = "verbose", .shorthand = "v"});
    app.persistentOptions.addText({.target = &config, .longName = "config"});
    serve.useString = "serve";
    serve.shortDescription = "Serve files";
    serve.aliases = {"s", "run"};
    list.useString = "list";
    list.shortDescription = "List things\nin detail";
    list.aliases = {"ls"};
    secret.useString = "secret";
    secret.aliases = {"hidden"};
    secret.hidden = true;
    for (cli::CommandNode* child : {&serve, &list, &secret}) {
      child->action = [](cli::CommandNode&, cli::Arguments, cli::Io&) -> cli::Status { return {}; };
      app.addChild(*child);
    }
  }

  // The answer to `app __complete <words>`: standard output, then the summary.
  std::string complete(std::vector<std::string> words) {
    words.insert(words.begin(), "__complete");
    const testing::Outcome outcome = testing::answerInMemory(app, words, memory);
    EXPECT_EQ(outcome.status, 0);
    return outcome.out + outcome.err;
  }

  testing::MemoryIo memory;
  cli::CommandNode app, serve, list, secret;
  std::string output, config;
  bool verbose = false;
};

const std::string kCommands = "serve\tServe files\nlist\tList things\n:4\n" + kNoFile;

TEST(Completion, Subcommands) {
  const struct {
    std::vector<std::string> words;
    std::string answer;
  } cases[] = {
      {{""}, kCommands},
      {{"s"}, "serve\tServe files\n:4\n" + kNoFile},  // the name, not the alias as well
      {{"ru"}, "run\tServe files\n:4\n" + kNoFile},   // an alias when the name does not begin so
      {{"l"}, "list\tList things\n:4\n" + kNoFile},
      {{"sec"}, ":0\n" + kDefault},  // hidden, also by its alias
      {{"hid"}, ":0\n" + kDefault},
      {{"x"}, ":0\n" + kDefault},
      {{"--config", "x", ""}, kCommands},
      {{"-v", ""}, kCommands},
      // A typed word that names no subcommand is a positional word: no
      // subcommand can follow it.
      {{"nosuch", ""}, ":0\n" + kDefault},
      {{"--", ""}, ":0\n" + kDefault},
      {{"serve", ""}, ":0\n" + kDefault},
      {{"run", "-"}, "--config\n--help\thelp for serve\n-h\thelp for serve\n:4\n" + kNoFile},
  };
  for (const auto& c : cases) {
    Tree tree;
    EXPECT_EQ(tree.complete(c.words), c.answer) << ::testing::PrintToString(c.words);
  }
}

TEST(Completion, ShorthandWaitingForItsValue) {
  // The value of an option is completed with directive 0; a subcommand
  // with directive 4.
  const std::string value = ":0\n" + kDefault;
  const struct {
    std::vector<std::string> words;
    std::string answer;
  } cases[] = {
      {{"-o", ""}, value},          {{"-o", "x"}, value},     {{"--output", ""}, value},
      {{"-vo", ""}, value},         {{"-o="}, value},         {{"-vo=x"}, value},
      {{"-ov", ""}, kCommands},  // "v" is the value of o
      {{"-oo", ""}, kCommands},     {{"-ox", ""}, kCommands}, {{"-v", ""}, kCommands},
      {{"-o", "x", ""}, kCommands},
  };
  for (const auto& c : cases) {
    Tree tree;
    EXPECT_EQ(tree.complete(c.words), c.answer) << ::testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace mnem
