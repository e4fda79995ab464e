#include "cli/complete.h"

#include <algorithm>
#include <array>

#include "cli/compile.h"
#include "cli/output.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

constexpr std::string_view kRequestWord = "__complete";
constexpr std::string_view kRequestWordNoDesc = "__completeNoDesc";

const OptionSpec* findByName(const OptionSet& options, std::string_view name) {
  if (name.size() == 1) return options.findShorthand(name[0]);
  return options.find(name);
}

// The option whose value the word under the cursor is, if any. Adjusts the
// typed words and the partial word as the value's position requires, and
// sets `unsupported` when a named option does not exist.
const OptionSpec* findValueOption(const Run& run, Arguments& typed, std::string_view& partial,
                                  Status& unsupported) {
  const Arguments typedBefore = typed;
  const std::string_view partialBefore = partial;
  std::string_view name;
  const std::size_t equals = partial.find('=');
  const bool attached = partial.starts_with('-') && equals != std::string_view::npos;
  if (partial.starts_with('-') && !attached) return nullptr;
  if (attached) {
    // "--name=value", or "-abc=value" where the last shorthand counts.
    name =
        partial.starts_with("--") ? partial.substr(2, equals - 2) : partial.substr(equals - 1, 1);
    partial = partial.substr(equals + 1);
  }
  bool fromTypedWord = false;
  if (name.empty() && !typed.empty()) {
    // The last typed word may be an option waiting for its value. In a
    // group of shorthands the last one counts, as in the partial word,
    // unless a known one took the rest of the group as its value.
    const std::string_view last = typed.back();
    if (last.find('=') == std::string_view::npos) {
      const WordReading word = readWord(last, run.options);
      const bool valueInWord = word.option != nullptr && word.value;
      if (word.kind == WordKind::kLongOption) name = word.name;
      if (word.kind == WordKind::kShorthands && !valueInWord) name = last.substr(last.size() - 1);
    }
    if (!name.empty()) {
      typed = typed.first(typed.size() - 1);
      fromTypedWord = true;
    }
  }
  if (name.empty()) return nullptr;
  const OptionSpec* option = findByName(run.options, name);
  if (option == nullptr) {
    unsupported = Error(
        concat({"Subcommand '", run.command().name(), "' does not support flag '", name, "'"}));
    typed = typedBefore;
    partial = partialBefore;
    return nullptr;
  }
  if (fromTypedWord && !attached && !option->takesValue()) {
    typed = typedBefore;
    return nullptr;
  }
  return option;
}

void appendOptionCandidates(const OptionSet& set, std::string_view partial,
                            std::vector<Candidate>& candidates) {
  std::vector<const OptionSpec*> options;
  for (const OptionSpec& option : set.options) options.push_back(&option);
  std::sort(options.begin(), options.end(), longNameLess);
  // Whether dashes + name begins with the partial word.
  const auto begins = [&](std::string_view dashes, std::string_view name) {
    if (partial.size() <= dashes.size()) return dashes.starts_with(partial);
    return partial.starts_with(dashes) && name.starts_with(partial.substr(dashes.size()));
  };
  for (const OptionSpec* option : options) {
    // One given already is left out, unless it may be given again.
    if ((option->changed && option->kind != &kRepeatedKind) || option->hidden) continue;
    if (begins("--", option->longName)) {
      candidates.push_back({concat({"--", option->longName}), showUsage(*option).text()});
    }
    if (option->negatable && begins("--no-", option->longName)) {
      candidates.push_back(
          {concat({"--no-", option->longName}), concat({"turn off --", option->longName})});
    }
    if (!option->shorthand.empty() && begins("-", option->shorthand)) {
      candidates.push_back({concat({"-", option->shorthand}), showUsage(*option).text()});
    }
  }
}

// The subcommands of the target that the word under the cursor begins: by
// name, else by the first alias it begins.
void appendCommandCandidates(const CommandRef& target, std::string_view partial,
                             std::vector<Candidate>& candidates) {
  for (std::size_t i = 0; i < target.childCount(); ++i) {
    const CommandRef child = target.child(i);
    if (child.hidden()) continue;
    std::string_view word = child.name();
    for (std::size_t a = 0; !word.starts_with(partial) && a < child.aliasCount(); ++a) {
      word = child.alias(a);
    }
    if (word.starts_with(partial)) {
      candidates.push_back({std::string(word), std::string(child.shortDescription())});
    }
  }
}

