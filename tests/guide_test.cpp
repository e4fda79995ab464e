// The worked example of docs/adding-a-command.md: the guide's code is
// compiled in here (guide_example.h is made from it), and each command line
// that the guide shows in a console block is answered by the example's
// commands under a root set up with HOME=/home/u; standard output and
// standard error, in their merged order, must be the block's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "guide_example.h"
#include "root_run.h"

namespace mnem {
namespace {

struct Example {
  std::vector<std::string> args;  // the words after "$ mnem", split at spaces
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
      example.args.push_back(guide.substr(word + 1, end - word - 1));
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
  ASSERT_EQ(examples.size(), 4u);
  for (const Example& example : examples) {
    testing::RootRun run;
    const cmd::TagCommands tags(run.root);
    EXPECT_EQ(run.run(example.args).merged, example.output)
        << ::testing::PrintToString(example.args);
  }
}

}  // namespace
}  // namespace mnem
