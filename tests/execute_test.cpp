#include "cli/execute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/help.h"
#include "cmd/root.h"
#include "memory_io.h"
#include "root_run.h"
#include "root_texts.h"

namespace mnem {
namespace {

using testing::errorReport;
using testing::kRootHelp;
using testing::kRootUsage;
using testing::MemoryIo;
using testing::Outcome;
using testing::RootRun;
using testing::withDefaults;

TEST(Root, CommandLinesThatParseGiveTheHelpText) {
  const std::vector<std::string> lines[] = {
      {},
      {"-h"},
      {"--help"},
      {"help"},
      {"completion"},
      {"a", "b", "c"},
      {"--vault", "/x", "foo"},
      {"--db=", "--vault", "-h"},
      {"--help=false", "x"},
      {"--", "--nosuch"},
      {"-hh", "-test.v"},
      {"x", "__complete"},
  };
  for (const auto& args : lines) {
    RootRun run;
    const Outcome outcome = run.run(args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, kRootHelp);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(Root, ParseErrorsGiveTheErrorReport) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--nosuch"}, "unknown flag: --nosuch"},
      {{"-h", "--nosuch"}, "unknown flag: --nosuch"},
      {{"--nosuch", "-h"}, "unknown flag: --nosuch"},
      {{"--version"}, "unknown flag: --version"},
      {{"-v"}, "unknown shorthand flag: 'v' in -v"},
      {{"-d"}, "unknown shorthand flag: 'd' in -d"},
      {{"x", "--vault"}, "flag needs an argument: --vault"},
      {{"--help=yes"},
       R"(invalid argument "yes" for "-h, --help" flag: parseBool: parsing "yes": invalid syntax)"},
      {{"---"}, "bad flag syntax: ---"},
      {{"--vault", "/given", "--nosuch"}, "unknown flag: --nosuch"},
  };
  for (const auto& c : cases) {
    RootRun run;
    const Outcome outcome = run.run(c.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, errorReport(c.message)) << ::testing::PrintToString(c.args);
  }
}

TEST(Root, DefaultsComeFromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> env;
    std::string vault;
    std::string db;
  } cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u/orvel/note/001/笔记001", "/home/u/.cache/mnem-cli/mnem.db"},
      {{{"HOME", "/home/u/"}},
       "/home/u//orvel/note/001/笔记001",
       "/home/u//.cache/mnem-cli/mnem.db"},
      {{}, "/orvel/note/001/笔记001", "/.cache/mnem-cli/mnem.db"},
      {{{"HOME", ""}, {"MNEM_VAULT", ""}}, "/orvel/note/001/笔记001", "/.cache/mnem-cli/mnem.db"},
      {{{"HOME", "/h"}, {"MNEM_VAULT", "~/notes"}}, "~/notes", "/h/.cache/mnem-cli/mnem.db"},
      {{{"HOME", "rel"}, {"MNEM_VAULT", " v "}}, " v ", "rel/.cache/mnem-cli/mnem.db"},
  };
  for (const auto& c : cases) {
    RootRun run(c.env);
    EXPECT_EQ(run.options.vault, c.vault);
    EXPECT_EQ(run.options.db, c.db);
    EXPECT_EQ(run.root.persistentOptions.find("vault")->defaultText, c.vault);
    EXPECT_EQ(run.root.persistentOptions.find("db")->defaultText, c.db);
  }
}

