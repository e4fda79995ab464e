#include "cli/command.h"

#include <algorithm>
#include <string>

namespace mnem::cli {
namespace {

// Whether `list` holds the option or another of its long name. A plain
// loop: the lists are short, and the generic search costs more to set up
// than to run over them.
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

bool CommandNode::isCalled(std::string_view word) const {
  return word == name() || std::find(aliases.begin(), aliases.end(), word) != aliases.end();
}

void CommandNode::addChild(CommandNode& child) {
  child.parent = this;
  children.push_back(&child);
}

void CommandNode::removeChild(CommandNode& child) {
  std::erase(children, &child);
  if (child.parent == this) child.parent = nullptr;
}

void mergePersistentOptions(CommandNode& command) {
  for (CommandNode* from = &command; from != nullptr; from = from->parent) {
    for (OptionSpec* option : from->persistentOptions.options()) {
      if (!holdsName(command.ownOptions.options(), option)) command.ownOptions.addShared(*option);
    }
  }
}

OptionSpec& addHelpOption(CommandNode& command) {
  mergePersistentOptions(command);
  if (OptionSpec* help = command.ownOptions.find("help")) return *help;
  const std::string_view name = command.name();
  command.helpUsage = "help for ";
  command.helpUsage += name.empty() ? "this command" : name;
  OptionSpec& help = command.ownOptions.addBool(nullptr, "help", "h", false, command.helpUsage);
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
  local.reserve(command.ownOptions.options().size() + command.persistentOptions.options().size());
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

}  // namespace mnem::cli
