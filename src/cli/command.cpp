#include "cli/command.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "cli/parse.h"

namespace mnem::cli {
namespace {

// Whether `list` holds the option or another of its long name.
bool holdsName(std::span<OptionSpec* const> list, const OptionSpec* option) {
  for (const OptionSpec* listed : list) {
    if (listed == option || listed->longName == option->longName) return true;
  }
  return false;
}

void appendUnique(std::vector<OptionSpec*>& list, OptionSpec* option) {
  if (!holdsName(list, option)) list.push_back(option);
}

// The persistent options of the ancestors, nearest declaration first.
std::vector<OptionSpec*> ancestorOptions(const CommandNode& command) {
  std::vector<OptionSpec*> options;
  for (const CommandNode* up = command.parent; up != nullptr; up = up->parent) {
    for (OptionSpec* option : up->persistentOptions.options()) appendUnique(options, option);
  }
  return options;
}

bool contains(const std::vector<OptionSpec*>& list, std::string_view longName) {
  return std::any_of(list.begin(), list.end(),
                     [&](const OptionSpec* option) { return option->longName == longName; });
}

// Lists the persistent options of the command and its ancestors in its own
// options, nearest first; an option whose long name is already there stays.
void mergePersistentOptions(CommandNode& command) {
  for (CommandNode* from = &command; from != nullptr; from = from->parent) {
    for (OptionSpec* option : from->persistentOptions.options()) {
      if (!holdsName(command.ownOptions.options(), option)) command.ownOptions.addShared(*option);
    }
  }
}

// The child called `word`, by its name or one of its aliases.
CommandNode* findChild(const CommandNode& command, std::string_view word) {
  for (CommandNode* child : command.children) {
    if (word == child->name() ||
        std::find(child->aliases.begin(), child->aliases.end(), word) != child->aliases.end()) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

ArgumentCheck minimumArgs(int count) {
  return [count](Arguments args) -> Status {
    if (args.size() >= static_cast<std::size_t>(count)) return {};
    return Error("requires at least " + std::to_string(count) + " arg(s), only received " +
                 std::to_string(args.size()));
  };
}

std::string_view CommandNode::name() const {
  const std::string_view use = useString;
  return use.substr(0, use.find(' '));
}

void CommandNode::addChild(CommandNode& child) {
  child.parent = this;
  children.push_back(&child);
}

void CommandNode::removeChild(CommandNode& child) {
  std::erase(children, &child);
  if (child.parent == this) child.parent = nullptr;
}

OptionSpec& addHelpOption(CommandNode& command) {
  mergePersistentOptions(command);
  if (OptionSpec* help = command.ownOptions.find("help")) return *help;
  const std::string_view name = command.name();
  command.helpUsage = "help for ";
  command.helpUsage += name.empty() ? "this command" : name;
  OptionSpec& help = command.ownOptions.addBool(
      {.longName = "help", .shorthand = "h", .usage = command.helpUsage});
  help.setByFrontEnd = true;
  return help;
}

std::vector<OptionSpec*> localOptions(const CommandNode& command) {
  // Whether the option is the very record of an ancestor's persistent one.
  const auto fromAncestor = [&](const OptionSpec* option) {
    for (const CommandNode* up = command.parent; up != nullptr; up = up->parent) {
      if (up->persistentOptions.lists(*option)) return true;
    }
    return false;
  };
  std::vector<OptionSpec*> local;
  for (const OptionSet* set : {&command.ownOptions, &command.persistentOptions}) {
    for (OptionSpec* option : set->options()) {
      if (!fromAncestor(option)) appendUnique(local, option);
    }
  }
  return local;
}

std::vector<OptionSpec*> inheritedOptions(const CommandNode& command) {
  if (command.parent == nullptr) return {};
  const std::vector<OptionSpec*> local = localOptions(command);
  std::vector<OptionSpec*> inherited;
  for (OptionSpec* option : ancestorOptions(command)) {
    if (!contains(local, option->longName)) inherited.push_back(option);
  }
  return inherited;
}

std::optional<std::size_t> firstCommandWord(Arguments args, CommandNode& command) {
  mergePersistentOptions(command);
  const std::size_t at = nextCommandWord(args, command.ownOptions, 0);
  if (at == args.size()) return {};
  return at;
}

void selectCommand(FoundCommand& found, CommandNode& command, Arguments args, std::size_t at) {
  found.command = &command;
  found.calledAs = args[at];
  // A view of the arguments when the word is the first, as it usually is;
  // else a copy without it.
  if (at == 0) {
    found.args = args.subspan(1);
    return;
  }
  std::vector<const char*> rest(args.begin(), args.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
  found.storage = std::move(rest);
  found.args = found.storage;
}

FoundCommand findCommand(CommandNode& root, Arguments args) {
  FoundCommand found{&root, root.name(), args, {}};
  while (!found.command->children.empty()) {
    const std::optional<std::size_t> at = firstCommandWord(found.args, *found.command);
    CommandNode* child = at ? findChild(*found.command, found.args[*at]) : nullptr;
    if (child == nullptr) break;
    selectCommand(found, *child, found.args, *at);
  }
  return found;
}

}  // namespace mnem::cli
