/*
 * Builds the help text, usage text, error report and option table as strings, reading the run and
 * leaving all output to the caller. The three texts that take a run share appendUsage, which
 * splits the run's options into local and inherited ones and sends each list through
 * appendOptionsSection to appendOptionTable. The run needs a non-empty path, and its options must
 * already be collected, since the option sections show only what run.options holds. Sections
 * within the usage text open with their own line breaks and end without one; appendUsage adds the
 * single closing newline.
 */
#include "cli/help.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/text.h"

namespace mnem::cli {
namespace {

using OptionList = std::vector<const OptionSpec*>;

bool anyVisible(const OptionList& options) {
  return std::any_of(options.begin(), options.end(),
                     [](const OptionSpec* option) { return !option->hidden; });
}

// The formatted default, empty when the option table shows none.
std::string shownDefault(const OptionSpec& option) {
  return option.kind->format(option, option.defaultText);
}

constexpr std::string_view kNegation = "[no-]";

// The left column is "  -s, --name" or "      --name" ("--[no-]name" when
// negatable), then " value".
std::size_t leftColumnWidth(const OptionSpec& option, std::string_view valueName) {
  // Both forms of the left column take 8 bytes up to the name, counting one byte for the
  // shorthand. With longName "limit" and value name "int" the width is 8 + 5 + 1 + 3 = 17. This
  // sum must match what appendLeftColumn writes, or the usage column goes out of line.
  return 8 + (option.negatable ? kNegation.size() : 0) + option.longName.size() +
         (valueName.empty() ? 0 : 1 + valueName.size());
}

// What the declaration knows besides the usage text: " (one of a, b)",
// " (1 to 500)", " (env NAME)", " (required)"; empty for none.
std::string declaredNotes(const OptionSpec& option) {
  std::string notes;
  if (!option.choices.empty()) {
    notes += " (one of ";
    std::string_view separator;
    for (const std::string_view choice : option.choices) {
      notes.append(separator).append(choice);
      separator = ", ";
    }
    notes += ')';
  }
  // The extreme values of long long mean "no bound", so a minimum of 1 with the maximum left at
  // LLONG_MAX gives " (at least 1)", and both extremes give no note.
  const bool low = option.min != LLONG_MIN;
  const bool high = option.max != LLONG_MAX;
  if (low && high) {
    notes +=
        concat({" (", NumberText(option.min).view(), " to ", NumberText(option.max).view(), ")"});
  } else if (low || high) {
    notes += concat({low ? " (at least " : " (at most ",
                     NumberText(low ? option.min : option.max).view(), ")"});
  }
  return notes;
}

// Notes after the default.
std::string laterNotes(const OptionSpec& option) {
  std::string notes;
  if (!option.env.empty()) notes += concat({" (env ", option.env, ")"});
  if (option.required) notes += " (required)";
  return notes;
}

void appendLeftColumn(std::string& out, const OptionSpec& option, std::string_view valueName) {
  // The six spaces stand in for "  -s, ", so long names line up whether or not there is a
  // shorthand.
  if (option.shorthand.empty()) {
    out += "      --";
  } else {
    out += "  -";
    out += option.shorthand;
    out += ", --";
  }
  if (option.negatable) out += kNegation;
  out += option.longName;
  if (!valueName.empty()) {
    out += ' ';
    out += valueName;
  }
}

// Appends `text`, with `indent` spaces after each newline in it.
void appendIndented(std::string& out, std::string_view text, std::size_t indent) {
  // For "a\nb" and an indent of 4 this appends "a\n", four spaces, then "b". Text without a
  // newline skips the loop and is appended as it is.
  for (std::size_t newline = text.find('\n'); newline != std::string_view::npos;
       newline = text.find('\n')) {
    out += text.substr(0, newline + 1);
    out.append(indent, ' ');
    text.remove_prefix(newline + 1);
  }
  out += text;
}

// Sorts `options` in place.
void appendOptionTable(std::string& table, OptionList& options) {
  std::sort(options.begin(), options.end(), longNameLess);
  struct Row {
    const OptionSpec* option;
    ShownUsage usage;
    std::size_t leftWidth;
  };
  // Two passes are needed: the widest left column must be known before the first row can be
  // padded. Hidden options get no row, so they don't widen the table either.
  std::vector<Row> rows;
  rows.reserve(options.size());
  std::size_t width = 0;
  for (const OptionSpec* option : options) {
    if (option->hidden) continue;
    const ShownUsage usage = showUsage(*option);
    rows.push_back({option, usage, leftColumnWidth(*option, usage.valueName)});
    width = std::max(width, rows.back().leftWidth);
  }
  const std::size_t indent = width + 3;
  for (const Row& row : rows) {
    appendLeftColumn(table, *row.option, row.usage.valueName);
    // No row is wider than `width`, so the subtraction cannot wrap and leaves at least 3 spaces:
    // widths 17 and 12 get 3 and 8.
    table.append(indent - row.leftWidth, ' ');
    for (const std::string_view piece : {row.usage.head, row.usage.name, row.usage.tail}) {
      appendIndented(table, piece, indent);
    }
    appendIndented(table, declaredNotes(*row.option), indent);
    if (const std::string shown = shownDefault(*row.option); !shown.empty()) {
      table += " (default ";
      appendIndented(table, shown, indent);
      table += ')';
    }
    table += laterNotes(*row.option);
    table += '\n';
  }
}

// `heading` is the section's title line with the empty line before it.
void appendOptionsSection(std::string& out, std::string_view heading, OptionList options) {
  if (!anyVisible(options)) return;
  out += heading;
  // Trimming starts after the heading and drops the table's last newline, so that a following
  // section's "\n\n" yields exactly one empty line.
  const std::size_t start = out.size();
  appendOptionTable(out, options);
  // The table ends in a visible option name at the least, so the trimming
  // stops inside it.
  out.resize(start + trimRightSpace(std::string_view(out).substr(start)).size());
}

// The width of the widest visible child's name; none when no child is
// visible.
std::optional<std::size_t> childNameWidth(const CommandRef& command) {
  // An empty optional, unlike a width of 0, tells the callers to leave out both the command list
  // and the "[command]" usage line.
  std::optional<std::size_t> width;
  for (std::size_t i = 0; i < command.childCount(); ++i) {
    const CommandRecord child = command.child(i).record();
    if (!child.hidden) width = std::max<std::size_t>(width.value_or(0), child.name.size);
  }
  return width;
}

// The visible children, listed with their short descriptions; `width` is
// childNameWidth's.
void appendCommandsSection(std::string& out, const CommandRef& command,
                           std::optional<std::size_t> width) {
  if (!width) return;
  out += "\n\nAvailable Commands:";
  for (std::size_t i = 0; i < command.childCount(); ++i) {
    const CommandRef child = command.child(i);
    const CommandRecord record = child.record();
    // Hidden children were not measured, so a longer hidden name would make the subtraction below
    // wrap around; they must be skipped here as well.
    if (record.hidden) continue;
    out += "\n  ";
    out += child.text(record.name);
    out.append(*width - record.name.size + 3, ' ');
    out += child.text(record.shortDescription);
  }
}

// The names of the commands from the root to the `count`-th, joined by spaces.
void appendQualifiedName(std::string& out, const Run& run, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += run.path[i].name();
  }
}

// Appends to whatever `out` already holds. The two lists point into run.options, which must stay
// unchanged until the sections are written.
void appendUsage(std::string& out, const Run& run) {
  const CommandRef& command = run.command();
  OptionList local;
  OptionList inherited;
  for (const OptionSpec& option : run.options.options) {
    (option.inherited ? inherited : local).push_back(&option);
  }
  const std::optional<std::size_t> childWidth = childNameWidth(command);
  out += "Usage:";
  if (command.record().hasAction) {
    out += "\n  ";
    const std::size_t start = out.size();
    // Only the parents are named here, because use() supplies the last part of the line. At the
    // root the count is 0 and no separating space is added.
    appendQualifiedName(out, run, run.path.size() - 1);
    if (run.path.size() > 1) out += ' ';
    out += command.use();
    // The search begins at this usage line, so a "[flags]" in a description already in `out` does
    // not suppress the marker.
    const bool marked =
        std::string_view(out).substr(start).find("[flags]") != std::string_view::npos;
    if (!command.record().omitOptionsMarker && !marked &&
        (anyVisible(local) || anyVisible(inherited))) {
      out += " [flags]";
    }
  }
  // Independent of the action: a command with both an action and visible children gets two usage
  // lines.
  if (childWidth) {
    out += "\n  ";
    appendQualifiedName(out, run, run.path.size());
    out += " [command]";
  }
  if (command.aliasCount() > 0) {
    out += "\n\nAliases:\n  ";
    out += command.name();
    for (std::size_t i = 0; i < command.aliasCount(); ++i) {
      out += ", ";
      out += command.alias(i);
    }
  }
  appendCommandsSection(out, command, childWidth);
  appendOptionsSection(out, "\n\nFlags:\n", std::move(local));
  appendOptionsSection(out, "\n\nGlobal Flags:\n", std::move(inherited));
  out += '\n';
}

// Room for a usage text and more at once, so that it is not copied as it
// grows.
constexpr std::size_t kTextRoom = 1024;

}  // namespace

