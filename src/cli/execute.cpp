#include "cli/execute.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cli/complete.h"
#include "cli/help.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

// The byte edit distance of two words, or `limit + 1` when it exceeds
// `limit`: words whose lengths differ by more are not compared at all, so
// a long word costs no more than a short one.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return std::min(row[b.size()], limit + 1);
}

// "unknown command "serch" for "mnem"", and the visible subcommands whose
// name is close to the word or begins with it.
std::string unknownCommand(const Run& run, std::string_view word) {
  constexpr std::size_t kClose = 2;
  std::string qualified;
  for (const CommandRef& command : run.path) {
    if (!qualified.empty()) qualified += ' ';
    qualified += command.name();
  }
  std::string message =
      concat({"unknown command ", quoteText(word), " for ", quoteText(qualified)});
  std::string suggestions;
  const CommandRef& command = run.command();
  for (std::size_t i = 0; i < command.childCount(); ++i) {
    const CommandRef child = command.child(i);
    if (child.hidden()) continue;
    const std::string_view name = child.name();
    if (editDistance(word, name, kClose) <= kClose || (!word.empty() && name.starts_with(word))) {
      suggestions += concat({"\n\t", name});
    }
  }
  if (!suggestions.empty()) message += concat({"\n\nDid you mean this?", suggestions, "\n"});
  return message;
}

// ""--a"", ""--a" and "--b"", ""--a", "--b" and "--c"".
std::string flagList(const std::vector<std::string_view>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += quoteText(concat({"--", names[i]}));
  }
  return list;
}

// Whether the run gives the option: on the command line or through its
// environment variable.
bool given(const Run& run, std::string_view longName) {
  const OptionSpec* option = run.option(longName);
  return option != nullptr && (option->changed || option->fromEnvironment);
}

// The rules a group of options can be declared under.
enum class GroupRule { kExclusive, kTogether, kOneRequired };

// What breaks `rule` in a group, whose long names are `all`, of which the
// run gives `present` and not `missing`.
Status groupFault(GroupRule rule, const std::vector<std::string_view>& all,
                  const std::vector<std::string_view>& present,
                  const std::vector<std::string_view>& missing) {
  switch (rule) {
    case GroupRule::kExclusive:
      if (present.size() < 2) return {};
      return Error(concat({"flags ", flagList(present), " cannot be given together"}));
    case GroupRule::kTogether:
      if (present.empty() || missing.empty()) return {};
      return Error(concat({"flags ", flagList(all), " go together: ", flagList(missing),
                           missing.size() == 1 ? " is" : " are", " missing"}));
    case GroupRule::kOneRequired:
      if (!present.empty()) return {};
      return Error(concat({"one of the flags ", flagList(all), " is required"}));
  }
  return {};
}

// The options the command requires, and its groups of options.
Status checkGiven(const Run& run) {
  std::vector<std::string_view> names;
  for (const OptionSpec& option : run.options.options) {
    if (option.required && !given(run, option.longName)) names.push_back(option.longName);
  }
  if (!names.empty()) {
    return Error(concat(
        {names.size() == 1 ? "required flag " : "required flags ", flagList(names), " not set"}));
  }
  const CommandRef& command = run.command();
  const CommandRecord record = command.record();
  const std::array<std::pair<TextRef, GroupRule>, 3> declared = {{
      {record.exclusive, GroupRule::kExclusive},
      {record.together, GroupRule::kTogether},
      {record.oneRequired, GroupRule::kOneRequired},
  }};
  Status error;
  for (const auto& entry : declared) {
    const GroupRule rule = entry.second;
    forEachGroup(command.text(entry.first), [&](std::string_view group) {
      if (error) return;
      std::vector<std::string_view> all;
      std::vector<std::string_view> present;
      std::vector<std::string_view> missing;
      for (const std::string_view name : Words(group)) {
        all.push_back(name);
        (given(run, name) ? present : missing).push_back(name);
      }
      error = groupFault(rule, all, present, missing);
    });
    if (error) return error;
  }
  return {};
}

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
  if (action == nullptr) {
    // A command that only groups others names the one it was meant to.
    if (run.command().childCount() > 0 && !positionals.empty()) {
      return Error(unknownCommand(run, positionals[0]));
    }
    return Error::helpRequested();
  }
  if (auto error = checkArgs(run, positionals)) return error;
  if (auto error = checkGiven(run)) return error;
  Status status = run.command().tree().runAction(action, run, positionals, io);
  if (!status && !run.misread.empty()) {
    return Error(concat({"command ", quoteText(run.command().name()), " read --",
                         run.misread.front(), ", an option it does not have"}));
  }
  return status;
}

// `help a b` at a root with subcommands: the help of the command `a b`
// names, as `a b --help` would give it.
bool selectHelpTopic(const Tree& tree, Arguments args, Run& run) {
  const CommandRef root(tree, 0);
  if (root.childCount() == 0 || root.findChild("help")) return false;
  const std::optional<std::size_t> at = firstCommandWord(args, {&root, 1});
  if (!at || std::string_view(args[*at]) != "help") return false;
  run.path.assign(1, root);
  run.calledAs = root.name();
  for (std::size_t i = *at + 1; i < args.size(); ++i) {
    const std::string_view word = args[i];
    if (word.starts_with('-')) continue;
    const std::optional<CommandRef> child = run.command().findChild(word);
    if (!child) {
      run.args = args.subspan(i, 1);
      return true;
    }
    run.path.push_back(*child);
    run.calledAs = word;
  }
  run.args = {};
  return true;
}

}  // namespace

Status answerCommandLine(const Tree& tree, Arguments args, Io& io) {
  Run run;
  bool helpTopic = false;
  if (const std::optional<std::size_t> at = detectCompletionRequest(tree, args)) {
    run.path.assign(1, CommandRef(tree, 0));
    selectCommand(run, CommandRef(completionCommandTree(), 0), args, *at);
  } else if (selectHelpTopic(tree, args, run)) {
    helpTopic = true;
  } else {
    findCommand(tree, args, run);
  }
  // A command that parses gets its options now; one that does not needs
  // them only for its help text or error report.
  const bool parses = !run.command().record().optionParsingOff;
  Status error = parses ? collectOptions(run.path, run, &io.env) : Status();
  if (!error) {
    if (helpTopic) {
      error = run.args.empty() ? Error::helpRequested() : Error(unknownCommand(run, run.args[0]));
    } else {
      error = executeCommand(run, io);
    }
  }
  if (!error) return {};
  if (!parses) (void)collectOptions(run.path, run, &io.env);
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