// The candidates of an option's value: its own hook's, else its choices
// in their order, else what its kind and hint ask the shell for: nothing
// for a number, folders, files of some extensions, or any file.
Status appendValueCandidates(const OptionSpec& option, const CompletionQuery& query,
                             std::vector<Candidate>& candidates, unsigned& directive) {
  if (option.complete != nullptr) return option.complete(query, candidates, directive);
  if (!option.choices.empty()) {
    for (const std::string_view choice : option.choices) {
      if (choice.starts_with(query.partial)) candidates.push_back({std::string(choice), {}});
    }
    directive = kDirectiveNoFileComp | kDirectiveKeepOrder;
  } else if (option.kind == &kIntKind || option.hint == Hint::kNone) {
    directive = kDirectiveNoFileComp;
  } else if (option.hint == Hint::kFolders) {
    directive = kDirectiveFilterDirs;
  } else if (!option.extensions.empty()) {
    for (const std::string_view extension : option.extensions) {
      candidates.push_back({std::string(extension), {}});
    }
    directive = kDirectiveFilterFileExt;
  }
  return {};
}

// Option values typed as "~/..." as the command will receive them: the
// shell expands them before it runs the command.
void expandHome(Run& run, const Environment& env) {
  const char* home = env("HOME");
  if (home == nullptr) return;
  for (OptionSpec& option : run.options.options) {
    for (std::string_view& text : option.given) {
      if (!text.starts_with("~/")) continue;
      text = run.owned.emplace_back(concat({home, text.substr(1)}));
    }
  }
}

// Whether a command given `typed` positional words takes no further one.
bool wordsFull(const CommandRecord& record, std::size_t typed) {
  if (!record.hasAction) return record.childCount > 0;
  switch (record.args.rule) {
    case ArgCount::Rule::kNone:
      return true;
    case ArgCount::Rule::kExact:
    case ArgCount::Rule::kRange:
      return typed >= static_cast<std::size_t>(record.args.max);
    default:
      return false;
  }
}

void appendDirectiveName(std::string& out, unsigned directive) {
  // Names of a fixed width, not texts by address, which the loader would fix
  // up at every start.
  static constexpr std::array<std::array<char, 16>, 6> kNames = {
      {{"Error"}, {"NoSpace"}, {"NoFileComp"}, {"FilterFileExt"}, {"FilterDirs"}, {"KeepOrder"}}};
  if (directive == kDirectiveDefault) {
    out += "ShellCompDirectiveDefault";
    return;
  }
  const std::size_t start = out.size();
  for (std::size_t bit = 0; bit < kNames.size(); ++bit) {
    if ((directive & (1U << bit)) == 0) continue;
    if (out.size() > start) out += ", ";
    out += "ShellCompDirective";
    out += kNames[bit].data();
  }
}

// Writes `lines` ("[Debug] ..." lines) to the debug file named by
// BASH_COMP_DEBUG_FILE, when it can be opened, and to standard error. A
// failed write to the file is reported at once and returned as an error
// already reported.
Status writeDebugLines(std::string_view lines, Io& io) {
  const char* path = io.env("BASH_COMP_DEBUG_FILE");
  if (path != nullptr && *path != '\0') {
    AppendFile log(path);
    if (log.isOpen()) {
      if (auto failed = log.write(lines)) {
        (void)io.err.write(concat({"Error: ", failed->message(), "\n"}));
        return Error(failed->message(), Error::Kind::kReported);
      }
    }
  }
  (void)io.err.write(lines);
  return {};
}

// Writes "[Debug] [Error] <text>" as writeDebugLines does. The text holds
// typed words: escaped, it is one line whatever they hold, and sends no
// control to a terminal that shows the file.
Status reportCompletionError(std::string_view text, Io& io) {
  return writeDebugLines(concat({"[Debug] [Error] ", visibleLine(text), "\n"}), io);
}

// Why an answer's line cannot carry `word` ("word<TAB>description", one a
// line), or nothing when it can.
std::string_view unsendable(std::string_view word) {
  if (word.empty()) return "its word is empty";
  if (word.find('\t') != std::string_view::npos) return "its word holds a tab";
  if (word.find('\n') != std::string_view::npos) return "its word holds a line feed";
  return {};
}

std::string bracketList(const Arguments& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text + "]";
}