// The short description is the fallback for an empty long one. A command with neither an action
// nor children gets its description alone, without a usage text.
std::string renderHelp(const Run& run) {
  const CommandRef& command = run.command();
  const std::string_view description =
      command.longDescription().empty() ? command.shortDescription() : command.longDescription();
  std::string help;
  help.reserve(kTextRoom);
  if (!description.empty()) {
    help += trimRightSpace(description);
    help += "\n\n";
  }
  if (command.record().hasAction || command.childCount() > 0) appendUsage(help, run);
  return help;
}

std::string renderUsage(const Run& run) {
  std::string usage;
  usage.reserve(kTextRoom);
  appendUsage(usage, run);
  return usage;
}

std::string renderErrorReport(const Run& run, std::string_view message) {
  std::string report;
  report.reserve(kTextRoom + message.size());
  report += "Error: ";
  report += message;
  report += '\n';
  appendUsage(report, run);
  // The usage text already ends its last line, so this newline makes the empty line that closes
  // the report.
  report += '\n';
  return report;
}

// Works on a copy of the pointers, as the table sorts its list. Unlike the sections of the usage
// text, the result is not trimmed: each row keeps its newline, and a list with no visible option
// gives an empty string.
std::string renderOptionTable(std::span<const OptionSpec* const> options) {
  std::string table;
  OptionList sorted(options.begin(), options.end());
  appendOptionTable(table, sorted);
  return table;
}

}  // namespace mnem::cli
