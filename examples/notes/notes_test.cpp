// The example's command lines and their answers: each row is answered in
// process on a fresh run, with the streams in memory and the environment the
// row's own table. "@dir@" in a row stands for a folder made for the test,
// holding a.md, b.md and c.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/testing.h"
#include "root.h"

namespace notes {
namespace {

using Env = cli::testing::Variables;
using cli::testing::Answer;

// Answers `args` on `tree` as `main` does on the program's.
Answer answerLine(const cli::Tree& tree, const std::vector<std::string>& args, const Env& env) {
  // Passing notes::answer sends the line through the program's own last step, so a failure's
  // standard error ends with the message repeated. Without it the texts built by failure() would
  // not match.
  return cli::testing::answerLine(tree, args, env, notes::answer);
}

// Replaces each `from` in `text`, going left to right. The search resumes after the inserted text,
// so a `to` that contains `from` is not replaced again. `from` must not be empty: an empty text is
// found at any position and the loop would not end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Reads in binary so that the bytes compare as they are stored. A file that cannot be opened gives
// an empty text, not an exception, so the caller sees it as a mismatch or a count of zero.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Stands above Row and the tables because objects at namespace scope in one file are initialized
// in the order they are written, and the rows copy it while they are built.
const Env kHome = {{"HOME", "/home/u"}};

// A row writes down just what differs from a quiet success under kHome. Leaving out `err` is still
// a check: the tests that compare it then demand an empty standard error. `.env = {}` means no
// variables at all, not kHome.
struct Row {
  std::vector<std::string> args;
  Env env = kHome;
  int status = 0;
  std::string out{};
  std::string err{};
};

// The sections of the help texts, as they read with HOME=/home/u.
const std::string kGlobalFlags =
    "\nGlobal Flags:\n"
    "      --dir folder   the folder of the notes (default \"/home/u/notes\")\n"
    "  -v, --verbose      say more\n";
// The root declares --dir and --verbose itself, so they stand under "Flags" and kGlobalFlags is
// not appended. Commands keep the order of the root's `children`, while flags are sorted by long
// name, with help among them.
const std::string kRootUsage =
    "Usage:\n"
    "  notes [command]\n\n"
    "Available Commands:\n"
    "  add      Add a note\n"
    "  list     List the notes\n"
    "  show     Show a note\n"
    "  export   Export the notes\n"
    "  tag      Change the tags of a note\n\n"
    "Flags:\n"
    "      --dir folder   the folder of the notes (default \"/home/u/notes\")\n"
    "  -h, --help         help for notes\n"
    "  -v, --verbose      say more\n";
// --[no-]edit sorts as "edit", between "at" and "help". The description column moves with the
// widest flag, here --template, so a longer option name shifts each line of the section.
// kGlobalFlags is aligned on its own and can be shared.
const std::string kAddUsage =
    "Usage:\n"
    "  notes add TITLE [flags]\n\n"
    "Aliases:\n"
    "  add, a\n\n"
    "Flags:\n"
    "      --at date             the note's date, YYYY-MM-DD\n"
    "      --[no-]edit           open the note in $EDITOR (default true)\n"
    "  -h, --help                help for add\n"
    "  -t, --tag tag             a tag of the note (repeat for more)\n"
    "      --template template   the note's template (one of plain, daily, meeting) (default "
    "\"plain\")\n" +
    kGlobalFlags;
// The command declares limit, sort, json, format, but the help lists them by name. Range, default
// and variable are appended to the usage text in that order, and the word in backquotes, `count`,
// becomes the placeholder after --limit.
const std::string kListUsage =
    "Usage:\n"
    "  notes list [flags]\n\n"
    "Aliases:\n"
    "  list, ls\n\n"
    "Flags:\n"
    "      --format format   write format (one of text, csv)\n"
    "  -h, --help            help for list\n"
    "      --json            write JSON\n"
    "  -n, --limit count     at most count notes (1 to 500) (default 20) (env NOTES_LIMIT)\n"
    "      --sort key        sort by key (one of title, created, modified)\n" +
    kGlobalFlags;
// --format has no default, so none is shown; --to carries "(required)" from its declaration.
const std::string kExportUsage =
    "Usage:\n"
    "  notes export [flags]\n\n"
    "Flags:\n"
    "      --format format   write format (one of json, md)\n"
    "  -h, --help            help for export\n"
    "      --to file         write to file (required)\n" +
    kGlobalFlags;
// `show` declares no options of its own, which leaves --help alone above the global flags.
const std::string kShowUsage =
    "Usage:\n"
    "  notes show NAME [flags]\n\n"
    "Flags:\n"
    "  -h, --help   help for show\n" +
    kGlobalFlags;
// `tag` has subcommands and no action, so its usage line reads "[command]" where a command that
// acts has "[flags]".
const std::string kTagUsage =
    "Usage:\n"
    "  notes tag [command]\n\n"
    "Available Commands:\n"
    "  add   Tag a note\n"
    "  rm    Untag a note\n\n"
    "Flags:\n"
    "  -h, --help   help for tag\n" +
    kGlobalFlags;
// The usage line spells the whole path, `notes tag add`, but the help flag's text names the last
// word alone, the same "help for add" as in kAddUsage.
const std::string kTagAddUsage =
    "Usage:\n"
    "  notes tag add NAME TAG... [flags]\n\n"
    "Flags:\n"
    "  -h, --help   help for add\n" +
    kGlobalFlags;

// A failure's standard error: the report, then the message alone.
std::string failure(const std::string& message, const std::string& usage) {
  // `usage` ends with a newline, so the "\n" after it makes the blank line before the repeated
  // message. A message may hold newlines itself: the one for `lst` ends with "\tlist\n" and so
  // leaves an extra empty line both times it appears.
  return "Error: " + message + "\n" + usage + "\n" + message + "\n";
}

// A completion answer's summary line on standard error.
std::string completionEnd(std::string_view directive) {
  // The prefix is added once, so a pair of directives brings the second prefix along: "NoFileComp,
  // ShellCompDirectiveKeepOrder". The number on the last line of standard output is the same
  // answer as a sum of bits: NoFileComp alone is :4, and KeepOrder adds 32 to make :36.
  return "Completion ended with directive: ShellCompDirective" + std::string(directive) + "\n";
}

// Options without a default print nothing after the equals sign. Shared by the plain `list` row
// and the one with an empty NOTES_LIMIT, which must answer alike.
const std::string kListDefaults =
    "format=\njson=false\nlimit=20\nsort=\ndir=/home/u/notes\nverbose=false\n";

// Built before any test runs, when the test's folder does not exist yet; that is why rows carry
// "@dir@" and the test puts the path in later. The usage texts above must be initialized first. In
// a completion row the last word is the one being typed, and "" means that nothing has been typed
// of it.
const std::vector<Row> kRows = {
    // Each command's output: options in the order of its help, then words.
    {.args = {"add", "Weekly review"},
     .out = "at=\nedit=true\ntag=\ntemplate=plain\ndir=/home/u/notes\nverbose=false\n"
            "arg=Weekly review\n"},
    {.args = {"a", "-t", "work", "--tag=home", "--template", "meeting", "--edit=false", "--at",
              "2024-02-29", "-v", "--dir", "/srv/n", "Standup"},
     .out = "at=2024-02-29\nedit=false\ntag=work,home\ntemplate=meeting\ndir=/srv/n\n"
            "verbose=true\narg=Standup\n"},
    {.args = {"list"}, .out = kListDefaults},
    {.args = {"ls", "-n", "500", "--sort", "modified", "--format", "csv"},
     .out = "format=csv\njson=false\nlimit=500\nsort=modified\ndir=/home/u/notes\nverbose=false\n"},
    {.args = {"ls", "--json"},
     .out = "format=\njson=true\nlimit=20\nsort=\ndir=/home/u/notes\nverbose=false\n"},
    // A flag that turns off, and the last of --edit and --no-edit winning.
    {.args = {"add", "x", "--no-edit"},
     .out = "at=\nedit=false\ntag=\ntemplate=plain\ndir=/home/u/notes\nverbose=false\narg=x\n"},
    {.args = {"add", "--no-edit", "--edit", "x"},
     .out = "at=\nedit=true\ntag=\ntemplate=plain\ndir=/home/u/notes\nverbose=false\narg=x\n"},
    {.args = {"add", "--edit", "--no-edit", "x"},
     .out = "at=\nedit=false\ntag=\ntemplate=plain\ndir=/home/u/notes\nverbose=false\narg=x\n"},
    // An environment variable over the default, the command line over both.
    {.args = {"list"},
     .env = {{"HOME", "/home/u"}, {"NOTES_LIMIT", "7"}},
     .out = "format=\njson=false\nlimit=7\nsort=\ndir=/home/u/notes\nverbose=false\n"},
    {.args = {"list", "-n", "3"},
     .env = {{"HOME", "/home/u"}, {"NOTES_LIMIT", "7"}},
     .out = "format=\njson=false\nlimit=3\nsort=\ndir=/home/u/notes\nverbose=false\n"},
    {.args = {"list"}, .env = {{"HOME", "/home/u"}, {"NOTES_LIMIT", ""}}, .out = kListDefaults},
    // Root options before the command word, and values from the environment.
    {.args = {"--dir", "/srv/n", "-v", "list", "-n1"},
     .out = "format=\njson=false\nlimit=1\nsort=\ndir=/srv/n\nverbose=true\n"},
    {.args = {"list"},
     .env = {{"HOME", "/home/u"}, {"NOTES_DIR", "/srv/notes"}},
     .out = "format=\njson=false\nlimit=20\nsort=\ndir=/srv/notes\nverbose=false\n"},
    {.args = {"list"},
     .env = {},
     .out = "format=\njson=false\nlimit=20\nsort=\ndir=notes\nverbose=false\n"},
    {.args = {"show", "ideas"}, .out = "dir=/home/u/notes\nverbose=false\narg=ideas\n"},
    {.args = {"export", "--to", "all.json", "--format=json"},
     .out = "format=json\nto=all.json\ndir=/home/u/notes\nverbose=false\n"},
    {.args = {"tag", "add", "ideas", "work", "home"},
     .out = "dir=/home/u/notes\nverbose=false\narg=ideas\narg=work\narg=home\n"},
    {.args = {"tag", "rm", "-v", "ideas", "work"},
     .out = "dir=/home/u/notes\nverbose=true\narg=ideas\narg=work\n"},
    // Commands without an action, help options and help topics.
    {.args = {}, .out = "Keep notes in a folder\n\n" + kRootUsage},
    {.args = {"tag"}, .out = "Change the tags of a note\n\n" + kTagUsage},
    {.args = {"list", "--help"}, .out = "List the notes\n\n" + kListUsage},
    {.args = {"ls", "-h"}, .out = "List the notes\n\n" + kListUsage},
    {.args = {"help", "list"}, .out = "List the notes\n\n" + kListUsage},
    {.args = {"help", "tag", "add"}, .out = "Tag a note\n\n" + kTagAddUsage},
    // Values the declarations refuse.
    {.args = {"list", "-n", "0"},
     .status = 1,
     .err = failure(R"(invalid argument "0" for "-n, --limit" flag: 0 is not between 1 and 500)",
                    kListUsage)},
    {.args = {"list", "--sort", "xml"},
     .status = 1,
     .err = failure(R"(invalid argument "xml" for "--sort" flag: must be one of )"
                    "[title created modified]",
                    kListUsage)},
    {.args = {"add", "--at", "2024-13-01", "x"},
     .status = 1,
     .err = failure(R"(invalid argument "2024-13-01" for "--at" flag: the month is 01 to 12)",
                    kAddUsage)},
    {.args = {"add", "--at", "2024-12-32", "x"},
     .status = 1,
     .err = failure(R"(invalid argument "2024-12-32" for "--at" flag: the day is 01 to 31)",
                    kAddUsage)},
    {.args = {"add", "--at", "2024-1-5", "x"},
     .status = 1,
     .err = failure(R"(invalid argument "2024-1-5" for "--at" flag: a date is written YYYY-MM-DD)",
                    kAddUsage)},
    {.args = {"list"},
     .env = {{"HOME", "/home/u"}, {"NOTES_LIMIT", "abc"}},
     .status = 1,
     .err = failure(R"(invalid value "abc" of NOTES_LIMIT for "--limit" flag: parseInt: )"
                    R"(parsing "abc": invalid syntax)",
                    kListUsage)},
    {.args = {"list", "-n", "3"},
     .env = {{"HOME", "/home/u"}, {"NOTES_LIMIT", "501"}},
     .status = 1,
     .err = failure(R"(invalid value "501" of NOTES_LIMIT for "--limit" flag: 501 is not )"
                    "between 1 and 500",
                    kListUsage)},
    {.args = {"add", "x", "--no-edit=true"},
     .status = 1,
     .err =
         failure(R"(invalid argument "true" for "--no-edit" flag: it takes no value)", kAddUsage)},
    {.args = {"add", "x", "--no-tag"},
     .status = 1,
     .err = failure("unknown flag: --no-tag", kAddUsage)},
    // A required option, and options that exclude each other.
    {.args = {"export"},
     .status = 1,
     .err = failure(R"(required flag "--to" not set)", kExportUsage)},
    {.args = {"export", "--format", "md"},
     .status = 1,
     .err = failure(R"(required flag "--to" not set)", kExportUsage)},
    {.args = {"list", "--json", "--format", "csv"},
     .status = 1,
     .err = failure(R"(flags "--json" and "--format" cannot be given together)", kListUsage)},
    {.args = {"list", "--json=false", "--format", "csv"},
     .status = 1,
     .err = failure(R"(flags "--json" and "--format" cannot be given together)", kListUsage)},
    // Wrong word counts.
    {.args = {"add"}, .status = 1, .err = failure("accepts 1 arg(s), received 0", kAddUsage)},
    {.args = {"a", "one", "two"},
     .status = 1,
     .err = failure("accepts 1 arg(s), received 2", kAddUsage)},
    {.args = {"show"}, .status = 1, .err = failure("accepts 1 arg(s), received 0", kShowUsage)},
    {.args = {"list", "extra"},
     .status = 1,
     .err = failure(R"(unknown command "extra" for "notes list")", kListUsage)},
    {.args = {"tag", "add", "ideas"},
     .status = 1,
     .err = failure("requires at least 2 arg(s), only received 1", kTagAddUsage)},
    // Unknown commands, with the ones meant.
    {.args = {"lst"},
     .status = 1,
     .err = failure(R"(unknown command "lst" for "notes")"
                    "\n\nDid you mean this?\n\tlist\n",
                    kRootUsage)},
    {.args = {"tag", "remove", "ideas"},
     .status = 1,
     .err = failure(R"(unknown command "remove" for "notes tag")", kTagUsage)},
    // Completion: commands, a choice's values, and the notes of the folder
    // that --dir names, wherever it stands, else its default's.
    {.args = {"__complete", ""},
     .out = "add\tAdd a note\nlist\tList the notes\nshow\tShow a note\n"
            "export\tExport the notes\ntag\tChange the tags of a note\n:4\n",
     .err = completionEnd("NoFileComp")},
    // A choice's values in their order, kept; a number offers nothing; a
    // file of some extensions; a folder; no word where none fits; a
    // repeated option again.
    {.args = {"__complete", "list", "--sort", ""},
     .out = "title\ncreated\nmodified\n:36\n",
     .err = completionEnd("NoFileComp, ShellCompDirectiveKeepOrder")},
    {.args = {"__complete", "list", "--limit", ""},
     .out = ":4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "list", "-n", ""}, .out = ":4\n", .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "export", "--to", ""},
     .out = "json\nmd\n:8\n",
     .err = completionEnd("FilterFileExt")},
    {.args = {"__complete", "--dir", ""}, .out = ":16\n", .err = completionEnd("FilterDirs")},
    {.args = {"__complete", "list", ""}, .out = ":4\n", .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "export", "x", ""}, .out = ":4\n", .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "lst", ""}, .out = ":4\n", .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "tag", ""},
     .out = "add\tTag a note\nrm\tUntag a note\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "add", "x", "--tag", "a", "--ta"},
     .out = "--tag\ta tag of the note (repeat for more)\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "add", "x", "--no"},
     .out = "--no-edit\tturn off --edit\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "add", "x", "--no-edit", "--"},
     .out = "--at\tthe note's date, YYYY-MM-DD\n--dir\tthe folder of the notes\n"
            "--help\thelp for add\n--tag\ta tag of the note (repeat for more)\n"
            "--template\tthe note's template\n--verbose\tsay more\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "add", "x", "--at", "2024-01-01", "--a"},
     .out = ":4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "list", "--dir", ""},
     .out = ":16\n",
     .err = completionEnd("FilterDirs")},
    {.args = {"__complete", "show", "--dir", "@dir@", ""},
     .out = "a\ta note\nb\ta note\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "--dir=@dir@", "show", "b"},
     .out = "b\ta note\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__completeNoDesc", "show", ""},
     .env = {{"HOME", "/home/u"}, {"NOTES_DIR", "@dir@"}},
     .out = "a\nb\n:4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "show", "--dir", "@dir@", "a", ""},
     .out = ":4\n",
     .err = completionEnd("NoFileComp")},
    // A folder that cannot be read offers nothing.
    {.args = {"__complete", "show", "--dir", "@dir@/c.txt", ""},
     .out = ":4\n",
     .err = completionEnd("NoFileComp")},
    {.args = {"__complete", "show", "--dir", "@dir@/missing", ""},
     .out = ":4\n",
     .err = completionEnd("NoFileComp")},
};

