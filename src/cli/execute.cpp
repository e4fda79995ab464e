#include "cli/execute.h"

#include <vector>

#include "cli/complete.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

CommandNode* findChild(const CommandNode& command, std::string_view word) {
  for (CommandNode* child : command.children) {
    if (child->isCalled(word)) return child;
  }
  return nullptr;
}

// Gives `found` the arguments `args` less the word at `at`: a view of them
// when it is the first, as it usually is, else a copy without it.
void setArgsWithoutWord(FoundCommand& found, Arguments args, std::size_t at) {
  if (at == 0) {
    found.args = args.subspan(1);
    return;
  }
  std::vector<std::string_view> rest;
  rest.reserve(args.size() - 1);
  rest.insert(rest.end(), args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at));
  rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  found.storage = std::move(rest);
  found.args = found.storage;
}

// A command that parses its options got its help option before the parse;
// one that does not gets it when a text of it is rendered.
void addLateHelpOption(CommandNode& command) {
  if (command.optionParsingOff) addHelpOption(command);
}

void writeErrorReport(CommandNode& command, const Error& error, Io& io) {
  addLateHelpOption(command);
  // A failed write cannot be reported anywhere better; the status says it.
  (void)io.err.write(renderErrorReport(command, error.message()));
}

}  // namespace

Status executeCommand(CommandNode& command, std::span<const std::string_view> args, Io& io) {
  Arguments positionals = args;
  if (!command.optionParsingOff) {
    const OptionSpec& help = addHelpOption(command);
    if (auto error = parseOptions(command.ownOptions, args)) return error;
    positionals = command.ownOptions.positionals;
    if (help.value.boolValue()) return Error::helpRequested();
  }
  if (!command.action) return Error::helpRequested();
  if (command.argumentCheck) {
    if (auto error = command.argumentCheck(positionals)) return error;
  }
  return command.action(command, positionals, io);
}

FoundCommand findCommand(CommandNode& root, std::span<const std::string_view> args) {
  FoundCommand found{&root, root.name(), args, {}};
  while (!found.command->children.empty()) {
    const std::optional<std::size_t> at = firstCommandWord(found.args, *found.command);
    CommandNode* child = at ? findChild(*found.command, found.args[*at]) : nullptr;
    if (child == nullptr) break;
    found.calledAs = found.args[*at];
    setArgsWithoutWord(found, found.args, *at);
    found.command = child;
  }
  return found;
}

namespace {

// Executes the command found and writes its help text or error report.
Status runFound(const FoundCommand& found, Io& io) {
  CommandNode& selected = *found.command;
  selected.calledAs = {found.calledAs, true};

  Status error = executeCommand(selected, found.args, io);
  if (!error) return {};
  if (error->isHelpRequested()) {
    addLateHelpOption(selected);
    if (auto failed = io.out.write(renderHelp(selected))) {
      (void)io.err.write(concat({failed->message(), "\n"}));
    }
    return {};
  }
  if (error->kind() == Error::Kind::kMessage) writeErrorReport(selected, *error, io);
  return error;
}

}  // namespace

Status runCommandLine(CommandNode& root, std::span<const std::string_view> args, Io& io) {
  const std::optional<std::size_t> at = detectCompletionRequest(root, args);
  if (!at) return runFound(findCommand(root, args), io);
  // Lives for the run; attached to the root while the request is answered.
  CommandNode completion;
  setUpCompletionCommand(completion, root);
  root.addChild(completion);
  FoundCommand found{&completion, args[*at], {}, {}};
  setArgsWithoutWord(found, args, *at);
  Status error = runFound(found, io);
  if (completion.parent != nullptr) completion.parent->removeChild(completion);
  return error;
}

}  // namespace mnem::cli