Status answerCompletionRequest(const Run& request, Arguments words, Io& io) {
  const Completions completions = computeCompletions(request.path[0].tree(), words, io.env);
  if (completions.error) {
    if (auto failed = reportCompletionError(completions.error->message(), io)) return failed;
  }
  const bool withDescriptions = request.calledAs != kRequestWordNoDesc;
  std::string answer;
  std::string leftOut;
  answer.reserve(1024);
  for (const Candidate& candidate : completions.candidates) {
    // The word goes as it is, or not at all; the description up to its
    // first newline and without white space at its end, after a tab.
    if (const std::string_view why = unsendable(candidate.word); !why.empty()) {
      leftOut += concat({"[Debug] Left out the candidate \"", visibleLine(candidate.word), "\" (\"",
                         visibleLine(candidate.description), "\"): ", why, "\n"});
      continue;
    }
    answer += candidate.word;
    if (withDescriptions) {
      const std::string_view description = candidate.description;
      const std::string_view shown = trimRightSpace(description.substr(0, description.find('\n')));
      if (!shown.empty()) {
        answer += '\t';
        answer += shown;
      }
    }
    answer += '\n';
  }
  if (!leftOut.empty()) {
    if (auto failed = writeDebugLines(leftOut, io)) return failed;
  }
  answer += concat({":", NumberText(completions.directive).view(), "\n"});
  // The answer's status is 0 whatever happens to the streams now; a failed
  // write is described as a failed help text is.
  if (auto failed = io.out.write(answer)) (void)io.err.write(concat({failed->message(), "\n"}));
  std::string summary = "Completion ended with directive: ";
  appendDirectiveName(summary, completions.directive);
  summary += '\n';
  (void)io.err.write(summary);
  return {};
}

constexpr Command kRequestCommand{
    .use = "__complete [command-line]",
    .shortDescription = "Request shell completion choices for the specified command-line",
    .longDescription =
        "__complete is a special command that is used by the shell completion logic\n"
        "to request completion choices for the specified command-line.",
    .aliases = kRequestWordNoDesc,
    .action = answerCompletionRequest,
    .args = minimumArgs(1),
    .hidden = true,
    .optionParsingOff = true,
    .omitOptionsMarker = true,
};
static_assert(kRequestCommand.name() == kRequestWord);

}  // namespace

std::string directiveName(unsigned directive) {
  std::string name;
  appendDirectiveName(name, directive);
  return name;
}

const Tree& completionCommandTree() {
  return CompiledTree<kRequestCommand>::tree();
}

std::optional<std::size_t> detectCompletionRequest(const Tree& tree, Arguments args) {
  const CommandRef root(tree, 0);
  const std::optional<std::size_t> at = firstCommandWord(args, {&root, 1});
  if (!at || (args[*at] != kRequestWord && args[*at] != kRequestWordNoDesc)) return {};
  return at;
}

Completions computeCompletions(const Tree& tree, Arguments words, const Environment& env) {
  std::string_view partial = words.back();
  Run run;
  findCommand(tree, words.first(words.size() - 1), run);
  Completions result;
  if (auto error = collectOptions(run.path, run, &env)) {
    result.error = std::move(error);
    return result;
  }
  Arguments typed = run.args;

  result.candidates.reserve(8);
  Status unsupported;
  const OptionSpec* valueOption = findValueOption(run, typed, partial, unsupported);

  const Status parseError = parseOptions(run.options, typed);
  expandHome(run, env);
  // Option names may be offered unless a terminator in the typed words has
  // ended the options.
  const bool namesAllowed = !run.options.terminated;
  const OptionSpec* help = run.options.find("help");
  const CompletionQuery query{partial, run.options.positionals, env, run};
  Status hookError;

  if (parseError) {
    result.error = Error(concat(
        {"Error while parsing flags from args ", bracketList(typed), ": ", parseError->message()}));
  } else if (unsupported && namesAllowed) {
    result.error = std::move(unsupported);
  } else if (help != nullptr && help->changed) {
    result.directive = kDirectiveNoFileComp;
  } else if (valueOption != nullptr) {
    hookError = appendValueCandidates(*valueOption, query, result.candidates, result.directive);
  } else if (partial.starts_with('-') && partial.find('=') == std::string_view::npos &&
             namesAllowed) {
    appendOptionCandidates(run.options, partial, result.candidates);
    result.directive = kDirectiveNoFileComp;
  } else {
    // A positional word: a subcommand, where none was named and no
    // terminator came, and the command's own candidates.
    const CommandRecord record = run.command().record();
    const std::size_t typedWords = run.options.positionals.size();
    if (record.childCount > 0 && namesAllowed && typedWords == 0) {
      appendCommandCandidates(run.command(), partial, result.candidates);
      if (!result.candidates.empty()) result.directive = kDirectiveNoFileComp;
    }
    if (wordsFull(record, typedWords)) {
      // No word fits here: the command takes no more, or it only groups
      // others and takes nothing but their names.
      result.directive = kDirectiveNoFileComp;
    } else if (const CompleteValue complete = argCompleterOf(run.command())) {
      unsigned directive = kDirectiveDefault;
      hookError = complete(query, result.candidates, directive);
      result.directive |= directive;
    }
  }
  if (hookError) {
    // What a hook offered before it failed is not offered.
    result.candidates.clear();
    result.directive = kDirectiveError;
    result.error = std::move(hookError);
  }
  return result;
}

}  // namespace mnem::cli