// GoogleTest makes a new fixture object for each test, so the folder is static and lives as long
// as the suite. NotesGuide derives from this class but is a suite of its own: the set-up runs
// again for it and stores a new path in the same `folder`, after the earlier suite has removed its
// own.
class NotesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp overwrites the six X's in place with a name not yet taken, so it needs a writable
    // buffer that ends in a null character. The vector is that copy, and the name is read back
    // from it.
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "notes-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name.data();
    // Each temporary stream closes at the end of its statement, so the files are complete before a
    // test looks at them. c.txt shows that completion passes over names without ".md", and it also
    // serves as a path that is not a folder.
    for (const char* file : {"a.md", "b.md", "c.txt"}) std::ofstream(folder + "/" + file) << "x\n";
  }
  // Removes the whole tree, so what a test adds below the folder, such as the guide's journal,
  // needs no clean-up of its own.
  static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

  // A text without the mark comes back unchanged, so the table's test can pass each word and
  // expected text through here without asking which rows use the folder.
  static std::string at(const std::string& text) { return replaced(text, "@dir@", folder); }

  static std::string folder;
};
std::string NotesTest::folder;

// Quotes each word so that empty words and spaces show in a failure: {"add", "Weekly review"}
// reads notes 'add' 'Weekly review'. It is meant for reading; a quote inside a word is not
// escaped.
std::string shownLine(const std::vector<std::string>& args) {
  std::string line = "notes";
  for (const std::string& arg : args) line += " '" + arg + "'";
  return line;
}

