/*
 * Runs command lines inside the test process, with memory in place of the standard streams and the
 * environment, and compares the exit status, both outputs and what the command's action received.
 * The first tests use the root command through RootRun and read the parsed values from
 * cmd::globalOptions. The later ones declare small command trees as constants, compile them with
 * CompiledTree and run them through runOn, whose actions leave a trace in `called`. Option targets
 * and `called` are globals shared by the tests, so a result has to be read before the next run
 * overwrites it. The last test alone answers on the program's full tree.
 */
#include "cli/execute.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compile.h"
#include "cmd/root.h"
#include "memory_io.h"
#include "notes_tree.h"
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
  // In `--db= --vault -h` the -h is the value of --vault, not a request for help. `-hh` is one
  // word with two shorthands, and `-test.v` passes rather than being reported as an unknown
  // shorthand. `x __complete` shows that a completion request counts only as the first word.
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
    // A new RootRun for each line keeps the captured output of one line out of the next.
    RootRun run;
    const Outcome outcome = run.run(args);
    EXPECT_EQ(outcome.status, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, kRootHelp);
    EXPECT_EQ(outcome.err, "");
  }
}

// A failed parse writes only to standard error and exits with 1, even when -h was given before or
// after the faulty word.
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
  // The expected paths are plain values here, not the quoted forms of the usage text. HOME is only
  // a prefix: "/home/u/" leaves a double slash and "rel" a relative path. MNEM_VAULT replaces the
  // whole vault path unless it is empty, and keeps its spaces and its ~.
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
    EXPECT_EQ(run.run({}).status, 0);
    EXPECT_EQ(cmd::globalOptions.vault, c.vault);
    EXPECT_EQ(cmd::globalOptions.db, c.db);
    // The defaults are checked a second way: a run started directly on the bare root with the same
    // environment must hold them as the default text of its options, which is what the usage text
    // prints.
    cli::Run started;
    testing::startRun(testing::bareRootTree(), {}, started, run.memory.io.env);
    EXPECT_EQ(started.option("vault")->defaultText, c.vault);
    EXPECT_EQ(started.option("db")->defaultText, c.db);
  }
}

