/*
 * Compares the texts of the help renderer byte for byte, at two levels. Hand-made option specs go
 * straight into the table renderer, while whole usage and help texts start from constant command
 * trees: a list of words selects a command, startRun fills a Run, and the renderers read that Run.
 * Most of the latter cases share the `app` tree, whose options point at variables of this
 * namespace. Runs start with an environment that has no variables, so the expected defaults are
 * the declared ones. Spacing and line breaks in the raw strings are part of what is checked.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/compile.h"
#include "memory_io.h"
#include "notes_tree.h"

namespace mnem::cli {
namespace {

// An option as a run lists it, bound to no variable.
OptionSpec listed(const ValueKind& kind, std::string_view longName, std::string_view shorthand,
                  std::string_view usage, std::string defaultText = {}, bool hidden = false) {
  // Only the address of `kind` is stored, so the kind must outlive the spec; the callers pass the
  // named kind constants, never a temporary.
  return {.longName = longName,
          .shorthand = shorthand,
          .usage = usage,
          .hidden = hidden,
          .kind = &kind,
          .defaultText = std::move(defaultText)};
}

// The renderer takes pointers, and these point into `options`. That holds even for a list written
// in the call itself, since it lives until the call has returned its string.
std::string tableOf(const std::vector<OptionSpec>& options) {
  std::vector<const OptionSpec*> pointers;
  for (const OptionSpec& option : options) pointers.push_back(&option);
  return renderOptionTable(pointers);
}

TEST(RenderOptionTable, AlignsSortsAndNotesDefaults) {
  // The hidden option has the longest name, so the expected text also shows that it takes no part
  // in measuring the left column. The backquoted `dir` names the value of --alpha and loses its
  // quotes; the single backquote of --lone stays as text, and the value is called by its kind,
  // `string`.
  const std::vector<OptionSpec> options = {
      listed(kTextKind, "alpha", "", "the `dir` to use"),
      listed(kBoolKind, "Zeta", "z", "zeta mode", "true"),
      listed(kTextKind, "gamma", "g", "line one\nline two", "a\"b\t"),
      listed(kTextKind, "a-very-long-hidden-option", "", "never listed", "", true),
      listed(kTextKind, "lone", "", "a lone ` quote", "x"),
  };
  // Byte order puts capitals first; the widest left column is 20 bytes.
  const std::string expected = R"(  -z, --Zeta           zeta mode (default true)
      --alpha dir      the dir to use
  -g, --gamma string   line one
                       line two (default "a\"b\t")
      --lone string    a lone ` quote (default "x")
)";
  EXPECT_EQ(tableOf(options), expected);
}

// A list whose only option is hidden must give the same as no list: not even a line break.
TEST(RenderOptionTable, EmptyWhenNothingIsListed) {
  EXPECT_EQ(tableOf({}), "");
  EXPECT_EQ(tableOf({listed(kTextKind, "secret", "", "", "", true)}), "");
}

TEST(RenderOptionTable, DefaultsOfEachKind) {
  // The zero value of a kind shows no note: false, 0, the empty text and
  // the empty list.
  const struct {
    OptionSpec option;
    std::string row;
  } cases[] = {
      {listed(kIntKind, "limit", "", "at most `n`", "10"),
       "      --limit n   at most n (default 10)\n"},
      {listed(kIntKind, "shift", "", "by", "-3"), "      --shift int   by (default -3)\n"},
      {listed(kIntKind, "offset", "", "skip", "0"), "      --offset int   skip\n"},
      {listed(kChoiceKind, "format", "", "as", "json"),
       "      --format string   as (default \"json\")\n"},
      {listed(kChoiceKind, "format", "", "as"), "      --format string   as\n"},
      {listed(kRepeatedKind, "tag", "t", "tags", "a,b"),
       "  -t, --tag strings   tags (default [a,b])\n"},
      {listed(kRepeatedKind, "tag", "t", "tags"), "  -t, --tag strings   tags\n"},
      {listed(kBoolKind, "all", "", "every one", "false"), "      --all   every one\n"},
      {listed(kTextKind, "name", "", "called", ""), "      --name string   called\n"},
  };
  // Each case is a table of one row, so the usage text begins three spaces after that row's own
  // left part. The notes differ by kind: a number stands bare, a choice is quoted, and a repeated
  // option has square brackets.
  for (const auto& c : cases) EXPECT_EQ(tableOf({c.option}), c.row);
}

TEST(LongNameLess, ByteOrder) {
  struct Case {
    std::string_view a, b;
    bool less;
  };
  // The pairs above 0x7F tell unsigned from signed bytes: as a signed char, 0xC3 is negative and
  // would come before 'z', which is 0x7A. The equal pair must give false, as a strict order for
  // sorting requires.
  const Case cases[] = {
      {"a", "b", true},        {"b", "a", false},
      {"a", "a", false},       {"a", "ab", true},
      {"ab", "a", false},      {"", "a", true},
      {"Z", "a", true},        {"z", "\xc3\xa9t\xc3\xa9", true},  // bytes above 0x7F sort last
      {"\xff", "\x80", false}, {"ax", "ay", true},
  };
  for (const Case& c : cases) {
    // Only the long name is set, so the two specs differ in nothing else that could decide the
    // order.
    const OptionSpec a{.longName = c.a};
    const OptionSpec b{.longName = c.b};
    EXPECT_EQ(longNameLess(&a, &b), c.less) << c.a << " < " << c.b;
  }
}

// A small tree: `app` with a persistent and an own option, a child with
// aliases, an action, its own options (one reusing an inherited name), and
// a hidden child.
std::string appConfig, serveConfig, port;
// The constexpr options below hold the addresses of these variables, which is possible only for
// objects of static storage duration; locals of a test would not compile there.
bool verbose = false, quiet = false;

// Having an action is what matters here, not what it does: `serve` gets a synopsis line with its
// arguments, while `app`, which has none, shows only `app [command]`.
Status succeed(const Run&, Arguments, Io&) {
  return {};
}

constexpr BoolOption kVerbose{.target = &verbose, .longName = "verbose", .usage = "talk more"};
// The backquoted word in the usage text becomes the value's name, giving the row `-c, --config
// file   read file`.
constexpr TextOption kConfig{.target = &appConfig,
                             .longName = "config",
                             .shorthand = "c",
                             .usage = "read `file`",
                             .defaultValue = "/etc/app.conf"};
constexpr BoolOption kQuiet{.target = &quiet, .longName = "quiet", .usage = "say less"};
constexpr TextOption kPort{
    .target = &port, .longName = "port", .usage = "port to listen on", .defaultValue = "8080"};
constexpr TextOption kBind{.target = &serveConfig, .longName = "bind", .usage = "child address"};
// Aliases are one string split at spaces, so this declares `s` and `run`. The options are declared
// with `port` before `bind`, the reverse of the order in which the table prints them.
constexpr Command kServe{.use = "serve [port]",
                         .shortDescription = "Serve files",
                         .aliases = "s run",
                         .options = options<kPort, kBind>,
                         .action = succeed};
constexpr Command kSecret{.use = "secret", .shortDescription = "Secret", .hidden = true};
// The long description already ends in two line breaks. The help text trims them and adds its own
// pair, so one blank line, not two, stands before the usage.
constexpr Command kApp{.use = "app",
                       .shortDescription = "app",
                       .longDescription = "App does things.\n\n",
                       .options = options<kVerbose>,
                       .persistentOptions = options<kConfig, kQuiet>,
                       .children = commands<kServe, kSecret>};

// Null for each name means that the variables of the machine running the tests cannot change a
// default.
const Environment kNoEnvironment = [](const char*) -> const char* { return nullptr; };

// The usage and help texts of the command that `args` select in `tree`.
struct Rendered {
  std::string usage, help;
};
// Both texts are rendered from one run, so they describe the same selected command. The argument
// array is a named local and lives until both are finished.
Rendered render(const Tree& tree, const std::vector<std::string>& args) {
  const std::vector<const char*> arguments = testing::argumentsOf(args);
  Run run;
  testing::startRun(tree, arguments, run, kNoEnvironment);
  return {renderUsage(run), renderHelp(run)};
}

// The command is a template argument, so it and what it refers to must be constants known when
// compiling.
const Tree& appTree() {
  return CompiledTree<kApp>::tree();
}

TEST(RenderHelp, OptionTableOfEveryKind) {
  // The default of an int, a choice and a repeated option as declared; none
  // for an int whose default is 0.
  EXPECT_EQ(render(testing::notesTree(), {}).help, R"(Keeps notes

Usage:
  notes [name...] [flags]

Flags:
      --format string   the output format (one of text, json) (default "text")
  -h, --help            help for notes
      --label strings   labels of the note (default [inbox,todo])
  -n, --limit count     at most count notes (1 to 100) (default 10)
      --offset int      notes to skip
  -t, --tag tag         the tag to add
      --title string    the note's title
)");
}

// The persistent options of `app` belong to `app` itself, so they stand under Flags together with
// its own; a Global Flags section appears only below it. The hidden child is missing from the list
// of commands.
TEST(RenderUsage, CommandWithChildrenAndNoAction) {
  const std::string expected = R"(Usage:
  app [command]

Available Commands:
  serve   Serve files

Flags:
  -c, --config file   read file (default "/etc/app.conf")
  -h, --help          help for app
      --quiet         say less
      --verbose       talk more
)";
  const Rendered rendered = render(appTree(), {});
  EXPECT_EQ(rendered.usage, expected);
  EXPECT_EQ(rendered.help, "App does things.\n\n" + expected);
}

TEST(RenderUsage, ChildWithAliasesOwnAndInheritedOptions) {
  const std::string expected = R"(Usage:
  app serve [port] [flags]

Aliases:
  serve, s, run

Flags:
      --bind string   child address
  -h, --help          help for serve
      --port string   port to listen on (default "8080")

Global Flags:
  -c, --config file   read file (default "/etc/app.conf")
      --quiet         say less
)";
  // Selecting by an alias must not show in the text: the synopsis says `app serve` for all three
  // words.
  for (const char* word : {"serve", "s", "run"}) {
    const Rendered rendered = render(appTree(), {word});
    EXPECT_EQ(rendered.usage, expected) << word;
    EXPECT_EQ(rendered.help, "Serve files\n\n" + expected) << word;
  }
}

TEST(CollectOptions, OwnThenInheritedNearestFirst) {
  const auto names = [](const cli::Run& run, bool inherited) {
    std::string text;
    for (const OptionSpec& option : run.options.options) {
      // The run keeps options in the order they were collected, not the sorted order of the table,
      // so these strings pin the order of declaration. Each name is followed by a space, the last
      // one too.
      if (option.inherited == inherited) (text += option.longName) += " ";
    }
    return text;
  };
  const std::vector<const char*> serveWords = {"serve"};
  cli::Run serve;
  testing::startRun(appTree(), serveWords, serve, kNoEnvironment);
  // `config` and `quiet` reach the child from the root and are inherited.
  EXPECT_EQ(names(serve, false), "port bind help ");
  EXPECT_EQ(names(serve, true), "config quiet ");
  // Looking an option up by name reaches inherited ones as well.
  EXPECT_EQ(serve.option("config")->defaultText, "/etc/app.conf");

  cli::Run app;
  testing::startRun(appTree(), {}, app, kNoEnvironment);
  // Own options come first, then the persistent ones, then `help`, which no command declares.
  EXPECT_EQ(names(app, false), "verbose config quiet help ");
  EXPECT_EQ(names(app, true), "");
  EXPECT_EQ(app.option("config")->defaultText, "/etc/app.conf");
}

// `app` with `serve` as declared by `Child`, its only child.
template <const Command& Child>
constexpr Command kParentOf{.use = "app", .shortDescription = "app", .children = commands<Child>};

constexpr Command kServeWithoutMarker{.use = "serve [port]",
                                      .shortDescription = "Serve files",
                                      .options = options<kPort, kBind>,
                                      .action = succeed,
                                      .omitOptionsMarker = true};
constexpr Command kServeMarkedInUse{.use = "serve [flags] [port]",
                                    .shortDescription = "Serve files",
                                    .options = options<kPort, kBind>,
                                    .action = succeed};

// The `[flags]` marker is added after the use line unless the command turns it off or already has
// the marker in that line. The double line break ends the match, so a marker added in the wrong
// place or twice would fail.
TEST(RenderUsage, SynopsisMarker) {
  EXPECT_TRUE(render(CompiledTree<kParentOf<kServeWithoutMarker>>::tree(), {"serve"})
                  .usage.starts_with("Usage:\n  app serve [port]\n\n"));
  EXPECT_TRUE(render(CompiledTree<kParentOf<kServeMarkedInUse>>::tree(), {"serve"})
                  .usage.starts_with("Usage:\n  app serve [flags] [port]\n\n"));
}

// Children that are all hidden leave neither a synopsis of a command nor a
// list of them.
constexpr Command kAppOfSecrets{
    .use = "app", .shortDescription = "app", .children = commands<kSecret>};

// The Usage heading stays although nothing follows it: there is no action to call and no visible
// child to name.
TEST(RenderUsage, OnlyHiddenChildren) {
  EXPECT_EQ(render(CompiledTree<kAppOfSecrets>::tree(), {}).usage,
            "Usage:\n\nFlags:\n  -h, --help   help for app\n");
}

// The long description wins when it is not empty. White space at its end, U+00A0 included, gives
// way to two line breaks, while white space at its start is kept.
struct Described {
  std::string_view shortDescription;
  std::string_view longDescription;
  std::string_view expected;
};
// A command without either description does not compile.
constexpr std::array<Described, 5> kDescribed = {{
    {"short", "", "short\n\n"},
    {"short", "long", "long\n\n"},
    {"short", " \u3000 long\n\u00a0\t \n", " \u3000 long\n\n"},
    {"short", "\n", "\n\n"},  // not empty before trimming: the long one is taken
    {"", "bad\xff\n", "bad\xff\n\n"},
}};
// A tree needs its command as a template argument, so a loop at run time cannot make these; each
// entry gets an instance of its own.
template <std::size_t I>
constexpr Command kDescribedCommand{.use = "x",
                                    .shortDescription = kDescribed[I].shortDescription,
                                    .longDescription = kDescribed[I].longDescription};

// The pack expands in index order, so the tree at position i belongs to entry i of the table.
template <std::size_t... I>
std::array<const Tree*, sizeof...(I)> describedTrees(std::index_sequence<I...>) {
  return {&CompiledTree<kDescribedCommand<I>>::tree()...};
}

// These commands have no action and no children, so their help ends after the description and the
// whole text can be compared.
TEST(RenderHelp, DescriptionChoiceAndTrimming) {
  const auto trees = describedTrees(std::make_index_sequence<kDescribed.size()>());
  for (std::size_t i = 0; i < kDescribed.size(); ++i) {
    EXPECT_EQ(render(*trees[i], {}).help, kDescribed[i].expected) << i;
  }
}

}  // namespace
}  // namespace mnem::cli