// The folder goes into the words, the variables' values and the expected texts alike, so both
// sides name the same path. The checks are EXPECTs, which let the remaining rows run after a
// mismatch.
TEST_F(NotesTest, CommandLinesAnswerAsTheTableSays) {
  for (const Row& row : kRows) {
    std::vector<std::string> args;
    for (const std::string& arg : row.args) args.push_back(at(arg));
    Env env;
    for (const auto& [name, value] : row.env) env[name] = at(value);
    // Names the row in the failures reported until the end of this pass of the loop. It uses the
    // words after replacement, so the line shown is the one that was answered.
    SCOPED_TRACE(shownLine(args));
    const Answer answer = answerLine(tree(), args, env);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.out, at(row.out));
    EXPECT_EQ(answer.err, at(row.err));
  }
}

// What an author's function throws is the run's error, not the process's
// end: a tree of the test's own, whose hidden commands' hooks throw.
unsigned throwingCompleter(const cli::CompletionQuery& /*query*/,
                           std::vector<cli::Candidate>& out) {
  // Added before the throw on purpose: the expected output is ":1\n" alone, which proves that
  // candidates collected before a failure are dropped.
  out.push_back({"never", "offered"});
  throw std::runtime_error("the folder went away");
}
cli::Status throwingAction(const cli::Run& /*run*/, cli::Arguments /*words*/, cli::Io& /*io*/) {
  // The text reaches standard error as an ordinary message with the usage of the command, as if
  // the action had returned an error.
  throw std::runtime_error("the disk is full");
}
cli::Status throwingCheck(const long long& /*value*/, const cli::Run& /*run*/) {
  // There is no what() to read from an int, so the expected message falls back to "unknown
  // exception".
  throw 7;  // not a std::exception
}
std::string throwingDefault(const cli::Environment& /*env*/) {
  throw std::runtime_error("no editor");
}

