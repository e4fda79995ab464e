// The check of a declared tree: none of its faults for the program's tree
// and the tests' own, and each fault of a tree seeded with them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/compile.h"
#include "cmd/root.h"
#include "notes_tree.h"

namespace mnem {
namespace {

using Faults = std::vector<std::string>;

TEST(CheckDefinitions, SoundTreesHaveNoFault) {
  EXPECT_EQ(cli::checkDefinitions(cmd::programTree()), Faults{});
  EXPECT_EQ(cli::checkDefinitions(testing::notesTree()), Faults{});
}

// `app` with a persistent option -c; `serve` repeats an option's long name
// and the inherited shorthand, and has a bad choice default and an int
// default outside its range; `list` has an alias that another child's name
// takes; `bare` has no description.
std::string faultyText, faultyChoice;
long long faultyNumber = 0;

constexpr std::array<std::string_view, 2> kFaultyChoices = {"text", "json"};

constexpr std::array<cli::Option, 1> kFaultyAppOptions = {
    cli::TextOption{.target = &faultyText, .longName = "config", .shorthand = "c", .usage = "x"},
};
constexpr std::array<cli::Option, 4> kFaultyServeOptions = {
    cli::TextOption{.target = &faultyText, .longName = "port", .usage = "x"},
    cli::TextOption{.target = &faultyText, .longName = "port", .usage = "y"},
    cli::TextOption{.target = &faultyText, .longName = "cert", .shorthand = "c", .usage = "x"},
    cli::ChoiceOption{.target = &faultyChoice,
                      .longName = "format",
                      .usage = "x",
                      .choices = kFaultyChoices,
                      .defaultText = "xml"},
};
constexpr std::array<cli::Option, 1> kFaultyServePersistent = {
    cli::IntOption{.target = &faultyNumber,
                   .longName = "workers",
                   .usage = "x",
                   .defaultValue = 0,
                   .min = 1,
                   .max = 8},
};
constexpr std::array<std::string_view, 1> kListAliases = {"ls"};

constexpr cli::Command kFaultyServe{.use = "serve",
                                    .shortDescription = "x",
                                    .options = kFaultyServeOptions,
                                    .persistentOptions = kFaultyServePersistent};
constexpr cli::Command kFaultyList{.use = "list", .shortDescription = "x", .aliases = kListAliases};
constexpr cli::Command kFaultyLs{.use = "ls", .shortDescription = "x"};
constexpr cli::Command kFaultyBare{.use = "bare"};
constexpr std::array<const cli::Command*, 4> kFaultyChildren = {&kFaultyServe, &kFaultyList,
                                                                &kFaultyLs, &kFaultyBare};
constexpr cli::Command kFaultyApp{.use = "app",
                                  .shortDescription = "x",
                                  .persistentOptions = kFaultyAppOptions,
                                  .children = kFaultyChildren};

TEST(CheckDefinitions, EachSeededFaultIsReported) {
  const Faults expected = {
      R"(app serve --workers: default "0": 0 is not between 1 and 8)",
      "app serve --port: long name declared twice",
      "app serve --cert: shorthand -c also names --config",
      R"(app serve --format: default "xml": must be one of [text json])",
      "app bare: no description",
      "app: two subcommands called ls",
  };
  EXPECT_EQ(cli::checkDefinitions(cli::CompiledTree<kFaultyApp>::tree()), expected);
}

}  // namespace
}  // namespace mnem
