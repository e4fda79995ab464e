// The value kinds, seen through whole command lines on a tree with an
// option of each: what a value converts to, and the message of one that
// does not.
#include "cli/option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_io.h"
#include "notes_tree.h"

namespace mnem {
namespace {

using testing::kNotesDefaults;
using testing::MemoryIo;
using testing::Outcome;

// Cases share the global `notesValues`, so the expected lines hold only if each run sets the
// defaults again before its parse: the `--offset` cases expect `limit=10` although the case before
// them set the limit to 7.
Outcome runNotes(const std::vector<std::string>& args) {
  // New streams for each call, so the output and the write count of one case never reach the next.
  MemoryIo memory;
  return testing::answerInMemory(testing::notesTree(), args, memory);
}

// `kNotesDefaults` with `from` replaced by `to`.
std::string notesWith(std::string_view from, std::string_view to) {
  // A copy, since `replace` edits in place and the defaults are shared by the cases.
  std::string line = kNotesDefaults;
  // Only the first match is replaced. A `from` that does not occur makes `find` return npos, and
  // `replace` then throws std::out_of_range, so a mistyped fragment fails the test instead of
  // comparing against the unchanged defaults.
  return line.replace(line.find(from), from.size(), to);
}

// The exact match covers two things at once: the converted value, and that the bound variables
// agree with the values the run keeps, because `writeNotes` writes a longer text with both lines
// when they differ.
TEST(ValueKinds, ValuesThatConvert) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{}, kNotesDefaults},
      // Whole numbers, the ends of the range included, a sign allowed.
      {{"--limit", "1"}, notesWith("limit=10", "limit=1")},
      {{"-n100"}, notesWith("limit=10", "limit=100")},
      {{"--limit=+7"}, notesWith("limit=10", "limit=7")},
      {{"--offset", "-5"}, notesWith("offset=0", "offset=-5")},
      {{"--offset=-9223372036854775808"}, notesWith("offset=0", "offset=-9223372036854775808")},
      {{"--offset", "9223372036854775807"}, notesWith("offset=0", "offset=9223372036854775807")},
      {{"--format", "json"}, notesWith("format=text", "format=json")},
      {{"--format=json", "--format", "text"}, kNotesDefaults},
      // Each occurrence is added; values are never split.
      {{"-t", "a", "--tag=b,c", "-td"}, notesWith("tag=[]", R"(tag=["a" "b,c" "d"])")},
      {{"--tag="}, notesWith("tag=[]", R"(tag=[""])")},
      // The first occurrence replaces the default list.
      {{"--label", "x"}, notesWith(R"(label=["inbox" "todo"])", R"(label=["x"])")},
      {{"--label", "x", "--label=inbox"}, notesWith(R"(["inbox" "todo"])", R"(["x" "inbox"])")},
      {{"--title", "Plans", "a", "b"},
       notesWith(R"(title="" args=[])", R"(title="Plans" args=["a" "b"])")},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runNotes(c.args);
    // The loop reports the same source line for each case, so the words are printed to tell which
    // one failed.
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, 0) << line;
    EXPECT_EQ(outcome.out, c.line) << line;
    EXPECT_EQ(outcome.err, "") << line;
  }
}

// Expects a refused value to end the run with status 1 and nothing on stdout, so the action must
// not have written its line.
TEST(ValueKinds, ValuesThatDoNotConvert) {
  // The option is named with its shorthand first, as `limit` has one. `offset`, `format` and
  // `title` have none, so their cases spell the message out with the long name alone.
  const auto limit = [](std::string_view value, std::string_view reason) {
    return "invalid argument " + cli::quoteText(value) +
           " for \"-n, --limit\" flag: " + std::string(reason);
  };
  // The value appears twice, as the argument and again in the reason: "abc" gives `invalid
  // argument "abc" for "-n, --limit" flag: parseInt: parsing "abc": invalid syntax`.
  const auto syntax = [&](std::string_view value) {
    return limit(value, "parseInt: parsing " + cli::quoteText(value) + ": invalid syntax");
  };
  const struct {
    std::vector<std::string> args;
    // Without the "Error: " prefix, which the comparison below adds.
    std::string message;
  } cases[] = {
      {{"--limit", "abc"}, syntax("abc")},
      {{"--limit="}, syntax("")},
      {{"--limit", "+"}, syntax("+")},
      {{"--limit", "+-3"}, syntax("+-3")},
      {{"--limit", "1.5"}, syntax("1.5")},
      {{"--limit", " 3"}, syntax(" 3")},
      {{"--limit", "3 "}, syntax("3 ")},
      {{"--limit", "0x10"}, syntax("0x10")},
      {{"-n", "99999999999999999999"},
       limit("99999999999999999999",
             R"(parseInt: parsing "99999999999999999999": value out of range)")},
      {{"--offset=9223372036854775808"},
       R"(invalid argument "9223372036854775808" for "--offset" flag: parseInt: parsing "9223372036854775808": value out of range)"},
      {{"--limit", "0"}, limit("0", "0 is not between 1 and 100")},
      {{"--limit", "101"}, limit("101", "101 is not between 1 and 100")},
      {{"--limit=-1"}, limit("-1", "-1 is not between 1 and 100")},
      {{"--limit"}, "flag needs an argument: --limit"},
      {{"--format", "xml"},
       R"(invalid argument "xml" for "--format" flag: must be one of [text json])"},
      {{"--format", "JSON"},
       R"(invalid argument "JSON" for "--format" flag: must be one of [text json])"},
      {{"--format="}, R"(invalid argument "" for "--format" flag: must be one of [text json])"},
      {{"--title", "a/b"}, R"(invalid argument "a/b" for "--title" flag: a title holds no slash)"},
      // The first bad value ends the parse.
      {{"--format", "xml", "--limit", "0"},
       R"(invalid argument "xml" for "--format" flag: must be one of [text json])"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runNotes(c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, 1) << line;
    EXPECT_EQ(outcome.out, "") << line;
    // Only the first line of stderr is compared; whatever follows it is left unchecked. Without a
    // newline, `find` gives npos and `substr` keeps the whole text.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "Error: " + c.message) << line;
  }
}

}  // namespace
}  // namespace mnem
