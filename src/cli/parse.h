// The option parser. It writes nothing: its only outputs are the error it
// returns and the values, changed marks and positionals it leaves in the set.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/error.h"
#include "cli/option.h"

namespace mnem::cli {

// Parses `args` with `options`: long options (--name, --name=value), groups
// of shorthands (-abc, -xvalue, -x=value), the terminator "--", and
// positional words. Stops at the first bad argument with its error. The
// positionals view the argument texts, which must outlive the set's use.
Status parseOptions(OptionSet& options, std::span<const std::string_view> args);

// Converts `text` for the option and assigns it, marking the option changed.
Status setOption(OptionSpec& option, std::string_view text);

// The positions in `args` of the words that can name a subcommand of
// `command`: words that are neither options nor values taken by options,
// up to a terminator. Looks at the command's options with its inherited
// ones merged in.
std::vector<std::size_t> scanCommandWords(std::span<const std::string_view> args,
                                          CommandNode& command);

// The first of those positions, if any.
std::optional<std::size_t> firstCommandWord(std::span<const std::string_view> args,
                                            CommandNode& command);

// The position of the next command word at or after `from`, or
// `args.size()` when there is none; `from` must not be an option's value.
std::size_t nextCommandWord(std::span<const std::string_view> args, const OptionSet& options,
                            std::size_t from);

}  // namespace mnem::cli
