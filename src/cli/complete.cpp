#include "cli/complete.h"

#include <algorithm>
#include <array>

#include "cli/output.h"
#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

constexpr std::string_view kRequestWord = "__complete";
constexpr std::string_view kRequestWordNoDesc = "__completeNoDesc";

OptionSpec* findByName(const OptionSet& options, std::string_view name) {
  if (name.size() == 1) return options.findShorthand(name[0]);
  return options.find(name);
}

// The option whose value the word under the cursor is, if any. Adjusts the
// typed words and the partial word as the value's position requires, and
// sets `unsupported` when a named option does not exist.
OptionSpec* findValueOption(const CommandNode& target, Arguments& typed, std::string_view& partial,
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
      const WordReading word = readWord(last, target.ownOptions);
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
  OptionSpec* option = findByName(target.ownOptions, name);
  if (option == nullptr) {
    unsupported = Error("Subcommand '" + std::string(target.name()) + "' does not support flag '" +
                        std::string(name) + "'");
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

void appendOptionCandidates(const CommandNode& target, std::string_view partial,
                            std::vector<Candidate>& candidates) {
  std::vector<const OptionSpec*> options(target.ownOptions.options().begin(),
                                         target.ownOptions.options().end());
  std::sort(options.begin(), options.end(), longNameLess);
  // Whether dashes + name begins with the partial word.
  const auto begins = [&](std::string_view dashes, std::string_view name) {
    if (partial.size() <= dashes.size()) return dashes.starts_with(partial);
    return partial.starts_with(dashes) && name.starts_with(partial.substr(dashes.size()));
  };
  for (const OptionSpec* option : options) {
    if (option->changed || option->hidden) continue;
    if (begins("--", option->longName)) {
      candidates.push_back({"--", option->longName, option->usageText});
    }
    if (!option->shorthand.empty() && begins("-", option->shorthand)) {
      candidates.push_back({"-", option->shorthand, option->usageText});
    }
  }
}

// The subcommands of the target that the word under the cursor begins: by
// name, else by the first alias it begins.
void appendCommandCandidates(const CommandNode& target, std::string_view partial,
                             std::vector<Candidate>& candidates) {
  for (const CommandNode* child : target.children) {
    if (child->hidden) continue;
    std::string_view word = child->name();
    for (auto alias = child->aliases.begin();
         !word.starts_with(partial) && alias != child->aliases.end(); ++alias) {
      word = *alias;
    }
    if (word.starts_with(partial)) candidates.push_back({{}, word, child->shortDescription});
  }
}

void appendDirectiveName(std::string& out, unsigned directive) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "ShellCompDirectiveError",      "ShellCompDirectiveNoSpace",
      "ShellCompDirectiveNoFileComp", "ShellCompDirectiveFilterFileExt",
      "ShellCompDirectiveFilterDirs", "ShellCompDirectiveKeepOrder"};
  if (directive == kDirectiveDefault) {
    out += "ShellCompDirectiveDefault";
    return;
  }
  const std::size_t start = out.size();
  for (std::size_t bit = 0; bit < kNames.size(); ++bit) {
    if ((directive & (1U << bit)) == 0) continue;
    if (out.size() > start) out += ", ";
    out += kNames[bit];
  }
}

// Writes "[Debug] [Error] <text>" to the debug file named by
// BASH_COMP_DEBUG_FILE, when it can be opened, and to standard error. A
// failed write to the file is reported at once and returned as an error
// already reported.
Status reportCompletionError(std::string_view text, Io& io);

std::string bracketList(const Arguments& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text + "]";
}

