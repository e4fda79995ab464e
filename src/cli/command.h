// The command record and the relations of a command tree: names, the
// options a command inherits from its ancestors, its help option, and the
// command that a command line selects.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error.h"
#include "cli/option.h"
#include "cli/output.h"

namespace mnem::cli {

struct CommandNode;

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

  void addChild(CommandNode& child);
  void removeChild(CommandNode& child);
};

// Lists the persistent options of the command and its ancestors in its own
// options (nearest first, unless one of that long name is there already),
// then adds the boolean option help (-h) unless the command already has an
// option of that name; returns the option of that name.
OptionSpec& addHelpOption(CommandNode& command);

// The options a command declares itself (its own and persistent ones, less
// those that are the very record of an ancestor), and those it inherits.
std::vector<OptionSpec*> localOptions(const CommandNode& command);
std::vector<OptionSpec*> inheritedOptions(const CommandNode& command);

// The position of the first word of `args` that can name a subcommand of
// `command`, scanned with its options and the persistent ones of its
// ancestors (see `nextCommandWord`).
std::optional<std::size_t> firstCommandWord(Arguments args, CommandNode& command);

// The command that a command line names, the word that named it, and the
// arguments it receives: all but the command words that led to it.
struct FoundCommand {
  CommandNode* command = nullptr;
  std::string_view calledAs;
  Arguments args;
  std::vector<const char*> storage;  // holds `args` when words were taken out
};

// Walks down from `root` while the first command word names a child (by
// its name or an alias).
FoundCommand findCommand(CommandNode& root, Arguments args);

// `found` for `command`, called as args[at], with the arguments `args` less
// that word.
void selectCommand(FoundCommand& found, CommandNode& command, Arguments args, std::size_t at);

}  // namespace mnem::cli
