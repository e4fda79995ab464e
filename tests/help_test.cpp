#include "cli/help.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/command.h"

namespace mnem::cli {
namespace {

TEST(RenderOptionTable, AlignsSortsAndNotesDefaults) {
  OptionSet set;
  std::string alpha, gamma, hiddenValue, lone;
  bool zeta = false;
  set.addText({.target = &alpha, .longName = "alpha", .usage = "the `dir` to use"});
  set.addBool({.target = &zeta,
               .longName = "Zeta",
               .shorthand = "z",
               .usage = "zeta mode",
               .defaultValue = true});
  set.addText({.target = &gamma,
               .longName = "gamma",
               .shorthand = "g",
               .usage = "line one\nline two",
               .defaultText = "a\"b\t"});
  set.addText(
         {.target = &hiddenValue, .longName = "a-very-long-hidden-option", .usage = "never listed"})
      .hidden = true;
  set.addText({.target = &lone, .longName = "lone", .usage = "a lone ` quote", .defaultText = "x"});

  // Byte order puts capitals first; the widest left column is 20 bytes.
  const std::string expected = R"(  -z, --Zeta           zeta mode (default true)
      --alpha dir      the dir to use
  -g, --gamma string   line one
                       line two (default "a\"b\t")
      --lone string    a lone ` quote (default "x")
)";
  EXPECT_EQ(renderOptionTable(set.options()), expected);
}

TEST(RenderOptionTable, EmptyWhenNothingIsListed) {
  OptionSet set;
  EXPECT_EQ(renderOptionTable(set.options()), "");
  std::string value;
  set.addText({.target = &value, .longName = "secret"}).hidden = true;
  EXPECT_EQ(renderOptionTable(set.options()), "");
}

TEST(LongNameLess, ByteOrder) {
  struct Case {
    std::string_view a, b;
    bool less;
  };
  const Case cases[] = {
      {"a", "b", true},        {"b", "a", false},
      {"a", "a", false},       {"a", "ab", true},
      {"ab", "a", false},      {"", "a", true},
      {"Z", "a", true},        {"z", "\xc3\xa9t\xc3\xa9", true},  // bytes above 0x7F sort last
      {"\xff", "\x80", false}, {"ax", "ay", true},
  };
  for (const Case& c : cases) {
    std::string ignored;
    const OptionSpec a{.longName = c.a, .value = OptionValue::text(&ignored)};
    const OptionSpec b{.longName = c.b, .value = OptionValue::text(&ignored)};
    EXPECT_EQ(longNameLess(&a, &b), c.less) << c.a << " < " << c.b;
  }
}

// A small tree: `app` with a persistent and an own option, a child with
// aliases, an action, its own options (one reusing an inherited name), and
// a hidden child.
struct Tree {
  Tree() {
    app.useString = "app";
    app.shortDescription = "app";
    app.longDescription = "App does things.\n\n";
    app.ownOptions.addBool({.target = &verbose, .longName = "verbose", .usage = "talk more"});
    app.persistentOptions.addText({.target = &appConfig,
                                   .longName = "config",
                                   .shorthand = "c",
                                   .usage = "read `file`",
                                   .defaultText = "/etc/app.conf"});
    app.persistentOptions.addBool({.target = &quiet, .longName = "quiet", .usage = "say less"});

    serve.useString = "serve [port]";
    serve.shortDescription = "Serve files";
    serve.aliases = {"s", "run"};
    serve.action = [](CommandNode&, Arguments, Io&) -> Status { return {}; };
    serve.ownOptions.addText(
        {.target = &port, .longName = "port", .usage = "port to listen on", .defaultText = "8080"});
    serve.ownOptions.addText(
        {.target = &serveConfig, .longName = "config", .usage = "child config"});

    secret.useString = "secret";
    secret.hidden = true;
    app.addChild(serve);
    app.addChild(secret);
    addHelpOption(app);
    addHelpOption(serve);
  }

  CommandNode app, serve, secret;
  std::string appConfig, serveConfig, port;
  bool verbose = false, quiet = false;
};

TEST(RenderUsage, CommandWithChildrenAndNoAction) {
  Tree tree;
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
  EXPECT_EQ(renderUsage(tree.app), expected);
  EXPECT_EQ(renderHelp(tree.app), "App does things.\n\n" + expected);
}

TEST(RenderUsage, ChildWithAliasesOwnAndInheritedOptions) {
  Tree tree;
  const std::string expected = R"(Usage:
  app serve [port] [flags]

Aliases:
  serve, s, run

Flags:
      --config string   child config
  -h, --help            help for serve
      --port string     port to listen on (default "8080")

Global Flags:
      --quiet   say less
)";
  EXPECT_EQ(renderUsage(tree.serve), expected);
  EXPECT_EQ(renderHelp(tree.serve), "Serve files\n\n" + expected);
}

TEST(LocalOptions, SameRecordRule) {
  Tree tree;
  const auto names = [](const std::vector<OptionSpec*>& options) {
    std::string text;
    for (const OptionSpec* option : options) (text += option->longName) += " ";
    return text;
  };
  // The child's own `config` shadows the inherited one; `quiet` reaches the
  // child as the root's very record and so stays inherited.
  EXPECT_EQ(names(localOptions(tree.serve)), "port config help ");
  EXPECT_EQ(names(inheritedOptions(tree.serve)), "quiet ");
  EXPECT_EQ(tree.serve.ownOptions.find("quiet"), tree.app.persistentOptions.find("quiet"));
  EXPECT_NE(tree.serve.ownOptions.find("config"), tree.app.persistentOptions.find("config"));
  EXPECT_EQ(names(inheritedOptions(tree.app)), "");
}

TEST(RenderUsage, SynopsisMarker) {
  Tree tree;
  tree.serve.omitOptionsMarker = true;
  EXPECT_TRUE(renderUsage(tree.serve).starts_with("Usage:\n  app serve [port]\n\n"));
  tree.serve.omitOptionsMarker = false;
  tree.serve.useString = "serve [flags] [port]";
  EXPECT_TRUE(renderUsage(tree.serve).starts_with("Usage:\n  app serve [flags] [port]\n\n"));
}

TEST(RenderHelp, DescriptionChoiceAndTrimming) {
  struct Case {
    std::string shortDescription;
    std::string longDescription;
    std::string expected;
  };
  const Case cases[] = {
      {"", "", ""},
      {"short", "", "short\n\n"},
      {"short", "long", "long\n\n"},
      {"short", " \u3000 long\n\u00a0\t \n", " \u3000 long\n\n"},
      {"short", "\n", "\n\n"},  // not empty before trimming: the long one is taken
      {"", "bad\xff\n", "bad\xff\n\n"},
  };
  for (const Case& c : cases) {
    CommandNode command;
    command.useString = "x";
    command.shortDescription = c.shortDescription;
    command.longDescription = c.longDescription;
    EXPECT_EQ(renderHelp(command), c.expected);
  }
}

}  // namespace
}  // namespace mnem::cli