// The check runs on a given value: `fail x` has no --count and gets as far as the action's "the
// disk is full", while `fail --count 3 x` stops at the check and never reaches the action.
inline constexpr cli::IntOption count{
    .longName = "count", .usage = "how many", .validate = throwingCheck};
// Its default is computed by a function that throws, so a run fails without --editor being
// mentioned.
inline constexpr cli::TextOption editor{
    .longName = "editor", .usage = "the editor", .defaultFrom = throwingDefault};
inline constexpr cli::Command failing{.use = "fail WORD",
                                      .shortDescription = "Fail",
                                      .options = cli::options<count>,
                                      .action = throwingAction,
                                      .completeArgs = throwingCompleter,
                                      .hidden = true};
// Shares throwingAction with `fail`, yet the message expected of it is the default's. That shows
// the defaults are worked out before the action is called.
inline constexpr cli::Command noDefault{.use = "edit",
                                        .shortDescription = "Edit",
                                        .options = cli::options<editor>,
                                        .action = throwingAction,
                                        .hidden = true};
// Uses the real `list` command and the real global options, so kGlobalFlags fits the help of this
// tree too, and a working command stands beside the failing ones. The name "notes" is what makes
// the usage lines begin as the program's do.
inline constexpr cli::Command throwingRoot{
    .use = "notes",
    .shortDescription = "Keep notes in a folder",
    .persistentOptions = cli::options<dir, verbose>,
    .children = cli::commands<list::command, failing, noDefault>,
};

