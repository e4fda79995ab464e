#include "cli/help.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/text.h"

namespace mnem::cli {
namespace {

bool anyVisible(std::span<OptionSpec* const> options) {
  return std::any_of(options.begin(), options.end(),
                     [](const OptionSpec* option) { return !option->hidden; });
}

// How an option's usage text is shown. A name between the first two back
// quotes names the value (the quotes are dropped, the name stays in the
// text); otherwise the kind names it, and a boolean shows none.
struct ShownUsage {
  std::string_view valueName;
  std::string_view head;  // the text shown is head, then name, then tail
  std::string_view name;
  std::string_view tail;
};

ShownUsage showUsage(const OptionSpec& option) {
  const std::string_view usage = option.usageText;
  if (const std::size_t open = usage.find('`'); open != std::string_view::npos) {
    if (const std::size_t close = usage.find('`', open + 1); close != std::string_view::npos) {
      const std::string_view name = usage.substr(open + 1, close - open - 1);
      return {name, usage.substr(0, open), name, usage.substr(close + 1)};
    }
  }
  return {option.value.isText() ? option.value.kindName() : std::string_view(), usage, {}, {}};
}

bool defaultIsZero(const OptionSpec& option) {
  return option.value.isText() ? option.defaultText.empty() : option.defaultText == "false";
}

// The left column is "  -s, --name" or "      --name", then " value".
std::size_t leftColumnWidth(const OptionSpec& option, std::string_view valueName) {
  return 8 + option.longName.size() + (valueName.empty() ? 0 : 1 + valueName.size());
}

void appendLeftColumn(TextBuilder& out, const OptionSpec& option, std::string_view valueName) {
  if (option.shorthand.empty()) {
    out.put("      --");
  } else {
    out.put("  -");
    out.put(option.shorthand);
    out.put(", --");
  }
  out.put(option.longName);
  if (!valueName.empty()) {
    out.put(' ');
    out.put(valueName);
  }
}

// Puts `text`, with `indent` spaces after each newline in it.
void appendIndented(TextBuilder& out, std::string_view text, std::size_t indent) {
  for (std::size_t newline = text.find('\n'); newline != std::string_view::npos;
       newline = text.find('\n')) {
    out.put(text.substr(0, newline + 1));
    out.fill(indent, ' ');
    text.remove_prefix(newline + 1);
  }
  out.put(text);
}

// Puts `heading`, then one line per visible option.
// Sorts `options` in place by long name.
void appendOptionTable(TextBuilder& out, std::string_view heading,
                       std::vector<OptionSpec*>& options);

// `heading` is the section's title line with the empty line before it.
void appendOptionsSection(TextBuilder& out, std::string_view heading,
                          std::vector<OptionSpec*> options) {
  if (!anyVisible(options)) return;
  const std::size_t start = out.size();
  appendOptionTable(out, heading, options);
  // The table ends in a visible option name at the least, so the trimming
  // stops inside it.
  out.keepSince(start, trimRightSpace(out.since(start)));
}

bool hasVisibleChild(const CommandNode& command) {
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const CommandNode* child) { return !child->hidden; });
}

// The visible children, listed with their short descriptions.
void appendCommandsSection(TextBuilder& out, const CommandNode& command) {
  if (!hasVisibleChild(command)) return;
  std::size_t width = 0;
  for (const CommandNode* child : command.children) {
    if (!child->hidden) width = std::max(width, child->name().size());
  }
  out.put("\n\nAvailable Commands:");
  for (const CommandNode* child : command.children) {
    if (child->hidden) continue;
    out.put("\n  ");
    out.put(child->name());
    out.fill(width - child->name().size() + 3, ' ');
    out.put(child->shortDescription);
  }
}

// The names of the ancestors and the command, joined by spaces.
void appendQualifiedName(TextBuilder& out, const CommandNode& command) {
  if (command.parent != nullptr) {
    appendQualifiedName(out, *command.parent);
    out.put(' ');
  }
  out.put(command.name());
}

void appendSynopsis(TextBuilder& out, const CommandNode& command) {
  const std::size_t start = out.size();
  if (command.parent != nullptr) {
    appendQualifiedName(out, *command.parent);
    out.put(' ');
  }
  out.put(command.useString);
  if (command.omitOptionsMarker || out.since(start).find("[flags]") != std::string_view::npos) {
    return;
  }
  const bool hasOptions = anyVisible(command.ownOptions.options()) ||
                          anyVisible(command.persistentOptions.options()) ||
                          anyVisible(inheritedOptions(command));
  if (hasOptions) out.put(" [flags]");
}

void appendUsage(TextBuilder& out, const CommandNode& command) {
  out.put("Usage:");
  if (command.action) {
    out.put("\n  ");
    appendSynopsis(out, command);
  }
  if (hasVisibleChild(command)) {
    out.put("\n  ");
    appendQualifiedName(out, command);
    out.put(" [command]");
  }
  if (!command.aliases.empty()) {
    out.put("\n\nAliases:\n  ");
    out.put(command.name());
    for (const std::string_view alias : command.aliases) {
      out.put(", ");
      out.put(alias);
    }
  }
  appendCommandsSection(out, command);
  appendOptionsSection(out, "\n\nFlags:\n", localOptions(command));
  appendOptionsSection(out, "\n\nGlobal Flags:\n", inheritedOptions(command));
  out.put('\n');
}

}  // namespace

std::string renderHelp(const CommandNode& command) {
  const std::string_view description =
      command.longDescription.empty() ? command.shortDescription : command.longDescription;
  const std::string_view text = trimRightSpace(description);
  const bool withUsage = command.action || !command.children.empty();
  std::string help;
  {
    TextBuilder out(help);
    if (!description.empty()) {
      out.put(text);
      out.put("\n\n");
    }
    if (withUsage) appendUsage(out, command);
  }
  return help;
}

std::string renderUsage(const CommandNode& command) {
  std::string usage;
  {
    TextBuilder out(usage);
    appendUsage(out, command);
  }
  return usage;
}

std::string renderErrorReport(const CommandNode& command, std::string_view message) {
  std::string report;
  {
    TextBuilder out(report);
    out.put("Error: ");
    out.put(message);
    out.put('\n');
    appendUsage(out, command);
    out.put('\n');
  }
  return report;
}

std::string renderOptionTable(std::span<OptionSpec* const> options) {
  std::string table;
  {
    TextBuilder builder(table);
    std::vector<OptionSpec*> sorted(options.begin(), options.end());
    appendOptionTable(builder, "", sorted);
  }
  return table;
}

namespace {

void appendOptionTable(TextBuilder& table, std::string_view heading,
                       std::vector<OptionSpec*>& options) {
  std::sort(options.begin(), options.end(), longNameLess);
  struct Row {
    const OptionSpec* option;
    ShownUsage usage;
    std::size_t leftWidth;
  };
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
  table.put(heading);
  for (const Row& row : rows) {
    const OptionSpec& option = *row.option;
    appendLeftColumn(table, option, row.usage.valueName);
    table.fill(indent - row.leftWidth, ' ');
    for (const std::string_view piece : {row.usage.head, row.usage.name, row.usage.tail}) {
      if (!piece.empty()) appendIndented(table, piece, indent);
    }
    if (!defaultIsZero(option)) {
      table.put(" (default ");
      if (option.value.isText()) {
        appendQuotedText(table, option.defaultText);  // escapes every newline
      } else {
        appendIndented(table, option.defaultText, indent);
      }
      table.put(')');
    }
    table.put('\n');
  }
}

}  // namespace
}  // namespace mnem::cli
