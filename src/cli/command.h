// The command record and the relations of a command tree: names, the
// options a command inherits from its ancestors, and its help option.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error.h"
#include "cli/option.h"

namespace mnem::cli {

struct CommandNode;
struct Io;

using Arguments = std::span<const std::string_view>;
using Action = std::function<Status(CommandNode& command, Arguments args, Io& io)>;
using ArgumentCheck = std::function<Status(Arguments args)>;

// An argument check that asks for at least `count` positional arguments.
ArgumentCheck minimumArgs(int count);

struct CalledAs {
  std::string_view word;  // the name or alias that selected the command
  bool selected = false;
};

struct CommandNode {
  CommandNode() = default;
  CommandNode(const CommandNode&) = delete;
  CommandNode& operator=(const CommandNode&) = delete;
  CommandNode(CommandNode&&) = delete;
  CommandNode& operator=(CommandNode&&) = delete;
  ~CommandNode() = default;

  // The texts of a command are declared once and viewed, never copied: they
  // must outlive the command (string literals, as a rule).
  std::string_view useString;  // the name, optionally a space and an argument synopsis
  std::string_view shortDescription;
  std::string_view longDescription;
  Action action;                // absent: the command only explains itself
  ArgumentCheck argumentCheck;  // optional check of the positional arguments
  std::vector<std::string_view> aliases;
  bool hidden = false;
  bool optionParsingOff = false;   // arguments reach the action unparsed
  bool omitOptionsMarker = false;  // no " [flags]" on the synopsis line
  CalledAs calledAs;
  CommandNode* parent = nullptr;
  std::vector<CommandNode*> children;
  OptionSet persistentOptions;  // apply to this command and every command below it
  OptionSet ownOptions;         // what the command parses with
  std::string helpUsage;        // the usage text of the help option that addHelpOption adds

  // The first word of `useString`.
  [[nodiscard]] std::string_view name() const;
  // Whether `word` is the command's name or one of its aliases.
  [[nodiscard]] bool isCalled(std::string_view word) const;

  void addChild(CommandNode& child);
  void removeChild(CommandNode& child);
};

// Lists the persistent options of the command and its ancestors in its own
// options, nearest first; an option whose long name is already there stays.
void mergePersistentOptions(CommandNode& command);

// Merges the inherited options and adds the boolean option help (-h) unless
// the command already has an option of that name; returns the option of
// that name.
OptionSpec& addHelpOption(CommandNode& command);

// The options a command declares itself (its own and persistent ones, less
// those that are the very record of an ancestor), and those it inherits.
std::vector<OptionSpec*> localOptions(const CommandNode& command);
std::vector<OptionSpec*> inheritedOptions(const CommandNode& command);

}  // namespace mnem::cli