TEST(NotesThrowing, ThrownExceptionsAreErrors) {
  // kGlobalFlags is the tail here as well. --count sets no placeholder, range or default, so its
  // line shows the type, "int", and the bare usage text.
  const std::string failUsage =
      "Usage:\n"
      "  notes fail WORD [flags]\n\n"
      "Flags:\n"
      "      --count int   how many\n"
      "  -h, --help        help for fail\n" +
      kGlobalFlags;
  // The completion row keeps status 0 although its function throws: a completion reports failure
  // through directive 1 and the debug line, not through the exit status. The other failing rows
  // end with status 1.
  const std::vector<Row> rows = {
      {.args = {"__complete", "fail", ""},
       .out = ":1\n",
       .err = "[Debug] [Error] the folder went away\n" + completionEnd("Error")},
      {.args = {"fail", "x"}, .status = 1, .err = failure("the disk is full", failUsage)},
      {.args = {"fail", "--count", "3", "x"},
       .status = 1,
       .err = failure(R"(invalid argument "3" for "--count" flag: unknown exception)", failUsage)},
      // Commands whose hooks throw leave the others alone.
      {.args = {"list", "-n", "2"},
       .out = "format=\njson=false\nlimit=2\nsort=\ndir=/home/u/notes\nverbose=false\n"},
  };
  // These rows hold no "@dir@" and the test has no fixture, so words and texts are used as they
  // stand.
  for (const Row& row : rows) {
    SCOPED_TRACE(shownLine(row.args));
    const Answer answer = answerLine(cli::CompiledTree<throwingRoot>::tree(), row.args, row.env);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.out, row.out);
    EXPECT_EQ(answer.err, row.err);
  }
  // A default that cannot be computed fails every run of its command. (The
  // report's usage lists the options collected before it failed, so only
  // the message is checked.)
  const Answer answer = answerLine(cli::CompiledTree<throwingRoot>::tree(), {"edit"}, kHome);
  // The output is checked at both ends: the start is the framework's report, and the end is the
  // message repeated by notes::answer, with the blank line that follows the usage. What lies
  // between is left open.
  EXPECT_EQ(answer.status, 1);
  EXPECT_TRUE(answer.err.starts_with("Error: the default of --editor: no editor\n")) << answer.err;
  EXPECT_TRUE(answer.err.ends_with("\n\nthe default of --editor: no editor\n")) << answer.err;
}

