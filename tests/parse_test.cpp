/*
 * Checks how argument words turn into option values, change marks and positionals, or into an
 * error message, and which words a scan picks as command words. The parse cases hand an `Options`
 * object and the words to `run`, which calls `parseOptions` and flattens the result into one line
 * for comparison. Tables use a new object for each case because values and marks survive a parse;
 * one test reuses an object to pin exactly that. The scan cases go through `commandWords` on a set
 * without variables, as they look only at positions.
 */
#include "cli/parse.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arguments.h"

namespace mnem::cli {
namespace {

// An option of a run's set: its declaration as the set holds it.
OptionSpec option(const ValueKind& kind, std::string_view longName, std::string_view shorthand,
                  void* target, std::string defaultText = {}) {
  // The kind is held by address, which lets `summary` tell kinds apart by comparing pointers, so
  // `kind` must outlive the spec.
  return {.longName = longName,
          .shorthand = shorthand,
          .kind = &kind,
          .defaultText = std::move(defaultText),
          .target = target};
}

// The root's options: two text options without shorthands and help (-h);
// plus, where a case needs one, a text option with a shorthand. Each starts
// with its default, as a run's options do.
struct Options {
  // The set points at this object's own members, so a copy would still read and write the
  // variables of the original. Create it in place and pass it by reference.
  explicit Options(bool withShortValue = false) {
    set.options = {option(kTextKind, "vault", "", &vault, "V"),
                   option(kTextKind, "db", "", &db, "D"),
                   option(kBoolKind, "help", "h", &help, "false")};
    // Added last, so `name=` stands after `help=` in the summary, and only in the tests that ask
    // for it.
    if (withShortValue) set.options.push_back(option(kTextKind, "name", "n", &name));
    // Writes the default texts to the variables, so that an untouched parse reads `vault=V db=D
    // help=false`. It has to follow the `push_back`, or `name` would be left out.
    for (OptionSpec& option : set.options) assignDefault(option);
  }

  // The parse results in one line: each option (a star marks it changed)
  // with the value its variable holds, then the positionals between
  // brackets.
  [[nodiscard]] std::string summary() const {
    std::string text;
    for (const OptionSpec& option : set.options) {
      // The target is a `void*`, so the kind decides the cast. Anything but `kBoolKind` is read as
      // a string; an option of another kind needs its own branch here first.
      const std::string value = option.kind == &kBoolKind
                                    ? (*static_cast<const bool*>(option.target) ? "true" : "false")
                                    : *static_cast<const std::string*>(option.target);
      text += option.longName;
      // The mark tells a given value from a default with the same text: `--vault V` yields
      // `vault*=V`, no option yields `vault=V`.
      text += (option.changed ? "*=" : "=") + value + " ";
    }
    text += "[";
    for (std::size_t i = 0; i < set.positionals.size(); ++i) {
      // Empty words stay visible only through their commas: "" and "-" give `[,-]`, while a single
      // "" gives `[]`, the same as no positional.
      text += (i > 0 ? "," : "") + std::string(set.positionals[i]);
    }
    return text + "]";
  }

