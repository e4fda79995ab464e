// The option grammar: how a word of a command line reads against an option
// set, the parser, and the scan for the words that name commands. Nothing
// here writes to a stream: the outputs are the error returned, the values,
// changed marks and positionals left in the run's set, and the values
// stored in the variables options are bound to.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "cli/error.h"
#include "cli/option.h"

namespace mnem::cli {

enum class WordKind {
  kValue,       // a positional word or an option's value: "", "-", or no leading "-"
  kTerminator,  // "--": the words after it are positional
  kLongOption,  // "--name" or "--name=value"
  kShorthands,  // a group of one-byte names: "-abc", "-xvalue", "-x=value"
};

// One word as the option grammar reads it against a set of options. The
// parser, the command-word scan and the completion of an option's value
// all read words through `readWord`.
struct WordReading {
  WordKind kind = WordKind::kValue;
  // Long option: the name, between "--" and the first "=". Shorthands: the
  // leading run of shorthands of options that take no value.
  std::string_view name{};
  // Shorthands: the group from the first byte after that run; empty when
  // the run is the whole group.
  std::string_view rest{};
  // The option named last: the long option, the one whose shorthand begins
  // `rest`, or else the last of the run; null when that name is unknown.
  const OptionSpec* option = nullptr;
  // Long option: "--no-NAME" of a negatable NAME, which sets it false.
  bool negated = false;
  // A value given in the word itself: after "=", or the bytes after a
  // shorthand that takes a value.
  std::optional<std::string_view> value{};
  // Shorthands: `rest` begins with "test." and is left alone, for test
  // harnesses.
  bool leftAlone = false;
  // Whether the option named last takes the next word as its value. An
  // unknown option is assumed to, unless it is the byte "=", which only
  // ever stands before a value.
  bool takesNextWord = false;
};

WordReading readWord(std::string_view word, const OptionSet& options);

// Parses `args` with `options`: long options (--name, --name=value), groups
// of shorthands (-abc, -xvalue, -x=value), the terminator "--", and
// positional words. Stops at the first bad argument with its error. The
// positionals view the argument texts, which must outlive the set's use.
Status parseOptions(OptionSet& options, Arguments args);

// The position of the first word at or after `from` that can name a
// command, or `args.size()` when there is none: a word that is neither an
// option nor the value of one by `readWord` (an unknown option is assumed
// to take a value), up to a terminator. `from` must not be an option's
// value.
std::size_t nextCommandWord(Arguments args, const OptionSet& options, std::size_t from);

}  // namespace mnem::cli