// A line starts fresh: a variable an option is bound to holds its default
// again, whatever an earlier line gave it.
std::string boundLabel;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
// `target` ties the option to the variable, which the action then reads directly. Its address can
// stand in a constexpr object because the variable has static storage duration.
inline constexpr cli::TextOption label{
    .target = &boundLabel, .longName = "label", .usage = "a label", .defaultValue = "none"};
// Prints the variable and ignores the run, so it shows whatever the variable holds at that moment,
// even under a command that has no such option. A failed write is returned as the run's error.
cli::Status printLabel(const cli::Run& /*run*/, cli::Arguments /*words*/, cli::Io& io) {
  return io.out.write(boundLabel + "\n");
}
inline constexpr cli::Command setLabel{
    .use = "set", .shortDescription = "Set", .options = cli::options<label>, .action = printLabel};
// Leaves out the option on purpose. If `get` prints "none" after `set --label x`, the variable was
// reset although the command being run does not declare --label.
inline constexpr cli::Command getLabel{
    .use = "get", .shortDescription = "Get", .action = printLabel};
inline constexpr cli::Command labelRoot{
    .use = "labels", .shortDescription = "Labels", .children = cli::commands<setLabel, getLabel>};

// The order of the rows is the test: `get` follows a line that set "x", and the bare `set` follows
// one that set "y". Each must print "none", so moving or removing a row can empty the check of
// meaning.
TEST(AnswerLine, EachLineStartsFresh) {
  const cli::Tree& tree = cli::CompiledTree<labelRoot>::tree();
  const std::vector<Row> rows = {
      {.args = {"set", "--label", "x"}, .out = "x\n"},
      {.args = {"get"}, .out = "none\n"},
      {.args = {"set", "--label", "y"}, .out = "y\n"},
      {.args = {"set"}, .out = "none\n"},
      {.args = {"nothing"}, .status = 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shownLine(row.args));
    // Called without notes::answer, so this runs on the testing helper's own way of answering, and
    // a failure's message is not repeated at the end.
    const Answer answer = cli::testing::answerLine(tree, row.args, row.env);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.out, row.out);
    // The failing row states no error text, so standard error is compared for successes, where it
    // must be empty.
    if (row.status == 0) {
      EXPECT_EQ(answer.err, row.err);
    }
  }
}

