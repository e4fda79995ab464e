// Renderers of the help and usage texts of the command a run selected. They
// build text and never touch the process's streams.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/option.h"

namespace mnem::cli {

// The description (long, else short) without trailing white space and two
// newlines, then the usage text when the command can run or has children.
std::string renderHelp(const Run& run);

// "Usage:" with the synopsis, aliases, subcommands and option sections that
// apply; always ends with exactly one newline.
std::string renderUsage(const Run& run);

// The report of a run that failed: "Error: <message>", the usage text and
// an empty line.
std::string renderErrorReport(const Run& run, std::string_view message);

// One aligned line per visible option, sorted by long name; empty when no
// option is listed.
std::string renderOptionTable(std::span<const OptionSpec* const> options);

}  // namespace mnem::cli