TEST(Root, OptionTablesShowTheStartUpDefaultsEscaped) {
  RootRun run({{"HOME", "/home/u"}, {"MNEM_VAULT", "a\"b\\c\td\ne\u00a0f\xff"}});
  const Outcome outcome = run.run({"--vault", "/given", "--nosuch"});
  EXPECT_EQ(run.options.vault, "/given");
  EXPECT_EQ(outcome.err, errorReport("unknown flag: --nosuch",
                                     withDefaults(kRootUsage, R"("a\"b\\c\td\ne\u00a0f\xff")")));
}

TEST(Root, LastOccurrenceWins) {
  RootRun run;
  EXPECT_EQ(run.run({"--vault", "a", "--vault=b", "--db", "", "--db=c"}).status, 0);
  EXPECT_EQ(run.options.vault, "b");
  EXPECT_EQ(run.options.db, "c");
}

TEST(Root, FailedHelpWriteIsDescribedAndIsNoFailure) {
  RootRun run;
  run.memory.out.failFrom = 0;
  const Outcome outcome = run.run({});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "write /dev/stdout: no space left on device\n");
}

TEST(Root, FailedErrorReportWritesAreIgnored) {
  RootRun run;
  run.memory.err.failFrom = 0;
  EXPECT_EQ(run.run({"--nosuch"}).status, 1);
}

// A tree of the tests' own: subcommand selection by name or alias, actions,
// argument checks, and arguments passed through unparsed.
struct Tree {
  Tree() {
    root.useString = "app";
    root.persistentOptions.addText(
        {.target = &config, .longName = "config", .shorthand = "c", .usage = "config file"});
    get.useString = "get key";
    get.aliases = {"g"};
    get.argumentCheck = cli::minimumArgs(1);
    get.action = [this](cli::CommandNode& command, cli::Arguments args, cli::Io&) -> cli::Status {
      called = std::string(command.calledAs.word) + ":";
      for (std::string_view arg : args) called += " " + std::string(arg);
      return {};
    };
    raw.useString = "raw";
    raw.optionParsingOff = true;
    raw.action = get.action;
    root.addChild(get);
    root.addChild(raw);
  }

  Outcome run(const std::vector<std::string>& args) {
    return testing::answerInMemory(root, args, memory);
  }

  MemoryIo memory;
  cli::CommandNode root, get, raw;
  std::string config;
  std::string called;
};

TEST(RunCommandLine, SelectsChildrenByNameOrAlias) {
  const struct {
    std::vector<std::string> args;
    std::string called;
  } cases[] = {
      {{"get", "k"}, "get: k"},
      {{"g", "k", "l"}, "g: k l"},
      {{"--config", "get", "g", "k"}, "g: k"},  // an option's value names no command
      {{"-c=x", "get", "k"}, "get: k"},
      {{"get", "--config", "x", "k"}, "get: k"},
      {{"raw", "--config", "-h", "--"}, "raw: --config -h --"},
  };
  for (const auto& c : cases) {
    Tree tree;
    const Outcome outcome = tree.run(c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(tree.called, c.called) << ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
}

TEST(RunCommandLine, ArgumentCheckAndHelpOfAChild) {
  Tree tree;
  const std::string usage =
      "Usage:\n  app get key [flags]\n\nAliases:\n  get, g\n\nFlags:\n"
      "  -h, --help   help for get\n\nGlobal Flags:\n  -c, --config string   config file\n";
  Outcome outcome = tree.run({"g", "--config", "x"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Error: requires at least 1 arg(s), only received 0\n" + usage + "\n");
  EXPECT_EQ(tree.called, "");

  Tree helped;
  outcome = helped.run({"get", "-h"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, usage);  // no description: the usage text alone
  EXPECT_EQ(outcome.err, "");
}

TEST(RunCommandLine, UnknownWordsStayWithTheParent) {
  Tree tree;
  const Outcome outcome = tree.run({"other", "get"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out.starts_with("Usage:\n  app [command]\n\nAvailable Commands:\n"));
  EXPECT_EQ(tree.called, "");
}

// `app` with a persistent option and children of the tests' own: `man`,
// which declares an option named help itself, and `show`, which has no
// option of its own.
struct OwnHelpTree {
  explicit OwnHelpTree(bool helpIsText) {
    app.useString = "app";
    app.persistentOptions.addText(
        {.target = &config, .longName = "config", .shorthand = "c", .usage = "config file"});
    man.useString = "man";
    if (helpIsText) {
      man.ownOptions.addText(
          {.target = &topic, .longName = "help", .usage = "the `topic` to show"});
    } else {
      man.ownOptions.addBool(
          {.target = &manual, .longName = "help", .shorthand = "H", .usage = "show the manual"});
    }
    show.useString = "show";
    for (cli::CommandNode* child : {&man, &show}) {
      child->action = [this](cli::CommandNode& command, cli::Arguments, cli::Io&) -> cli::Status {
        called = std::string(command.name()) + " " + topic;
        return {};
      };
      app.addChild(*child);
    }
  }

  Outcome run(const std::vector<std::string>& args) {
    return testing::answerInMemory(app, args, memory);
  }

  MemoryIo memory;
  cli::CommandNode app, man, show;
  std::string config, topic;
  bool manual = false;
  std::string called;
};

TEST(OwnHelpOption, KeptAndListedOnce) {
  const std::string boolUsage = R"(Usage:
  app man [flags]

Flags:
  -H, --help   show the manual

Global Flags:
  -c, --config string   config file
)";
  const std::string textUsage = R"(Usage:
  app man [flags]

Flags:
      --help topic   the topic to show

Global Flags:
  -c, --config string   config file
)";
  const struct {
    bool helpIsText;
    std::vector<std::string> args;
    Outcome want;
    std::string called;
  } cases[] = {
      {false, {"man", "--help"}, {0, boolUsage, "", ""}, ""},
      {false, {"man", "-H"}, {0, boolUsage, "", ""}, ""},
      {false, {"man"}, {0, "", "", ""}, "man "},
      {false,
       {"man", "-h"},
       {1, "", "Error: unknown shorthand flag: 'h' in -h\n" + boolUsage + "\n", ""},
       ""},
      {true, {"man", "--help", "intro"}, {0, "", "", ""}, "man intro"},
      {true,
       {"man", "-h"},
       {1, "", "Error: unknown shorthand flag: 'h' in -h\n" + textUsage + "\n", ""},
       ""},
      {true,
       {"man", "--help"},
       {1, "", "Error: flag needs an argument: --help\n" + textUsage + "\n", ""},
       ""},
  };
  for (const auto& c : cases) {
    OwnHelpTree tree(c.helpIsText);
    const Outcome outcome = tree.run(c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, c.want.status) << line;
    EXPECT_EQ(outcome.out, c.want.out) << line;
    EXPECT_EQ(outcome.err, c.want.err) << line;
    EXPECT_EQ(tree.called, c.called) << line;
    EXPECT_EQ(tree.man.ownOptions.options().size(), 2u) << line;  // help and config
  }
  OwnHelpTree tree(false);
  EXPECT_EQ(tree.run({"__complete", "man", "-"}).out,
            "--config\tconfig file\n-c\tconfig file\n--help\tshow the manual\n-H\tshow the "
            "manual\n:4\n");
}

TEST(InheritedOptionsOnly, SynopsisFlagsAndGlobalFlags) {
  const std::string usage = R"(Usage:
  app show [flags]

Flags:
  -h, --help   help for show

Global Flags:
  -c, --config string   config file
)";
  OwnHelpTree tree(false);
  Outcome outcome = tree.run({"show", "-h"});
  EXPECT_EQ(outcome.out, usage);
  EXPECT_EQ(outcome.status, 0);

  OwnHelpTree failing(false);
  outcome = failing.run({"show", "--nosuch", "-c", "x"});
  EXPECT_EQ(outcome.err, "Error: unknown flag: --nosuch\n" + usage + "\n");

  // Before the help option is added: no section of its own options at all.
  OwnHelpTree fresh(false);
  EXPECT_EQ(cli::renderUsage(fresh.show), R"(Usage:
  app show [flags]

Global Flags:
  -c, --config string   config file
)");
  // Hidden inherited options leave the synopsis without its marker.
  fresh.app.persistentOptions.find("config")->hidden = true;
  EXPECT_EQ(cli::renderUsage(fresh.show), "Usage:\n  app show\n");
}

}  // namespace
}  // namespace mnem