// The guide (docs/adding-a-command.md) shows the example: each `cpp` block
// is the whole text of the file named on the line before it, and each
// command line of a `console` block is answered as the block shows, standard
// output and standard error merged, with HOME=/home/u and in a folder that
// holds journal/ideas.md, journal/inbox.md and journal/todo.txt.
class NotesGuide : public NotesTest {};

// Walks the guide from one opening fence to the next with `at` as the position. The comparison is
// exact, down to the last newline, so a change to one of the shown files must be made in the guide
// as well.
TEST_F(NotesGuide, CodeBlocksAreTheExamplesFiles) {
  const std::string guide = readFile(NOTES_GUIDE);
  static constexpr std::string_view kOpen = "```cpp\n";
  static constexpr std::string_view kName = "**`examples/notes/";
  int blocks = 0;
  for (std::size_t at = guide.find(kOpen); at != std::string::npos; at = guide.find(kOpen, at)) {
    // The line before the block, after an empty one, names the file.
    const std::size_t lineStart = guide.rfind('\n', at - 3) + 1;
    // Leaves off the line's newline. If the name line fills positions 100 to 109, its newline is
    // at 110, the empty line's at 111 and the fence at 112: the search back starts at 109, and the
    // length is 112 - 2 - 100 = 10.
    const std::string line = guide.substr(lineStart, at - 2 - lineStart);
    // Has to stop the test: the next line subtracts the lengths of this prefix and ending, which
    // is right only when both are there.
    ASSERT_TRUE(line.starts_with(kName) && line.ends_with("`**")) << line;
    // The 3 is the length of the closing "`**": "**`examples/notes/list.h`**" becomes "list.h".
    const std::string file = line.substr(kName.size(), line.size() - kName.size() - 3);
    at += kOpen.size();
    // The opening fence has "cpp" before its newline, so this finds the closing one. If there is
    // none, the comparison takes the rest of the guide and the next search, starting from npos,
    // ends the loop.
    const std::size_t close = guide.find("```\n", at);
    EXPECT_EQ(guide.substr(at, close - at), readFile(NOTES_SOURCE_DIR "/" + file)) << file;
    at = close;
    ++blocks;
  }
  // Without the count, a guide that could not be read or whose fences changed would pass with
  // nothing compared. Adding or removing a `cpp` block means changing this number.
  EXPECT_EQ(blocks, 6);
}

