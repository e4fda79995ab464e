#include "cli/execute.h"

#include "cli/complete.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

Status executeCommand(Run& run, Io& io) {
  Arguments positionals = run.args;
  if (!run.command().record().optionParsingOff) {
    if (auto error = parseOptions(run.options, run.args)) return error;
    positionals = run.options.positionals;
    const OptionSpec* help = run.options.find("help");
    bool helpGiven = false;
    if (help != nullptr && help->changed) (void)parseBool(help->text(), helpGiven);
    if (helpGiven) return Error::helpRequested();
  }
  const Action action = actionOf(run.command());
  if (action == nullptr) return Error::helpRequested();
  if (auto error = checkArgs(run, positionals)) return error;
  return action(run, positionals, io);
}

}  // namespace

Status answerCommandLine(const Tree& tree, Arguments args, Io& io) {
  Run run;
  if (const std::optional<std::size_t> at = detectCompletionRequest(tree, args)) {
    run.path.assign(1, CommandRef(tree, 0));
    selectCommand(run, CommandRef(completionCommandTree(), 0), args, *at);
  } else {
    findCommand(tree, args, run);
  }
  // A command that parses gets its options now; one that does not needs
  // them only for its help text or error report.
  const bool parses = !run.command().record().optionParsingOff;
  if (parses) collectOptions(run.path, run, &io.env);
  Status error = executeCommand(run, io);
  if (!error) return {};
  if (!parses) collectOptions(run.path, run, &io.env);
  if (error->isHelpRequested()) {
    if (auto failed = io.out.write(renderHelp(run))) {
      (void)io.err.write(concat({failed->message(), "\n"}));
    }
    return {};
  }
  if (error->kind() == Error::Kind::kMessage) {
    // A failed write cannot be reported anywhere better; the status says it.
    (void)io.err.write(renderErrorReport(run, error->message()));
  }
  return error;
}

}  // namespace mnem::cli
