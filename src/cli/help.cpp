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

// The value name of an option and the usage text to show with it. A name
// between back quotes in the usage text is taken (the quotes are dropped);
// otherwise the kind names the value, and a boolean shows none.
struct UsageParts {
  std::string valueName;
  std::string usage;
};

UsageParts splitUsage(const OptionSpec& option) {
  const std::string& usage = option.usageText;
  const std::size_t open = usage.find('`');
  const std::size_t close = open == std::string::npos ? open : usage.find('`', open + 1);
  if (close != std::string::npos) {
    std::string name = usage.substr(open + 1, close - open - 1);
    return {name, usage.substr(0, open) + name + usage.substr(close + 1)};
  }
  const std::string_view kind = option.value.kindName();
  return {kind == "bool" ? std::string() : std::string(kind), usage};
}

bool defaultIsZero(const OptionSpec& option) {
  return option.value.isText() ? option.defaultText.empty() : option.defaultText == "false";
}

std::string leftColumn(const OptionSpec& option, std::string_view valueName) {
  std::string column = option.shorthand.empty() ? "      --" : "  -" + option.shorthand + ", --";
  column += option.longName;
  if (!valueName.empty()) {
    column += ' ';
    column += valueName;
  }
  return column;
}

void appendOptionsSection(std::string& out, std::string_view title,
                          const std::vector<OptionSpec*>& options) {
  if (!anyVisible(options)) return;
  out += "\n\n";
  out += title;
  out += '\n';
  out += trimRightSpace(renderOptionTable(options));
}

// The visible children, listed with their short descriptions.
void appendCommandsSection(std::string& out, const CommandNode& command) {
  std::vector<const CommandNode*> visible;
  for (const CommandNode* child : command.children) {
    if (!child->hidden) visible.push_back(child);
  }
  if (visible.empty()) return;
  std::size_t width = 0;
  for (const CommandNode* child : visible) width = std::max(width, child->name().size());
  out += "\n\nAvailable Commands:";
  for (const CommandNode* child : visible) {
    out += "\n  ";
    out += child->name();
    out.append(width - child->name().size() + 3, ' ');
    out += child->shortDescription;
  }
}

bool hasVisibleChild(const CommandNode& command) {
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const CommandNode* child) { return !child->hidden; });
}

std::string synopsis(const CommandNode& command) {
  std::string line = command.parent == nullptr ? "" : command.parent->qualifiedName() + " ";
  line += command.useString;
  if (command.omitOptionsMarker || line.find("[flags]") != std::string::npos) return line;
  const bool hasOptions = anyVisible(command.ownOptions.options()) ||
                          anyVisible(command.persistentOptions.options()) ||
                          anyVisible(inheritedOptions(command));
  if (hasOptions) line += " [flags]";
  return line;
}

}  // namespace

std::string renderHelp(const CommandNode& command) {
  const std::string& description =
      command.longDescription.empty() ? command.shortDescription : command.longDescription;
  std::string help;
  if (!description.empty()) {
    help += trimRightSpace(description);
    help += "\n\n";
  }
  if (command.action || !command.children.empty()) help += renderUsage(command);
  return help;
}

std::string renderUsage(const CommandNode& command) {
  std::string usage = "Usage:";
  if (command.action) {
    usage += "\n  ";
    usage += synopsis(command);
  }
  if (hasVisibleChild(command)) {
    usage += "\n  ";
    usage += command.qualifiedName();
    usage += " [command]";
  }
  if (!command.aliases.empty()) {
    usage += "\n\nAliases:\n  ";
    usage += command.name();
    for (const std::string& alias : command.aliases) {
      usage += ", ";
      usage += alias;
    }
  }
  appendCommandsSection(usage, command);
  appendOptionsSection(usage, "Flags:", localOptions(command));
  appendOptionsSection(usage, "Global Flags:", inheritedOptions(command));
  usage += '\n';
  return usage;
}

std::string renderOptionTable(std::span<OptionSpec* const> options) {
  struct Line {
    std::string_view longName;
    std::string left;
    std::string description;
  };
  std::vector<Line> lines;
  std::size_t width = 0;
  for (const OptionSpec* option : options) {
    if (option->hidden) continue;
    UsageParts parts = splitUsage(*option);
    std::string description = std::move(parts.usage);
    if (!defaultIsZero(*option)) {
      description += " (default ";
      if (option->value.isText()) {
        appendQuotedText(description, option->defaultText);
      } else {
        description += option->defaultText;
      }
      description += ')';
    }
    lines.push_back({option->longName, leftColumn(*option, parts.valueName), description});
    width = std::max(width, lines.back().left.size());
  }
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.longName < b.longName; });

  const std::string indent(width + 3, ' ');
  std::string table;
  for (const Line& line : lines) {
    table += line.left;
    table.append(width - line.left.size() + 3, ' ');
    for (const char c : line.description) {
      table += c;
      if (c == '\n') table += indent;
    }
    table += '\n';
  }
  return table;
}

}  // namespace mnem::cli
