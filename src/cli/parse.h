// The option parser. It writes nothing: its only outputs are the error it
// returns and the values, changed marks and positionals it leaves in the set.
#pragma once

#include <cstddef>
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
// ones merged in; stops after `limit` words.
std::vector<std::size_t> scanCommandWords(std::span<const std::string_view> args,
                                          CommandNode& command,
                                          std::size_t limit = static_cast<std::size_t>(-1));

}  // namespace mnem::cli