// Answers the commands from inside the test's folder, because the guide may name its journal by a
// relative path, and compares what each one prints with the text below it.
TEST_F(NotesGuide, CommandLinesAnswerAsShown) {
  const std::string guide = readFile(NOTES_GUIDE);
  const std::string journal = folder + "/journal";
  std::filesystem::create_directory(journal);
  for (const char* file : {"ideas.md", "inbox.md", "todo.txt"}) {
    std::ofstream(journal + "/" + file) << "x\n";
  }
  // The working folder belongs to the whole process, so it is kept here and put back after the
  // loop, before the suite's tear-down removes the folder. The check inside the loop is an EXPECT,
  // which does not return early and skip that step.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  // Includes the prompt and program name, so blocks that open with another command are passed
  // over, and `at` lands on the arguments. Just the first line of a block is taken as a command;
  // the rest counts as its output.
  static constexpr std::string_view kOpen = "```console\n$ notes";
  int lines = 0;
  for (std::size_t at = guide.find(kOpen); at != std::string::npos; at = guide.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t lineEnd = guide.find('\n', at);
    const std::size_t close = guide.find("```\n", lineEnd);
    // The words after "$ notes", split at spaces; '' is the empty word.
    std::vector<std::string> args;
    // Splits at runs of white space and knows no quoting beyond the word '': " list -n 3" gives
    // list, -n and 3, but a quoted title with a space would become two words.
    std::istringstream words(guide.substr(at, lineEnd - at));
    for (std::string word; words >> word;) args.push_back(word == "''" ? "" : word);
    SCOPED_TRACE(shownLine(args));
    // The expected text runs from the line after the command up to the closing fence, its last
    // newline included. `merged` holds both streams together, as a terminal shows them.
    EXPECT_EQ(answerLine(tree(), args, kHome).merged,
              guide.substr(lineEnd + 1, close - lineEnd - 1));
    at = close;
    ++lines;
  }
  std::filesystem::current_path(before);
  // Guards against a loop that matched nothing, and must follow the number of `notes` blocks in
  // the guide.
  EXPECT_EQ(lines, 7);
}

}  // namespace
}  // namespace notes
