#include "cli/execute.h"

#include <vector>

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

RunResult runCommandLine(CommandNode& root, std::span<const std::string_view> args, Io& io) {
  CommandNode* selected = &root;
  std::string_view calledAs = root.name();
  std::vector<std::string_view> remaining;
  // Walk down while the first command word names a child; the word is taken
  // out of the arguments the selected command receives.
  while (!selected->children.empty()) {
    const std::vector<std::size_t> words = scanCommandWords(args, *selected, 1);
    CommandNode* child = words.empty() ? nullptr : findChild(*selected, args[words[0]]);
    if (child == nullptr) break;
    calledAs = args[words[0]];
    const auto before = args.first(words[0]);
    const auto after = args.subspan(words[0] + 1);
    std::vector<std::string_view> rest(before.begin(), before.end());
    rest.insert(rest.end(), after.begin(), after.end());
    remaining = std::move(rest);
    args = remaining;
    selected = child;
  }
  selected->calledAs = {std::string(calledAs), true};

  Status error = executeCommand(*selected, args, io);
  if (!error) return {selected, {}};
  if (error->isHelpRequested()) {
    if (auto failed = io.out.write(renderHelp(*selected))) {
      (void)io.err.write(failed->message() + "\n");
    }
    return {selected, {}};
  }
  if (error->kind() == Error::Kind::kMessage) writeErrorReport(*selected, *error, io);
  return {selected, std::move(error)};
}

}  // namespace mnem::cli
