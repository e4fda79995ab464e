// The worked example of docs/adding-a-command.md: the guide's code is
// compiled in here (guide_example.h is made from it), and each command line
// that the guide shows in a console block is answered by a root with the
// guide's command under it, with HOME=/home/u; standard output and standard
// error, in their merged order, must be the block's text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "arguments.h"
#include "cli/compile.h"
#include "cmd/root.h"
#include "files.h"
#include "guide_example.h"
#include "memory_io.h"

namespace mnem {
namespace {

constexpr std::initializer_list<const cli::Command*> kGuideCommands = {&cmd::searchCmd};
constexpr cli::Command kGuideRoot =
    cmd::rootCommand({kGuideCommands.begin(), kGuideCommands.size()});

const cli::Tree& guideTree() {
  return cli::CompiledTree<kGuideRoot>::tree();
}

struct Example {
  std::vector<std::string> args;  // the words after "$ mnem", split at spaces; '' is empty
  std::string output;
};

std::vector<Example> consoleExamples(const std::string& guide) {
  static constexpr std::string_view kOpen = "```console\n$ mnem";
  std::vector<Example> examples;
  for (std::size_t at = guide.find(kOpen); at != std::string::npos; at = guide.find(kOpen, at)) {
    at += kOpen.size();
    const std::size_t lineEnd = guide.find('\n', at);
    const std::size_t close = guide.find("```\n", lineEnd);
    Example example;
    for (std::size_t word = at; word < lineEnd;) {
      const std::size_t end = std::min(guide.find(' ', word + 1), lineEnd);
      const std::string text = guide.substr(word + 1, end - word - 1);
      example.args.push_back(text == "''" ? "" : text);
      word = end;
    }
    example.output = guide.substr(lineEnd + 1, close - lineEnd - 1);
    examples.push_back(example);
    at = close;
  }
  return examples;
}

TEST(Guide, CommandLinesAnswerAsShown) {
  const std::vector<Example> examples = consoleExamples(testing::readFile(MNEM_GUIDE));
  ASSERT_EQ(examples.size(), 6u);
  for (const Example& example : examples) {
    testing::MemoryIo memory;
    memory.env = {{"HOME", "/home/u"}};
    (void)cmd::answer(guideTree(), testing::argumentsOf(example.args), memory.io);
    EXPECT_EQ(memory.merged, example.output) << ::testing::PrintToString(example.args);
  }
}

TEST(Guide, TheTreeIsSound) {
  EXPECT_EQ(cli::checkDefinitions(guideTree()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mnem
