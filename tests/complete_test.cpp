#include "cli/complete.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compile.h"
#include "cli/execute.h"
#include "cmd/root.h"
#include "memory_io.h"
#include "notes_tree.h"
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
      {{"__complete", ""}, testing::kFirstWordAnswer, testing::kFirstWordSummary},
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

// The error line quotes typed words: whatever they hold, it stays one line of
// visible characters, with each byte that is not shown as \xHH. The answer
// and the summary keep their bytes.
TEST(Completion, ErrorLineShowsTypedControlsEscaped) {
  const struct {
    std::string word, shown;
  } cases[] = {
      {"a\nb", R"(a\x0ab)"},
      {"a\r\tb", R"(a\x0d\x09b)"},
      {"\x1b]2;pwned\a", R"(\x1b]2;pwned\x07)"},
      {"\x7f\x01", R"(\x7f\x01)"},
      // C1 controls (U+0085, U+009D), bidirectional formatting (U+202E,
      // U+2066, U+061C, U+200F) and the line separator U+2028.
      {"a\u0085\u009d", R"(a\xc2\x85\xc2\x9d)"},
      // NOLINTNEXTLINE(misc-misleading-bidirectional): the override is under test
      {"\u202etxt.exe\u2066\u061c\u200f", R"(\xe2\x80\xaetxt.exe\xe2\x81\xa6\xd8\x9c\xe2\x80\x8f)"},
      {"a\u2028b", R"(a\xe2\x80\xa8b)"},
      // Bytes outside a valid sequence: stray, overlong, a surrogate, cut.
      {"\xff\xfe", R"(\xff\xfe)"},
      {"\xc0\xaf\xed\xa0\x80", R"(\xc0\xaf\xed\xa0\x80)"},
      {"a\xe7\xac", R"(a\xe7\xac)"},
      // A backslash is doubled, so that a typed "\x0a" is not a line feed.
      {R"(a\x0a\)", R"(a\\x0a\\)"},
      // Printable characters stay, next to the ranges escaped.
      {"笔记 é\u00a0\u202f\u200d~", "笔记 é\u00a0\u202f\u200d~"},
  };
  for (const auto& c : cases) {
    RootRun run;
    const Outcome outcome = run.run({"__complete", "--" + c.word + "="});
    EXPECT_EQ(outcome.out, ":0\n") << c.shown;
    EXPECT_EQ(outcome.err,
              debugLine("Subcommand 'mnem' does not support flag '" + c.shown + "'") + kDefault)
        << c.shown;
    EXPECT_EQ(outcome.status, 0) << c.shown;
  }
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

// The root's global options beside options of the tests' own whose texts
// hold tabs, newlines and white space.
std::string oddValue, tabbedValue;
constexpr cli::TextOption kOdd{
    .target = &oddValue, .longName = "\u3000odd", .usage = " first line \nsecond"};
constexpr cli::TextOption kTabbed{.target = &tabbedValue, .longName = "tabbed", .usage = "a\tb "};
constexpr cli::Command kOddRoot{
    .use = "mnem",
    .shortDescription = "odd",
    .persistentOptions = cli::options<cmd::vault, cmd::db, kOdd, kTabbed>};

TEST(Completion, CandidatesAreCutAndTrimmed) {
  // The candidates are in byte order of the long names.
  testing::MemoryIo memory;
  EXPECT_EQ(
      testing::answerInMemory(cli::CompiledTree<kOddRoot>::tree(), {"__complete", "-"}, memory).out,
      kDb + kHelpLong + kHelpShort + "--tabbed\ta\tb\n" + kVault +
          "--\u3000odd\t first line\n:4\n");
  testing::MemoryIo noDesc;
  EXPECT_EQ(testing::answerInMemory(cli::CompiledTree<kOddRoot>::tree(), {"__completeNoDesc", "--"},
                                    noDesc)
                .out,
            "--db\n--help\n--tabbed\n--vault\n--\u3000odd\n:4\n");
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
std::string output, config;
bool verbose = false;

cli::Status succeed(const cli::Run&, cli::Arguments, cli::Io&) {
  return {};
}

constexpr cli::TextOption kOutput{
    .target = &output, .longName = "output", .shorthand = "o", .usage = "write to `file`"};
constexpr cli::BoolOption kVerbose{
    .target = &verbose, .longName = "verbose", .shorthand = "v", .usage = "talk more"};
constexpr cli::TextOption kConfig{.target = &config, .longName = "config", .usage = "read `file`"};
constexpr cli::Command kServe{
    .use = "serve", .shortDescription = "Serve files", .aliases = "s run", .action = succeed};
constexpr cli::Command kList{.use = "list",
                             .shortDescription = "List things\nin detail",
                             .aliases = "ls",
                             .action = succeed};
constexpr cli::Command kSecret{.use = "secret",
                               .shortDescription = "Secret",
                               .aliases = "hidden",
                               .action = succeed,
                               .hidden = true};
constexpr cli::Command kApp{.use = "app",
                            .shortDescription = "app",
                            .options = cli::options<kOutput, kVerbose>,
                            .persistentOptions = cli::options<kConfig>,
                            .children = cli::commands<kServe, kList, kSecret>};

// The answer to `<root> __complete <words>` on `tree`: standard output, then
// the summary.
std::string complete(const cli::Tree& tree, std::vector<std::string> words) {
  words.insert(words.begin(), "__complete");
  testing::MemoryIo memory;
  const testing::Outcome outcome = testing::answerInMemory(tree, words, memory);
  EXPECT_EQ(outcome.status, 0);
  return outcome.out + outcome.err;
}

std::string completeApp(const std::vector<std::string>& words) {
  return complete(cli::CompiledTree<kApp>::tree(), words);
}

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
      // A command that only groups others offers nothing else, not even
      // file names.
      {{"sec"}, ":4\n" + kNoFile},  // hidden, also by its alias
      {{"hid"}, ":4\n" + kNoFile},
      {{"x"}, ":4\n" + kNoFile},
      {{"--config", "x", ""}, kCommands},
      {{"-v", ""}, kCommands},
      // A typed word that names no subcommand is a positional word: no
      // subcommand can follow it.
      {{"nosuch", ""}, ":4\n" + kNoFile},
      {{"--", ""}, ":4\n" + kNoFile},
      {{"serve", ""}, ":0\n" + kDefault},
      {{"run", "-"},
       "--config\tread file\n--help\thelp for serve\n-h\thelp for serve\n:4\n" + kNoFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(completeApp(c.words), c.answer) << ::testing::PrintToString(c.words);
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
    EXPECT_EQ(completeApp(c.words), c.answer) << ::testing::PrintToString(c.words);
  }
}

// The hooks of `notes`: a repeated option's completer with descriptions
// and its directive, a choice offering its values by itself, and the
// command's completer of positional words.
TEST(Completion, Hooks) {
  const std::string hooked =
      "Completion ended with directive: ShellCompDirectiveNoSpace, "
      "ShellCompDirectiveNoFileComp\n";
  const std::string keepOrder = "Completion ended with directive: ShellCompDirectiveKeepOrder\n";
  const std::string choices =
      ":36\nCompletion ended with directive: ShellCompDirectiveNoFileComp, "
      "ShellCompDirectiveKeepOrder\n";
  const std::string allTags = "work\tat work\nhome\tat home\nhobby\tfor fun\n:6\n";
  const struct {
    std::vector<std::string> words;
    std::string answer;
  } cases[] = {
      {{"--tag", ""}, allTags + hooked},
      {{"-t", ""}, allTags + hooked},
      {{"--tag", "h"}, "home\tat home\nhobby\tfor fun\n:6\n" + hooked},
      {{"--tag=ho"}, "home\tat home\nhobby\tfor fun\n:6\n" + hooked},
      {{"-t=w"}, "work\tat work\n:6\n" + hooked},
      {{"--tag", "x"}, ":6\n" + hooked},
      // A choice's values in their declared order, kept.
      {{"--format", ""}, "text\njson\n" + choices},
      {{"--format=j"}, "json\n" + choices},
      {{"--format", "x"}, choices},
      // A number: neither candidates nor file names; a text: file names.
      {{"--limit", ""}, ":4\n" + kNoFile},
      {{"--title", ""}, ":0\n" + kDefault},
      // A repeated option is offered again; one given that cannot repeat is not.
      {{"--tag", "a", "--ta"}, "--tag\tthe tag to add\n:4\n" + kNoFile},
      {{"--title", "a", "--ti"}, ":4\n" + kNoFile},
      {{""}, "note1\tfor \"\"\n:32\n" + keepOrder},
      {{"a", "b", "x"}, "note3\tfor \"x\"\n:32\n" + keepOrder},
      {{"--tag", "a", "b", "-n", "5", "c\t"}, "note2\tfor \"c\\t\"\n:32\n" + keepOrder},
      {{"-"},
       "--format\tthe output format\n--help\thelp for notes\n-h\thelp for notes\n"
       "--label\tlabels of the note\n--limit\tat most count notes\n-n\tat most count notes\n"
       "--offset\tnotes to skip\n--tag\tthe tag to add\n-t\tthe tag to add\n"
       "--title\tthe note's title\n:4\n" +
           kNoFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(complete(testing::notesTree(), c.words), c.answer)
        << ::testing::PrintToString(c.words);
  }
}

// A hook's candidates go as written, or, where a line cannot carry the word,
// not at all, with a [Debug] line that says why.
unsigned completeOdd(const cli::CompletionQuery& query, std::vector<cli::Candidate>& out) {
  if (query.partial == "x") return cli::kDirectiveNoFileComp;
  const std::string_view odd = query.partial.empty() ? std::string_view("plain") : query.partial;
  out.push_back({"first", "kept"});
  if (odd == "empty") out.push_back({"", "the description"});
  if (odd == "tab") out.push_back({"a\tb", "split"});
  if (odd == "newline") out.push_back({"a\nb", "two lines\nof it"});
  if (odd == "blanks") out.push_back({"  a b  ", " led by blanks  "});
  if (odd == "bare") out.push_back({"\u3000wide\u3000", "\u3000"});
  if (odd == "cut") out.push_back({"b", "one\ttab\ntwo"});
  out.push_back({"last", ""});
  return cli::kDirectiveKeepOrder;
}
constexpr cli::Command kOddHook{.use = "odd [word...]",
                                .shortDescription = "odd",
                                .action = succeed,
                                .completeArgs = completeOdd};

TEST(Completion, HookCandidatesGoAsWritten) {
  const std::string order = "Completion ended with directive: ShellCompDirectiveKeepOrder\n";
  const struct {
    std::string word;
    std::string out, noDesc, debug;
  } cases[] = {
      {"", "first\tkept\nlast\n:32\n", "first\nlast\n:32\n", ""},
      {"empty", "first\tkept\nlast\n:32\n", "first\nlast\n:32\n",
       "[Debug] Left out the candidate \"\" (\"the description\"): its word is empty\n"},
      {"tab", "first\tkept\nlast\n:32\n", "first\nlast\n:32\n",
       "[Debug] Left out the candidate \"a\\x09b\" (\"split\"): its word holds a tab\n"},
      {"newline", "first\tkept\nlast\n:32\n", "first\nlast\n:32\n",
       "[Debug] Left out the candidate \"a\\x0ab\" (\"two lines\\x0aof it\"): its word holds a "
       "line feed\n"},
      // Blanks in a word stay; a description loses those at its end.
      {"blanks", "first\tkept\n  a b  \t led by blanks\nlast\n:32\n", "first\n  a b  \nlast\n:32\n",
       ""},
      {"bare", "first\tkept\n\u3000wide\u3000\nlast\n:32\n", "first\n\u3000wide\u3000\nlast\n:32\n",
       ""},
      // A description is cut at its first line feed; a tab in it stays.
      {"cut", "first\tkept\nb\tone\ttab\nlast\n:32\n", "first\nb\nlast\n:32\n", ""},
  };
  const cli::Tree& tree = cli::CompiledTree<kOddHook>::tree();
  for (const auto& c : cases) {
    for (const char* request : {"__complete", "__completeNoDesc"}) {
      testing::MemoryIo memory;
      const testing::Outcome outcome = testing::answerInMemory(tree, {request, c.word}, memory);
      const bool described = std::string_view(request) == "__complete";
      EXPECT_EQ(outcome.status, 0) << c.word;
      EXPECT_EQ(outcome.out, described ? c.out : c.noDesc) << request << ' ' << c.word;
      EXPECT_EQ(outcome.err, c.debug + order) << request << ' ' << c.word;
    }
  }
}

// The [Debug] lines go to the trace file too, before the answer, and a trace
// that cannot be written ends the request with no answer, as for an error.
TEST(Completion, LeftOutCandidatesAreTraced) {
  const cli::Tree& tree = cli::CompiledTree<kOddHook>::tree();
  testing::MemoryIo memory;
  memory.env["BASH_COMP_DEBUG_FILE"] = "/dev/full";
  const testing::Outcome outcome = testing::answerInMemory(tree, {"__complete", "tab"}, memory);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace mnem