  std::string vault, db, name;
  bool help = false;
  OptionSet set;
};

struct Case {
  // The words after the program name; the first one is already parsed.
  std::vector<std::string> args;
  std::string expected;  // the summary after success, or "error: " and the message
};

// Does not reset `options`, so a caller that needs a clean start passes a new object.
std::string run(Options& options, const std::vector<std::string>& args) {
  const std::vector<const char*> arguments = testing::argumentsOf(args);
  // A status that tests true is a failure. The values are then left out of the result, and a test
  // that wants them calls `summary` itself.
  if (auto error = parseOptions(options.set, arguments)) return "error: " + error->message();
  // Built before returning, while the texts the positionals view are still alive, even when `args`
  // is a temporary of the call.
  return options.summary();
}

// A text option takes the next word whatever it looks like, so in `--vault -- --db x` the first
// `--` is a value and `--db` is still parsed. A boolean never takes the next word: `--help false`
// sets true and leaves "false" as a positional.
TEST(ParseOptions, Grammar) {
  // Words with `test.` at the start of a shorthand group are skipped without a mark or an error.
  // `-test.` leaves the following "x" a positional, and `-htest.x` sets help before the rest is
  // skipped.
  const Case cases[] = {
      {{}, "vault=V db=D help=false []"},
      {{"a", "--vault", "x", "b"}, "vault*=x db=D help=false [a,b]"},
      {{"", "-", "help", "completion"}, "vault=V db=D help=false [,-,help,completion]"},
      {{"--vault=a=b"}, "vault*=a=b db=D help=false []"},
      {{"--vault="}, "vault*= db=D help=false []"},
      {{"--vault", ""}, "vault*= db=D help=false []"},
      {{"--vault", "V"}, "vault*=V db=D help=false []"},
      {{"--vault", "a", "--vault", "b"}, "vault*=b db=D help=false []"},
      {{"--vault", "--db"}, "vault*=--db db=D help=false []"},
      {{"--vault", "--", "--db", "x"}, "vault*=-- db*=x help=false []"},
      {{"--vault", " -x "}, "vault*= -x  db=D help=false []"},
      {{"--", "--nosuch", "-h"}, "vault=V db=D help=false [--nosuch,-h]"},
      {{"--"}, "vault=V db=D help=false []"},
      {{"a", "--", "--", "b"}, "vault=V db=D help=false [a,--,b]"},
      {{"--help"}, "vault=V db=D help*=true []"},
      {{"--help", "false"}, "vault=V db=D help*=true [false]"},
      {{"--help=false"}, "vault=V db=D help*=false []"},
      {{"-h=0"}, "vault=V db=D help*=false []"},
      {{"-hh"}, "vault=V db=D help*=true []"},
      {{"--help=TRUE"}, "vault=V db=D help*=true []"},
      {{"--help=t", "--help=F"}, "vault=V db=D help*=false []"},
      {{"-test.v"}, "vault=V db=D help=false []"},
      {{"-test.", "x"}, "vault=V db=D help=false [x]"},
      {{"-htest.x"}, "vault=V db=D help*=true []"},
      {{"-h", "--vault", "x"}, "vault*=x db=D help*=true []"},
      {{"\xff", "\n"}, "vault=V db=D help=false [\xff,\n]"},
  };
  for (const Case& c : cases) {
    // Anew for each case, or the values and stars of earlier cases would show up in this summary.
    Options options;
    EXPECT_EQ(run(options, c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// Shorthands are read one byte at a time, and the message shows the rest of the group from the
// failing one: `-help` accepts h, then reports 'e' in `-elp`. For `-é` the first UTF-8 byte, 0xC3,
// is reported alone, as the character with that number, Ã.
TEST(ParseOptions, Errors) {
  // In a group, "=" separates a value only when something follows it. `-h=0` is a value, but in
  // `-h=` the "=" is itself looked up as a shorthand and refused, unlike `--help=`, which fails on
  // converting an empty text.
  const Case cases[] = {
      {{"---"}, "error: bad flag syntax: ---"},
      {{"---vault"}, "error: bad flag syntax: ---vault"},
      {{"--=x"}, "error: bad flag syntax: --=x"},
      {{"--nosuch"}, "error: unknown flag: --nosuch"},
      {{"--Vault"}, "error: unknown flag: --Vault"},
      {{"--vaul"}, "error: unknown flag: --vaul"},
      {{"--version"}, "error: unknown flag: --version"},
      {{"--nosuch=1"}, "error: unknown flag: --nosuch"},
      {{"--vault"}, "error: flag needs an argument: --vault"},
      {{"a", "--db"}, "error: flag needs an argument: --db"},
      {{"-v"}, "error: unknown shorthand flag: 'v' in -v"},
      {{"-d"}, "error: unknown shorthand flag: 'd' in -d"},
      {{"-x"}, "error: unknown shorthand flag: 'x' in -x"},
      {{"-="}, "error: unknown shorthand flag: '=' in -="},
      {{"-vault"}, "error: unknown shorthand flag: 'v' in -vault"},
      {{"-help"}, "error: unknown shorthand flag: 'e' in -elp"},
      {{"-h="}, "error: unknown shorthand flag: '=' in -="},
      {{"-test"}, "error: unknown shorthand flag: 't' in -test"},
      {{"-\t"}, "error: unknown shorthand flag: '\\t' in -\t"},
      {{"-é"}, "error: unknown shorthand flag: 'Ã' in -é"},
      {{"-\xff\xfe"}, "error: unknown shorthand flag: 'ÿ' in -\xff\xfe"},
      {{"-'"}, "error: unknown shorthand flag: '\\'' in -'"},
      {{"--help=yes"},
       R"(error: invalid argument "yes" for "-h, --help" flag: parseBool: parsing "yes": invalid syntax)"},
      {{"--help="},
       R"(error: invalid argument "" for "-h, --help" flag: parseBool: parsing "": invalid syntax)"},
      {{"-h=x"},
       R"(error: invalid argument "x" for "-h, --help" flag: parseBool: parsing "x": invalid syntax)"},
      {{"--help=tRUE"},
       R"(error: invalid argument "tRUE" for "-h, --help" flag: parseBool: parsing "tRUE": invalid syntax)"},
      {{"--help= true"},
       R"(error: invalid argument " true" for "-h, --help" flag: parseBool: parsing " true": invalid syntax)"},
      {{"--help=\"\x01\xff"},
       R"(error: invalid argument "\"\x01\xff" for "-h, --help" flag: parseBool: parsing "\"\x01\xff": invalid syntax)"},
      // The first error wins, whatever follows, and the help option does not stop the parse.
      {{"-h", "--nosuch"}, "error: unknown flag: --nosuch"},
      {{"--nosuch", "-h"}, "error: unknown flag: --nosuch"},
      {{"-h", "--vault"}, "error: flag needs an argument: --vault"},
      {{"--nosuch", "---"}, "error: unknown flag: --nosuch"},
  };
  for (const Case& c : cases) {
    Options options;
    EXPECT_EQ(run(options, c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// A shorthand that takes a value ends its group: the rest of the word is the value, so `-nh` sets
// name to "h" and leaves help alone. With nothing left, the next word is taken, even `-x`; with no
// next word the parse fails.
TEST(ParseOptions, ShorthandsThatTakeValues) {
  const Case cases[] = {
      {{"-nx"}, "vault=V db=D help=false name*=x []"},
      {{"-n", "-x"}, "vault=V db=D help=false name*=-x []"},
      {{"-n=x"}, "vault=V db=D help=false name*=x []"},
      {{"-n="}, "vault=V db=D help=false name*== []"},  // "=" is the attached value
      {{"-n=="}, "vault=V db=D help=false name*== []"},
      {{"-hnx"}, "vault=V db=D help*=true name*=x []"},
      {{"-hn", "x"}, "vault=V db=D help*=true name*=x []"},
      {{"-nh"}, "vault=V db=D help=false name*=h []"},
      {{"-n"}, "error: flag needs an argument: 'n' in -n"},
      {{"-hn"}, "error: flag needs an argument: 'n' in -n"},
      {{"-hhn"}, "error: flag needs an argument: 'n' in -n"},
  };
  for (const Case& c : cases) {
    // `true` adds the `name` option with shorthand n, which these cases need.
    Options options(true);
    EXPECT_EQ(run(options, c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

// A failed parse undoes nothing, and a later parse on the same set starts from what the earlier
// one left.
TEST(ParseOptions, StateAfterAnErrorAndAcrossParses) {
  // One object for both parses on purpose.
  Options options;
  // The positionals view the argument texts, so these must outlive them.
  const std::vector<std::string> args = {"a", "--vault", "x", "b", "-help", "c"};
  // In `-help` the h is applied before the e fails, so help is already true when the error is
  // returned, and "c" is never reached.
  EXPECT_EQ(run(options, args), "error: unknown shorthand flag: 'e' in -elp");
  // What preceded the error stays: the vault value, the help mark and the positionals a and b.
  EXPECT_EQ(options.summary(), "vault*=x db=D help*=true [a,b]");
  // Values and marks carry over; the positionals are replaced.
  EXPECT_EQ(run(options, {"--help=false", "d"}), "vault*=x db=D help*=false [d]");
}

// The star must mean that a value was stored, so a text that does not convert may not set it.
TEST(ParseOptions, FailedConversionLeavesTheMarkUntouched) {
  Options options;
  EXPECT_EQ(
      run(options, {"--help=maybe"}),
      R"(error: invalid argument "maybe" for "-h, --help" flag: parseBool: parsing "maybe": invalid syntax)");
  EXPECT_FALSE(options.set.find("help")->changed);
}

// Guards the parser at sizes where recursion per word or per letter, or fixed buffers, would
// break.
TEST(ParseOptions, HugeArgumentListsAndArguments) {
  std::vector<std::string> args;
  for (int i = 0; i < 50000; ++i) {
    // The last of the 50000 values, 49999, must win, while the "w" words between them collect as
    // positionals.
    args.emplace_back("--vault=" + std::to_string(i));
    args.emplace_back("w");
  }
  // One word of a dash and 1048576 times h, a single group that sets the same boolean again and
  // again.
  args.push_back(std::string(1 << 20, 'h').insert(0, "-"));
  Options options;
  const std::string summary = run(options, args);
  // Only the beginning is checked, and a failure prints just 80 characters of a summary that lists
  // 50000 words.
  EXPECT_TRUE(summary.starts_with("vault*=49999 db=D help*=true [w,w,")) << summary.substr(0, 80);

  Options failing;
  const std::string longName = std::string(1 << 20, 'x');
  // The name must come back whole in the message, cut at the "=" and without the value.
  EXPECT_EQ(run(failing, {"--" + longName + "=v"}), "error: unknown flag: --" + longName);
}

// Every command word of `args`, by repeated scans.
std::vector<std::size_t> commandWords(const std::vector<std::string>& args,
                                      const OptionSet& options) {
  const std::vector<const char*> arguments = testing::argumentsOf(args);
  std::vector<std::size_t> words;
  // An index at or past the end means there is no further command word. Resuming at `at + 1`
  // starts right behind a command word, never inside an option and its value, so the scan cannot
  // mistake a value for a command word.
  for (std::size_t at = nextCommandWord(arguments, options, 0); at < arguments.size();
       at = nextCommandWord(arguments, options, at + 1)) {
    words.push_back(at);
  }
  return words;
}

// Finding the command must skip option values without converting them, and has to cope with
// options the set does not know: `--nosuch x a` treats x as a value and finds "a" at index 2.
TEST(NextCommandWord, OptionsOfEveryFormBeforeTheCommandWord) {
  // A text option with and without a shorthand, two booleans.
  OptionSet options;
  // The targets are null because the scan needs only names and kinds. This set must not be given
  // to `assignDefault` or `parseOptions`, which store values.
  options.options = {
      option(kTextKind, "vault", "", nullptr), option(kTextKind, "name", "n", nullptr),
      option(kBoolKind, "help", "h", nullptr), option(kBoolKind, "verbose", "v", nullptr)};
  const struct {
    std::vector<std::string> args;
    // Indexes into `args`, in rising order. The list is empty for `-- a`, since nothing after the
    // terminator counts as a command word.
    std::vector<std::size_t> words;
  } cases[] = {
      {{}, {}},
      {{"a", "b"}, {0, 1}},
      {{"--vault", "x", "a"}, {2}},
      {{"--vault=x", "a"}, {1}},
      {{"--help", "a", "b"}, {1, 2}},
      {{"--help=false", "a"}, {1}},
      {{"-h", "a", "b"}, {1, 2}},
      {{"-hv", "a"}, {1}},
      {{"-n", "x", "a"}, {2}},
      {{"-nx", "a"}, {1}},
      {{"-n=x", "a"}, {1}},
      {{"-hn", "x", "a"}, {2}},  // the last shorthand of a group takes the next word
      {{"-vhn", "x", "a"}, {2}},
      {{"-hnx", "a"}, {1}},
      {{"-nh", "a"}, {1}},  // "h" is the value of n
      {{"-h=1", "a"}, {1}},
      // Unknown options are assumed to take a value: the next word when they
      // end the word, else the rest of the word.
      {{"--nosuch", "x", "a"}, {2}},
      {{"-x", "y", "a"}, {2}},
      {{"-hx", "y", "a"}, {2}},
      {{"-xh", "a"}, {1}},
      {{"-x=1", "a"}, {1}},
      {{"---x", "y", "a"}, {2}},
      {{"--=x", "a"}, {1}},
      {{"-=", "a"}, {1}},  // "=" only ever stands before a value
      {{"-h=", "a"}, {1}},
      {{"-test.v", "a"}, {1}},
      {{"-htest.n", "a"}, {1}},
      {{"-", "", "a"}, {2}},  // positional words that name no command
      {{"a", "--", "b"}, {0}},
      {{"--", "a"}, {}},
      {{"--vault", "--", "a"}, {2}},  // a value is no terminator
  };
  for (const auto& c : cases) {
    EXPECT_EQ(commandWords(c.args, options), c.words) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace mnem::cli
