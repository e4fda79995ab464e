#include "cli/execute.h"

#include "cli/complete.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

// A command that parses its options got its help option before the parse;
// one that does not gets it when a text of it is rendered.
void addLateHelpOption(CommandNode& command) {
  if (command.optionParsingOff) addHelpOption(command);
}

Status executeCommand(CommandNode& command, Arguments args, Io& io) {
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

// Executes the selected command and writes its help text or error report.
Status executeAndReport(CommandNode& selected, Arguments args, Io& io) {
  Status error = executeCommand(selected, args, io);
  if (!error) return {};
  if (error->isHelpRequested()) {
    addLateHelpOption(selected);
    if (auto failed = io.out.write(renderHelp(selected))) {
      (void)io.err.write(concat({failed->message(), "\n"}));
    }
    return {};
  }
  if (error->kind() == Error::Kind::kMessage) {
    addLateHelpOption(selected);
    // A failed write cannot be reported anywhere better; the status says it.
    (void)io.err.write(renderErrorReport(selected, error->message()));
  }
  return error;
}

}  // namespace

Status answerCommandLine(CommandNode& root, Arguments args, Io& io) {
  // Lives for the run; attached to the root while a request is answered.
  CommandNode completion;
  FoundCommand found;
  if (const std::optional<std::size_t> at = detectCompletionRequest(root, args)) {
    setUpCompletionCommand(completion, root);
    root.addChild(completion);
    selectCommand(found, completion, args, *at);
  } else {
    found = findCommand(root, args);
  }
  found.command->calledAs = {found.calledAs, true};
  Status error = executeAndReport(*found.command, found.args, io);
  if (completion.parent != nullptr) completion.parent->removeChild(completion);
  return error;
}

}  // namespace mnem::cli