TEST(Root, OptionTablesShowTheStartUpDefaultsEscaped) {
  RootRun run({{"HOME", "/home/u"}, {"MNEM_VAULT", "a\"b\\c\td\ne\u00a0f\xff"}});
  const Outcome outcome = run.run({"--vault", "/given", "--nosuch"});
  // The option has taken the given value, yet the report below still shows the default from the
  // environment. The usage text must therefore draw on the start-up default and not on the
  // target's current value.
  EXPECT_EQ(cmd::globalOptions.vault, "/given");
  EXPECT_EQ(outcome.err, errorReport("unknown flag: --nosuch",
                                     withDefaults(kRootUsage, R"("a\"b\\c\td\ne\u00a0f\xff")")));
}

TEST(Root, LastOccurrenceWins) {
  RootRun run;
  // Both spellings of an option, with the value as the next word or after =, overwrite the same
  // target. The empty value given to --db first is replaced like any other.
  EXPECT_EQ(run.run({"--vault", "a", "--vault=b", "--db", "", "--db=c"}).status, 0);
  EXPECT_EQ(cmd::globalOptions.vault, "b");
  EXPECT_EQ(cmd::globalOptions.db, "c");
}

TEST(Root, EachRunStartsFromTheDefaults) {
  RootRun given;
  // The parse stores values as it goes, so the vault is already "x" when --nosuch ends it. This
  // leaves a changed global behind for the next run to reset.
  EXPECT_EQ(given.run({"--vault", "x", "--nosuch"}).err, errorReport("unknown flag: --nosuch"));
  EXPECT_EQ(cmd::globalOptions.vault, "x");
  RootRun next;
  EXPECT_EQ(next.run({"--nosuch"}).err, errorReport("unknown flag: --nosuch"));
  EXPECT_EQ(cmd::globalOptions.vault, "/home/u/orvel/note/001/笔记001");
  // A different HOME must show up in both defaults, which proves that they are worked out for each
  // run and not kept from the first one.
  RootRun otherHome(std::map<std::string, std::string>{{"HOME", "/h"}});
  EXPECT_EQ(otherHome.run({"--nosuch"}).err,
            errorReport("unknown flag: --nosuch",
                        withDefaults(kRootUsage, R"("/h/orvel/note/001/笔记001")",
                                     R"("/h/.cache/mnem-cli/mnem.db")")));
}

TEST(Root, FailedHelpWriteIsDescribedAndIsNoFailure) {
  RootRun run;
  // Makes standard output fail from its very first write, so nothing of the help text is captured.
  run.memory.out.failFrom = 0;
  const Outcome outcome = run.run({});
  // The lost help text costs only a message on standard error; the command itself still counts as
  // successful.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "write /dev/stdout: no space left on device\n");
}

TEST(Root, FailedErrorReportWritesAreIgnored) {
  RootRun run;
  // With standard error failing there is nowhere left to describe the problem, so the status of
  // the parse error is all that can be checked.
  run.memory.err.failFrom = 0;
  EXPECT_EQ(run.run({"--nosuch"}).status, 1);
}

TEST(RunCommandLine, EachRunStartsFromTheDefaults) {
  MemoryIo first;
  // This covers what the root tests cannot: options that collect several values. `-t a -t b` gives
  // two tags, and if the lists were not cleared between runs they would turn up in the second
  // answer.
  const Outcome given = testing::answerInMemory(
      testing::notesTree(),
      {"--limit", "5", "-t", "a", "-t", "b", "--label", "x", "--title", "T", "--format", "json"},
      first);
  EXPECT_EQ(given.out, R"(limit=5 offset=0 format=json tag=["a" "b"] label=["x"] title="T" args=[])"
                       "\n");
  // No words at all, so the output must be the defaults alone although the first run set nearly
  // every option.
  MemoryIo second;
  EXPECT_EQ(testing::answerInMemory(testing::notesTree(), {}, second).out, testing::kNotesDefaults);
}

// Trees of the tests' own: subcommand selection by name or alias, actions,
// argument checks, and arguments passed through unparsed.
std::string config;
// The trace of the last action run by runOn. It stays empty when no action ran, which is how the
// tests show that an error or a help request stopped the line before the action.
std::string called;

// Clears `called` first, so that a trace left by an earlier line cannot pass for this one's. The
// memory streams live only for this call, and the Outcome is returned by value.
Outcome runOn(const cli::Tree& tree, const std::vector<std::string>& args) {
  called.clear();
  MemoryIo memory;
  return testing::answerInMemory(tree, args, memory);
}

// Records the word the command was called by, then its positional words: `g k l` gives "g: k l",
// and a call without words gives "none:" with nothing after the colon. Using calledAs instead of
// the name lets a test tell an alias from the name.
cli::Status recordCall(const cli::Run& run, cli::Arguments args, cli::Io&) {
  called = std::string(run.calledAs) + ":";
  for (std::string_view arg : args) called += " " + std::string(arg);
  return {};
}

constexpr cli::TextOption kConfig{
    .target = &config, .longName = "config", .shorthand = "c", .usage = "config file"};
// The first word of `use` is the name that selects the command; the rest appears only in the
// synopsis, as in "app get key [flags]".
constexpr cli::Command kGet{.use = "get key",
                            .shortDescription = "Get a key",
                            .aliases = "g",
                            .action = recordCall,
                            .args = cli::minimumArgs(1)};
// With parsing off, the words after the name reach the action untouched, including -h and --, so
// neither help nor an option of the parent applies there.
constexpr cli::Command kRaw{
    .use = "raw", .shortDescription = "Raw words", .action = recordCall, .optionParsingOff = true};
// It has no action of its own and only groups its children. The unknown-command tests depend on
// that, since a command with an action would take the word as an argument.
constexpr cli::Command kGetApp{.use = "app",
                               .shortDescription = "App",
                               .persistentOptions = cli::options<kConfig>,
                               .children = cli::commands<kGet, kRaw>};

const cli::Tree& getTree() {
  return cli::CompiledTree<kGetApp>::tree();
}

TEST(RunCommandLine, SelectsChildrenByNameOrAlias) {
  // The option may stand before or after the command's name, and either way its value is left out
  // of the positional words. For `raw` even --config is handed on, because it follows the name.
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
    const Outcome outcome = runOn(getTree(), c.args);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(called, c.called) << ::testing::PrintToString(c.args);
    // The recording action writes nothing, so any output here would come from the library itself.
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
}

// Two words of one hash (FNV-1a 0x594f30f6), of two children: the lookup
// finds each by its hash and the child's own name or alias.
constexpr cli::Command kHashA{.use = "w673879", .shortDescription = "A"};
// The clash is between this command's alias and the other's name, so the lookup must compare names
// as well as aliases after the hashes match.
constexpr cli::Command kHashB{.use = "two", .shortDescription = "B", .aliases = "w1180600"};
constexpr cli::Command kHashRoot{
    .use = "app", .shortDescription = "App", .children = cli::commands<kHashA, kHashB>};
// Guards the premise of the next test: if hashWord changes, the build stops here instead of
// leaving a test in which the two words no longer clash.
static_assert(cli::hashWord("w673879") == cli::hashWord("w1180600"));

TEST(CommandRef, FindsChildrenWhoseWordsShareAHash) {
  // Index 0 in the compiled tree is the root command.
  const cli::CommandRef root(cli::CompiledTree<kHashRoot>::tree(), 0);
  // An alias leads to the child's own name, so "w1180600" is found as "two". A word one digit
  // short of a name finds nothing, and neither does the empty word.
  const struct {
    std::string_view word;
    std::string_view found;  // empty: none
  } cases[] = {
      {"w673879", "w673879"}, {"w1180600", "two"}, {"two", "two"}, {"w67387", ""}, {"", ""}};
  for (const auto& c : cases) {
    const std::optional<cli::CommandRef> child = root.findChild(c.word);
    EXPECT_EQ(child ? child->name() : std::string_view(), c.found) << c.word;
  }
}

TEST(RunCommandLine, ArgumentCheckAndHelpOfAChild) {
  // The same usage text serves the error and the help. It names the command "get" even when the
  // line said "g", and lists the parent's persistent option apart under Global Flags.
  const std::string usage =
      "Usage:\n  app get key [flags]\n\nAliases:\n  get, g\n\nFlags:\n"
      "  -h, --help   help for get\n\nGlobal Flags:\n  -c, --config string   config file\n";
  // The "x" is the value of --config and not a positional word, so the count received is 0 and the
  // check for at least one fails before the action runs.
  Outcome outcome = runOn(getTree(), {"g", "--config", "x"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "Error: requires at least 1 arg(s), only received 0\n" + usage + "\n");
  EXPECT_EQ(called, "");

  outcome = runOn(getTree(), {"get", "-h"});
  EXPECT_EQ(outcome.status, 0);
  // Help puts the description before the usage text and goes to standard output. The error report
  // above has an extra newline after the usage text, and help has none.
  EXPECT_EQ(outcome.out, "Get a key\n\n" + usage);
  EXPECT_EQ(outcome.err, "");
}

// A first word that names no child of a command that only groups others is
// an error, with the children it may have meant; a command with an action
// takes it as a positional word.
TEST(RunCommandLine, UnknownCommands) {
  const std::string usage =
      "Usage:\n  app [command]\n\nAvailable Commands:\n  get   Get a key\n"
      "  raw   Raw words\n\nFlags:\n  -c, --config string   config file\n"
      "  -h, --help            help for app\n";
  // A suggestion is given for `gte`, which has the letters of get in another order, and for `ra`
  // and `r`, which begin raw; `other` gets none. The message with a suggestion ends in its own
  // newline, which leaves a blank line before the usage text. Asking `help` for an unknown name
  // gives the same report.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"other", "get"}, R"(unknown command "other" for "app")"},
      {{"gte"}, "unknown command \"gte\" for \"app\"\n\nDid you mean this?\n\tget\n"},
      {{"ra"}, "unknown command \"ra\" for \"app\"\n\nDid you mean this?\n\traw\n"},
      {{"-c", "x", "r"}, "unknown command \"r\" for \"app\"\n\nDid you mean this?\n\traw\n"},
      {{"help", "gte"}, "unknown command \"gte\" for \"app\"\n\nDid you mean this?\n\tget\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runOn(getTree(), c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, 1) << line;
    EXPECT_EQ(outcome.err, "Error: " + c.message + "\n" + usage + "\n") << line;
    EXPECT_EQ(called, "") << line;
  }
  // A long word is compared no more than a short one.
  EXPECT_EQ(runOn(getTree(), {std::string(100000, 'g')}).status, 1);
}

// `help` names the command whose help it shows.
TEST(RunCommandLine, HelpTopics) {
  // The two spellings are compared with each other, so the help text itself is not repeated here.
  EXPECT_EQ(runOn(getTree(), {"help", "get"}).out, runOn(getTree(), {"get", "--help"}).out);
  EXPECT_EQ(runOn(getTree(), {"help"}).out, runOn(getTree(), {"--help"}).out);
  // Options before `help` are still parsed, and a topic may be an alias: `g` shows the help of
  // get.
  EXPECT_EQ(runOn(getTree(), {"-c", "x", "help", "g"}).out, runOn(getTree(), {"g", "-h"}).out);
}

// One child for each rule of the number of positional words.
// A command line and what its action was called with (`called`), or the
// first line of its error.
struct CallCase {
  std::vector<std::string> args;
  // For an error this is the text without its "Error: " prefix.
  std::string result;
};

// The exit status decides which meaning of `result` applies, so a row need not state it. A line
// that succeeds when an error was expected still fails the test: "least: a" is not equal to
// "requires at least 2 arg(s), only received 1".
void expectCall(const cli::Tree& tree, const CallCase& c) {
  const Outcome outcome = runOn(tree, c.args);
  const std::string line = ::testing::PrintToString(c.args);
  if (outcome.status == 0) {
    EXPECT_EQ(called, c.result) << line;
  } else {
    EXPECT_EQ(called, "") << line;
    // Only the first line is compared, since the usage text follows it. Without a newline, find
    // returns npos and the whole text is compared.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "Error: " + c.result) << line;
  }
}

// A lower bound only: three words pass as well as two.
constexpr cli::Command kLeast{
    .use = "least", .shortDescription = "x", .action = recordCall, .args = cli::minimumArgs(2)};
constexpr cli::Command kExact{
    .use = "exact", .shortDescription = "x", .action = recordCall, .args = cli::exactArgs(1)};
// Both ends are included, so one word and two words pass, while none and three are errors.
constexpr cli::Command kBetween{
    .use = "between", .shortDescription = "x", .action = recordCall, .args = cli::rangeArgs(1, 2)};
constexpr cli::Command kNone{
    .use = "none", .shortDescription = "x", .action = recordCall, .args = cli::noArgs()};
constexpr cli::Command kCountingApp{.use = "app",
                                    .shortDescription = "App",
                                    .children = cli::commands<kLeast, kExact, kBetween, kNone>};

TEST(RunCommandLine, ArgumentCountRules) {
  // The `--` ends the options without being counted, and what follows is positional: `exact a --
  // -b` has received 2 words. A command that takes no words reports the first one as an unknown
  // command under its full path, "app none", and quotes a tab as \t.
  const CallCase cases[] = {
      {{"least", "a", "b"}, "least: a b"},
      {{"least", "a", "b", "c"}, "least: a b c"},
      {{"least", "a"}, "requires at least 2 arg(s), only received 1"},
      {{"least"}, "requires at least 2 arg(s), only received 0"},
      {{"exact", "a"}, "exact: a"},
      {{"exact"}, "accepts 1 arg(s), received 0"},
      {{"exact", "a", "--", "-b"}, "accepts 1 arg(s), received 2"},
      {{"between", "a"}, "between: a"},
      {{"between", "a", "b"}, "between: a b"},
      {{"between"}, "accepts between 1 and 2 arg(s), received 0"},
      {{"between", "a", "b", "c"}, "accepts between 1 and 2 arg(s), received 3"},
      {{"none"}, "none:"},
      {{"none", "x", "y"}, R"(unknown command "x" for "app none")"},
      {{"none", "--", "\t"}, R"(unknown command "\t" for "app none")"},
  };
  for (const CallCase& c : cases) expectCall(cli::CompiledTree<kCountingApp>::tree(), c);
}

// A command whose options are grouped under each rule, two groups at once
// for one rule.
constexpr cli::BoolOption kFlagA{.longName = "a", .usage = "x"};
constexpr cli::BoolOption kFlagB{.longName = "b", .usage = "x"};
constexpr cli::BoolOption kFlagC{.longName = "c", .usage = "x"};
constexpr cli::BoolOption kFlagD{.longName = "d", .usage = "x"};
constexpr cli::BoolOption kFlagE{.longName = "e", .usage = "x"};
constexpr cli::BoolOption kFlagF{.longName = "f", .usage = "x"};
// Spaces separate the options of a group and commas separate groups, so "a b, a f" forbids a with
// b and a with f but allows b with f. The option c is in two different rules, which makes `--c --d
// --f` the shortest line with c that is accepted.
constexpr cli::Command kGrouped{
    .use = "grouped",
    .shortDescription = "x",
    .options = cli::options<kFlagA, kFlagB, kFlagC, kFlagD, kFlagE, kFlagF>,
    .action = recordCall,
    .exclusive = "a b, a f",
    .together = "c d f",
    .oneRequired = "c e"};
constexpr cli::Command kGroupsApp{
    .use = "app", .shortDescription = "App", .children = cli::commands<kGrouped>};

TEST(RunCommandLine, OptionGroupRules) {
  // Each failing row breaks one rule only, so its message does not depend on the order of the
  // checks. For instance `--e --a --b` includes --e to satisfy the required group. The group c d f
  // asks for nothing while none of it is given, so --e alone passes; with --c and --f given, only
  // --d is reported missing.
  const CallCase cases[] = {
      {{"grouped", "--e"}, "grouped:"},
      {{"grouped", "--c", "--d", "--f"}, "grouped:"},
      {{"grouped", "--e", "--a", "--b"}, R"(flags "--a" and "--b" cannot be given together)"},
      {{"grouped", "--c", "--d", "--f", "--a"},
       R"(flags "--a" and "--f" cannot be given together)"},
      {{"grouped", "--c"},
       R"(flags "--c", "--d" and "--f" go together: "--d" and "--f" are missing)"},
      {{"grouped", "--c", "--f"}, R"(flags "--c", "--d" and "--f" go together: "--d" is missing)"},
      {{"grouped"}, R"(one of the flags "--c" and "--e" is required)"},
      {{"grouped", "--a"}, R"(one of the flags "--c" and "--e" is required)"},
  };
  for (const CallCase& c : cases) expectCall(cli::CompiledTree<kGroupsApp>::tree(), c);
}

// `app` with a persistent option and children of the tests' own: `man`,
// which declares an option named help itself (a boolean with a shorthand
// of its own, or a text), and `show`, which has no option of its own.
std::string topic;
// Target of the boolean help options below. The tests look at the output and never at this value.
bool manual = false;

// Records the command's name and the topic, with a space between them even if the topic is empty,
// so a plain `man` gives "man " and not "man".
cli::Status recordTopic(const cli::Run& run, cli::Arguments, cli::Io&) {
  called = std::string(run.command().name()) + " " + topic;
  return {};
}

// Takes H as its shorthand, which leaves -h undeclared on this command.
constexpr cli::BoolOption kManual{
    .target = &manual, .longName = "help", .shorthand = "H", .usage = "show the manual"};
// The word in backquotes becomes the placeholder for the value: the usage text shows "--help
// topic" and then the description without the quotes.
constexpr cli::TextOption kTopic{
    .target = &topic, .longName = "help", .usage = "the `topic` to show"};
constexpr cli::Command kShow{.use = "show", .shortDescription = "Show", .action = recordTopic};
// The option is a reference parameter, so one definition yields a `man` for either type of help
// option.
template <const auto& Help>
constexpr cli::Command kMan{
    .use = "man", .shortDescription = "Man", .options = cli::options<Help>, .action = recordTopic};
template <const auto& Help>
constexpr cli::Command kOwnHelpApp{.use = "app",
                                   .shortDescription = "App",
                                   .persistentOptions = cli::options<kConfig>,
                                   .children = cli::commands<kMan<Help>, kShow>};

// Each tree is compiled from its own constant, so a runtime flag can only choose between two that
// already exist.
const cli::Tree& ownHelpTree(bool helpIsText) {
  return helpIsText ? cli::CompiledTree<kOwnHelpApp<kTopic>>::tree()
                    : cli::CompiledTree<kOwnHelpApp<kManual>>::tree();
}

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
  // A boolean option named help still asks for the help text, by --help or by -H. A text option of
  // that name is an ordinary option: `--help intro` runs the action, and --help alone lacks its
  // argument. In both trees -h is unknown, because no help option is added beside the declared
  // one. The row with `man` alone reads `topic` without setting it, so it must stay ahead of the
  // row that stores "intro".
  const struct {
    bool helpIsText;
    std::vector<std::string> args;
    Outcome want;
    std::string called;
  } cases[] = {
      {false, {"man", "--help"}, {0, "Man\n\n" + boolUsage, "", ""}, ""},
      {false, {"man", "-H"}, {0, "Man\n\n" + boolUsage, "", ""}, ""},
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
    const Outcome outcome = runOn(ownHelpTree(c.helpIsText), c.args);
    const std::string line = ::testing::PrintToString(c.args);
    // Only the status and the two outputs are compared; the fourth member of the Outcome is not.
    EXPECT_EQ(outcome.status, c.want.status) << line;
    EXPECT_EQ(outcome.out, c.want.out) << line;
    EXPECT_EQ(outcome.err, c.want.err) << line;
    EXPECT_EQ(called, c.called) << line;
  }
  for (const bool helpIsText : {false, true}) {
    const std::vector<const char*> words = {"man"};
    cli::Run run;
    MemoryIo memory;
    testing::startRun(ownHelpTree(helpIsText), words, run, memory.io.env);
    // A third entry would mean that the automatic help option had been added although the command
    // declares its own.
    EXPECT_EQ(run.options.options.size(), 2u) << helpIsText;  // help and config
  }
  // Completion offers the long name and the shorthand as separate candidates with the same
  // description. It lists -H and no -h, in agreement with the usage text.
  EXPECT_EQ(runOn(ownHelpTree(false), {"__complete", "man", "-"}).out,
            "--config\tconfig file\n-c\tconfig file\n--help\tshow the manual\n-H\tshow the "
            "manual\n:4\n");
}

TEST(InheritedOptionsOnly, SynopsisFlagsAndGlobalFlags) {
  // `show` declares no options, but the added help option and the inherited one are enough to put
  // [flags] in its synopsis.
  const std::string usage = R"(Usage:
  app show [flags]

Flags:
  -h, --help   help for show

Global Flags:
  -c, --config string   config file
)";
  Outcome outcome = runOn(ownHelpTree(false), {"show", "-h"});
  EXPECT_EQ(outcome.out, "Show\n\n" + usage);
  EXPECT_EQ(outcome.status, 0);

  // The parse fails at --nosuch, and the report carries the same usage text as the help does.
  outcome = runOn(ownHelpTree(false), {"show", "--nosuch", "-c", "x"});
  EXPECT_EQ(outcome.err, "Error: unknown flag: --nosuch\n" + usage + "\n");
}

// `show` whose every option is hidden: its own help option and the
// inherited one.
constexpr cli::TextOption kHiddenConfig{
    .target = &config, .longName = "config", .usage = "config file", .hidden = true};
// Named help like the automatic option, so it takes its place; being hidden, it leaves `show`
// without any option to list.
constexpr cli::BoolOption kHiddenHelp{
    .target = &manual, .longName = "help", .usage = "help", .hidden = true};
constexpr cli::Command kBareShow{.use = "show",
                                 .shortDescription = "Show",
                                 .options = cli::options<kHiddenHelp>,
                                 .action = recordTopic};
constexpr cli::Command kHiddenApp{.use = "app",
                                  .shortDescription = "App",
                                  .persistentOptions = cli::options<kHiddenConfig>,
                                  .children = cli::commands<kBareShow>};

TEST(InheritedOptionsOnly, HiddenOptionsLeaveTheSynopsisWithoutItsMarker) {
  // Hidden options still work, since --help is obeyed. Only the listing changes: both flag
  // sections and the [flags] marker are gone.
  const Outcome outcome = runOn(cli::CompiledTree<kHiddenApp>::tree(), {"show", "--help"});
  EXPECT_EQ(outcome.out, "Show\n\nUsage:\n  app show\n");
  EXPECT_EQ(outcome.status, 0);
}

namespace line {

// `seen` whose hooks and validator read what the line gave before them.
constexpr cli::TextOption dir{.longName = "dir", .usage = "the `folder`"};
// These options have no target; their values are read from the run by using the option itself as
// the key, as in run[least].
constexpr cli::IntOption least{.longName = "least", .usage = "the least `n`"};
// Compares with the value --least has at that moment, so on the command line --least has to come
// before --most for its value to count.
cli::Status atLeastLeast(const long long& value, const cli::Run& run) {
  if (value < run[least]) return cli::Error("below --least");
  return {};
}
constexpr cli::IntOption most{
    .longName = "most", .usage = "the most `n`", .validate = atLeastLeast};
// Left out of the options of `seen` on purpose, so that reading it below is a mistake the library
// has to notice.
constexpr cli::BoolOption elsewhere{.longName = "elsewhere", .usage = "another command's"};

// Offers the value of --dir as the only candidate, which makes visible what a hook sees of the
// line typed so far. The directive it returns appears as ":4" in the answer.
unsigned offerDir(const cli::CompletionQuery& query, std::vector<cli::Candidate>& out) {
  out.push_back({query.run[dir], "the folder"});
  return cli::kDirectiveNoFileComp;
}

// The type system accepts this read, because any declared option can be used as a key; the
// mismatch with the command shows only when the action runs.
cli::Status readElsewhere(const cli::Run& run, cli::Arguments, cli::Io& io) {
  return io.out.write(run[elsewhere] ? "yes\n" : "no\n");
}

constexpr cli::Command kSeen{.use = "seen",
                             .shortDescription = "Seen",
                             .options = cli::options<dir, least, most>,
                             .action = readElsewhere,
                             .completeArgs = offerDir};

}  // namespace line

TEST(Hooks, SeeWhatTheLineGaveBefore) {
  const cli::Tree& tree = cli::CompiledTree<line::kSeen>::tree();
  // Each call gets fresh streams and a known HOME, from which the expansion of ~/ in the
  // completion rows is worked out.
  const auto answer = [&](const std::vector<std::string>& args) {
    MemoryIo memory;
    memory.env = {{"HOME", "/home/u"}};
    return testing::answerInMemory(tree, args, memory);
  };
  // A value typed as ~/... reaches the hook as the shell will pass it.
  const std::string summary = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";
  // "~/notes" is expanded with HOME to "/home/u/notes". The absolute path and the bare "~" in the
  // next rows come through unchanged.
  EXPECT_EQ(answer({"__complete", "--dir", "~/notes", ""}).out, "/home/u/notes\tthe folder\n:4\n");
  EXPECT_EQ(answer({"__complete", "--dir=/x", ""}).out, "/x\tthe folder\n:4\n");
  EXPECT_EQ(answer({"__complete", "--dir", "~", ""}).out, "~\tthe folder\n:4\n");
  // A validator reads the options parsed before its own.
  // (the parse passes; the action then reads what it should not, below)
  EXPECT_TRUE(answer({"--least", "3", "--most", "5"}).err.starts_with("Error: command "));
  // Here 2 is less than the 3 already stored for --least, so the validator rejects it and its text
  // ends the usual message for an invalid argument. With 5 in the line above, the parse passed and
  // the error came from the action.
  const Outcome below = answer({"--least", "3", "--most", "2"});
  EXPECT_EQ(below.status, 1);
  EXPECT_TRUE(
      below.err.starts_with("Error: invalid argument \"2\" for \"--most\" flag: below --least\n"));
  // An action reading an option its command does not have is a fault
  // reported, not a silent default.
  const Outcome misread = answer({});
  // The faulty read turns into status 1 even though the command line itself was valid.
  EXPECT_EQ(misread.status, 1);
  EXPECT_TRUE(misread.err.starts_with(
      "Error: command \"seen\" read --elsewhere, an option it does not have\n"));
}

}  // namespace

// mnem's own tree, where its commands show; every other test answers on the
// root alone, so a new command changes the texts of this test only.
TEST(Program, AnswersWithItsCommands) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // One row for each kind of answer that lists the commands: the help text, the usage text inside
  // an error report, and the completion of the first word.
  const std::vector<Case> cases = {
      {{}, 0, testing::kProgramHelp, ""},
      {{"--help"}, 0, testing::kProgramHelp, ""},
      {{"--nosuch"}, 1, "", testing::errorReport("unknown flag: --nosuch", testing::kProgramUsage)},
      {{"__complete", ""}, 0, testing::kProgramFirstWords, testing::kProgramFirstWordsSummary},
  };
  for (const Case& c : cases) {
    // Labels a failure with the first word of its line. The check for an empty list is needed
    // because front() on an empty vector is undefined.
    SCOPED_TRACE(c.args.empty() ? std::string("(no words)") : c.args.front());
    // The second argument replaces the bare root used elsewhere with the program's full tree.
    RootRun run({{"HOME", "/home/u"}}, cmd::programTree());
    const testing::Outcome outcome = run.run(c.args);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace mnem