Status answerCompletionRequest(CommandNode& root, CommandNode& request, Arguments words, Io& io) {
  const Completions completions = computeCompletions(root, request, words);
  if (completions.error) {
    if (auto failed = reportCompletionError(completions.error->message(), io)) return failed;
  }
  const bool withDescriptions = request.calledAs.word != kRequestWordNoDesc;
  std::string answer;
  {
    TextBuilder out(answer);
    for (const Candidate& candidate : completions.candidates) {
      // The line is the word, a tab and the description, up to its first
      // newline and without white space at either end; it is put whole,
      // then cut to that.
      const std::size_t start = out.size();
      out.put(candidate.prefix);
      out.put(candidate.name);
      if (withDescriptions) {
        out.put('\t');
        out.put(candidate.description);
      }
      std::string_view line = out.since(start);
      if (!withDescriptions) line = line.substr(0, line.find('\t'));  // a tab in the word
      line = trimSpace(line.substr(0, line.find('\n')));
      out.keepSince(start, line);
      out.put('\n');
    }
    out.put(':');
    out.put(std::to_string(completions.directive));
    out.put('\n');
  }
  // The answer's status is 0 whatever happens to the streams now.
  (void)io.out.write(answer);
  std::string summary = "Completion ended with directive: ";
  appendDirectiveName(summary, completions.directive);
  summary += '\n';
  (void)io.err.write(summary);
  return {};
}

}  // namespace

std::string directiveName(unsigned directive) {
  std::string name;
  appendDirectiveName(name, directive);
  return name;
}

std::optional<std::size_t> detectCompletionRequest(CommandNode& root, Arguments args) {
  const std::optional<std::size_t> at = firstCommandWord(args, root);
  if (!at || (args[*at] != kRequestWord && args[*at] != kRequestWordNoDesc)) return {};
  return at;
}

void setUpCompletionCommand(CommandNode& command, CommandNode& root) {
  static_assert(kRequestWord == "__complete");  // the texts below begin with it
  command.useString = "__complete [command-line]";
  command.aliases = {kRequestWordNoDesc};
  command.shortDescription = "Request shell completion choices for the specified command-line";
  command.longDescription =
      "__complete is a special command that is used by the shell completion logic\n"
      "to request completion choices for the specified command-line.";
  command.hidden = true;
  command.optionParsingOff = true;
  command.omitOptionsMarker = true;
  command.argumentCheck = minimumArgs(1);
  command.action = [&root](CommandNode& request, Arguments words, Io& io) {
    return answerCompletionRequest(root, request, words, io);
  };
}

Completions computeCompletions(CommandNode& root, CommandNode& request, Arguments words) {
  std::string_view partial = words.back();
  root.removeChild(request);
  FoundCommand found = findCommand(root, words.first(words.size() - 1));
  CommandNode& target = *found.command;
  Arguments typed = found.args;
  const OptionSpec& help = addHelpOption(target);

  Completions result;
  Status unsupported;
  const OptionSpec* valueOption = findValueOption(target, typed, partial, unsupported);

  const Status parseError = parseOptions(target.ownOptions, typed);
  // Option names may be offered unless a terminator in the typed words has
  // ended the options. (Parsing them once more with a terminator appended
  // would show the same: one positional more exactly then.)
  const bool namesAllowed = !target.ownOptions.terminated;

  if (parseError) {
    result.error = Error("Error while parsing flags from args " + bracketList(typed) + ": " +
                         parseError->message());
  } else if (unsupported && namesAllowed) {
    result.error = std::move(unsupported);
  } else if (help.changed) {
    result.directive = kDirectiveNoFileComp;
  } else if (valueOption != nullptr) {
    result.directive = kDirectiveDefault;
  } else if (partial.starts_with('-') && partial.find('=') == std::string_view::npos &&
             namesAllowed) {
    appendOptionCandidates(target, partial, result.candidates);
    result.directive = kDirectiveNoFileComp;
  } else if (!target.children.empty() && namesAllowed && target.ownOptions.positionals.empty()) {
    // A typed positional word named no subcommand, and no subcommand can
    // follow it or a terminator.
    appendCommandCandidates(target, partial, result.candidates);
    if (!result.candidates.empty()) result.directive = kDirectiveNoFileComp;
  }
  return result;
}

namespace {

Status reportCompletionError(std::string_view text, Io& io) {
  std::string line = "[Debug] [Error] ";
  line += text;
  line += '\n';
  const char* path = io.env("BASH_COMP_DEBUG_FILE");
  if (path != nullptr && *path != '\0') {
    AppendFile log(path);
    if (log.isOpen()) {
      if (auto failed = log.write(line)) {
        (void)io.err.write(concat({"Error: ", failed->message(), "\n"}));
        return Error(failed->message(), Error::Kind::kReported);
      }
    }
  }
  (void)io.err.write(line);
  return {};
}

}  // namespace
}  // namespace mnem::cli
