// Answering one command line inside a test: the streams in memory, an
// environment of the test's own, and no state left from an earlier line,
// the variables that options are bound to included. A command's test is then
// a row of a table: the words, the environment, the status and the texts.
//
//   const auto answer = cli::testing::answerLine(tree, {"list", "-n", "3"}, {{"HOME", "/h"}});
//   EXPECT_EQ(answer.out, "limit=3\n");
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/execute.h"

namespace mnem::cli::testing {

struct Answer {
  int status = 0;
  std::string out;
  std::string err;
  std::string merged;  // both, in the order they were written
};

using Variables = std::map<std::string, std::string>;

// How a program's `main` answers: the frame's answer, then its exit status.
using Answerer = int (*)(const Tree& tree, Arguments args, Io& io);

// Answers `args` (the words after the program's name) on `tree` with the
// environment `env` (nothing else is set), after every variable an option
// of the tree is bound to got its default again. Without `answerer`, the
// status is 0 when the frame answers without an error, else 1.
Answer answerLine(const Tree& tree, const std::vector<std::string>& args, const Variables& env,
                  Answerer answerer = nullptr);

// Gives every variable bound to an option of the tree its default in `env`.
void resetBoundVariables(const Tree& tree, const Environment& env);

}  // namespace mnem::cli::testing
