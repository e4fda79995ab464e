#include "cli/execute.h"

#include <vector>

#include "cli/complete.h"
#include "cli/help.h"
#include "cli/parse.h"

namespace mnem::cli {
namespace {

CommandNode* findChild(const CommandNode& command, std::string_view word) {
  for (CommandNode* child : command.children) {
    if (child->isCalled(word)) return child;
  }
  return nullptr;
}

void writeErrorReport(const CommandNode& command, const Error& error, Io& io) {
  // A failed write cannot be reported anywhere better; the status says it.
  std::string line = "Error: ";
  line += error.message();
  line += '\n';
  (void)io.err.write(line);
  std::string usage = renderUsage(command);
  usage += '\n';
  (void)io.err.write(usage);
}

}  // namespace

Status executeCommand(CommandNode& command, std::span<const std::string_view> args, Io& io) {
  addHelpOption(command);
  Arguments positionals = args;
  if (!command.optionParsingOff) {
    if (auto error = parseOptions(command.ownOptions, args)) return error;
    positionals = command.ownOptions.positionals;
  }
  if (const OptionSpec* help = command.ownOptions.find("help");
      help != nullptr && help->value.boolValue()) {
    return Error::helpRequested();
  }
  if (!command.action) return Error::helpRequested();
  if (command.argumentCheck) {
    if (auto error = command.argumentCheck(positionals)) return error;
  }
  return command.action(command, positionals, io);
}

FoundCommand findCommand(CommandNode& root, std::span<const std::string_view> args) {
  FoundCommand found{&root, root.name(), {args.begin(), args.end()}};
  while (!found.command->children.empty()) {
    const std::vector<std::size_t> words = scanCommandWords(found.args, *found.command, 1);
    CommandNode* child = words.empty() ? nullptr : findChild(*found.command, found.args[words[0]]);
    if (child == nullptr) break;
    found.calledAs = found.args[words[0]];
    found.args.erase(found.args.begin() + static_cast<std::ptrdiff_t>(words[0]));
    found.command = child;
  }
  return found;
}

Status runCommandLine(CommandNode& root, std::span<const std::string_view> args, Io& io) {
  // Lives for the run; attached to the root only when the line asks for
  // completions, and detached again while they are computed.
  CommandNode completion;
  struct Detach {
    explicit Detach(CommandNode& attached) : child(attached) {}
    Detach(const Detach&) = delete;
    Detach& operator=(const Detach&) = delete;
    Detach(Detach&&) = delete;
    Detach& operator=(Detach&&) = delete;
    ~Detach() {
      if (child.parent != nullptr) child.parent->removeChild(child);
    }
    CommandNode& child;
  } detach(completion);
  if (detectCompletionRequest(root, args)) {
    setUpCompletionCommand(completion, root);
    root.addChild(completion);
  }
  FoundCommand found = findCommand(root, args);
  CommandNode& selected = *found.command;
  selected.calledAs = {std::string(found.calledAs), true};

  Status error = executeCommand(selected, found.args, io);
  if (!error) return {};
  if (error->isHelpRequested()) {
    if (auto failed = io.out.write(renderHelp(selected))) {
      (void)io.err.write(failed->message() + "\n");
    }
    return {};
  }
  if (error->kind() == Error::Kind::kMessage) writeErrorReport(selected, *error, io);
  return error;
}

}  // namespace mnem::cli
