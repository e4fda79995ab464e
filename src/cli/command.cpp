#include "cli/command.h"

#include <algorithm>
#include <array>
#include <utility>

#include "cli/parse.h"
#include "cli/text.h"

namespace mnem::cli {

namespace {

bool listed(const OptionSet& set, std::string_view longName) {
  return set.find(longName) != nullptr;
}

// The hooks of one command: its action and the pointers of its options.
struct HookSet {
  std::vector<OptionHooks> storage;
  CommandHooks hooks;

  explicit HookSet(const CommandRef& command) {
    const CommandRecord record = command.record();
    if (record.number == 0) {
      hooks = command.tree().root;
      return;
    }
    storage.resize(record.optionCount + record.persistentCount);
    hooks.options = std::span(storage).first(record.optionCount);
    hooks.persistent = std::span(storage).subspan(record.optionCount);
    command.tree().hooks(record.number, hooks, storage);
  }
};

// Adds the options of `records` to `out` unless one of their long name is
// listed; with `env`, resolves them for the run, their pointers from `hooks`
// (empty: they have none).
void addOptions(const Tree& tree, std::uint32_t first, std::uint32_t count, bool inherited,
                std::span<const OptionHooks> hooks, const Environment* env, OptionSet& out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto record = tree.read<OptionRecord>(first, i);
    const std::string_view longName = tree.textOf(record.longName);
    if (listed(out, longName)) continue;
    OptionSpec& option = out.options.emplace_back();
    option.longName = longName;
    option.shorthand = tree.textOf(record.shorthand);
    option.usageText = tree.textOf(record.usage);
    option.kind = tree.kind(record.kind);
    option.hidden = record.hidden;
    option.inherited = inherited;
    if (env == nullptr) continue;
    const OptionHooks hook = hooks.empty() ? OptionHooks{} : hooks[i];
    option.target = hook.target;
    option.validate = hook.validate;
    option.complete = hook.complete;
    option.min = record.min;
    option.max = record.max;
    for (std::uint32_t c = 0; c < record.choiceCount; ++c) {
      option.choices.push_back(tree.textOf(tree.read<TextRef>(record.choices, c)));
    }
    option.defaultText = hook.defaultFrom != nullptr ? hook.defaultFrom(*env)
                                                     : std::string(tree.textOf(record.defaultText));
  }
}

}  // namespace

std::optional<CommandRef> CommandRef::findChild(std::string_view word) const {
  const CommandRecord parent = record();
  // The first entry whose word is not less than `word`.
  std::uint32_t low = 0;
  std::uint32_t high = parent.lookupCount;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    if (text(tree_->read<LookupEntry>(parent.lookup, middle).word) < word) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == parent.lookupCount) return {};
  const auto found = tree_->read<LookupEntry>(parent.lookup, low);
  if (text(found.word) != word) return {};
  return CommandRef(*tree_, found.command);
}

void collectOptions(std::span<const CommandRef> path, Run& out, const Environment* env) {
  OptionSet& set = out.options;
  set.options.clear();
  set.options.reserve(8);
  for (std::size_t level = path.size(); level-- > 0;) {
    const CommandRef& command = path[level];
    const CommandRecord record = command.record();
    const bool self = level + 1 == path.size();
    std::optional<HookSet> hooks;
    if (env != nullptr && record.hasOptionHooks) hooks.emplace(command);
    if (self) {
      addOptions(command.tree(), record.options, record.optionCount, false,
                 hooks ? hooks->hooks.options : std::span<const OptionHooks>(), env, set);
    }
    addOptions(command.tree(), record.persistent, record.persistentCount, !self,
               hooks ? hooks->hooks.persistent : std::span<const OptionHooks>(), env, set);
  }
  if (env == nullptr) return;
  if (!listed(set, "help")) {
    const std::string_view name = path.back().name();
    out.helpUsage = concat({"help for ", name.empty() ? "this command" : name});
    OptionSpec& help = set.options.emplace_back();
    help.longName = "help";
    help.shorthand = "h";
    help.usageText = out.helpUsage;
    help.kind = &kBoolKind;
    help.defaultText = "false";
  }
  for (OptionSpec& option : set.options) assignDefault(option);
}

namespace {

// An option's value converted anew from the texts the run assigned it; the
// parse has already checked each of them.
template <typename T>
T convertedValue(const OptionSpec* option, const ValueKind& kind) {
  T out{};
  if (option == nullptr || option->kind != &kind) return out;
  if (option->given.empty()) {
    (void)kind.convert(*option, option->defaultText, &out, Assignment::kDefault);
  }
  Assignment assignment = Assignment::kFirst;
  for (const std::string_view text : option->given) {
    (void)kind.convert(*option, text, &out, assignment);
    assignment = Assignment::kLater;
  }
  return out;
}

}  // namespace

std::string_view Run::text(std::string_view longName) const {
  const OptionSpec* found = option(longName);
  if (found == nullptr || (found->kind != &kTextKind && found->kind != &kChoiceKind)) return {};
  return found->text();
}

bool Run::flag(std::string_view longName) const {
  return convertedValue<bool>(option(longName), kBoolKind);
}

long long Run::number(std::string_view longName) const {
  return convertedValue<long long>(option(longName), kIntKind);
}

std::vector<std::string> Run::texts(std::string_view longName) const {
  return convertedValue<std::vector<std::string>>(option(longName), kRepeatedKind);
}

Action actionOf(const CommandRef& command) {
  return command.record().hasAction ? HookSet(command).hooks.action : nullptr;
}

Completer argCompleterOf(const CommandRef& command) {
  return command.record().hasArgCompleter ? HookSet(command).hooks.completeArgs : nullptr;
}

std::optional<std::size_t> firstCommandWord(Arguments args, std::span<const CommandRef> path) {
  // The options decide only whether a plain word after an option is its
  // value; "" and "-" name no command.
  const auto plain = [](std::string_view arg) { return !arg.empty() && arg[0] != '-'; };
  const auto first = std::find_if(args.begin(), args.end(), plain);
  if (first == args.end()) return {};
  if (first == args.begin()) return 0;
  Run scan;
  collectOptions(path, scan, nullptr);
  const std::size_t at = nextCommandWord(args, scan.options, 0);
  if (at == args.size()) return {};
  return at;
}

void selectCommand(Run& run, CommandRef command, Arguments args, std::size_t at) {
  run.path.push_back(command);
  run.calledAs = args[at];
  // A view of the arguments when the word is the first, as it usually is;
  // else a copy without it.
  if (at == 0) {
    run.args = args.subspan(1);
    return;
  }
  std::vector<const char*> rest(args.begin(), args.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
  run.argsStorage = std::move(rest);
  run.args = run.argsStorage;
}

void findCommand(const Tree& tree, Arguments args, Run& run) {
  run.path.assign(1, CommandRef(tree, 0));
  run.calledAs = run.path[0].name();
  run.args = args;
  while (run.command().childCount() > 0) {
    const std::optional<std::size_t> at = firstCommandWord(run.args, run.path);
    if (!at) break;
    const std::optional<CommandRef> child = run.command().findChild(run.args[*at]);
    if (!child) break;
    selectCommand(run, *child, run.args, *at);
  }
}

namespace {

std::string qualifiedName(const Run& run) {
  std::string name;
  for (const CommandRef& command : run.path) {
    if (!name.empty()) name += ' ';
    name += command.name();
  }
  return name;
}

}  // namespace

Status checkArgs(const Run& run, Arguments positionals) {
  const ArgCount count = run.command().record().args;
  const auto received = static_cast<long long>(positionals.size());
  const auto number = [](long long n) { return std::string(NumberText(n).view()); };
  switch (count.rule) {
    case ArgCount::Rule::kAny:
      return {};
    case ArgCount::Rule::kMinimum:
      if (received >= count.min) return {};
      return Error("requires at least " + number(count.min) + " arg(s), only received " +
                   number(received));
    case ArgCount::Rule::kExact:
      if (received == count.min) return {};
      return Error("accepts " + number(count.min) + " arg(s), received " + number(received));
    case ArgCount::Rule::kRange:
      if (received >= count.min && received <= count.max) return {};
      return Error("accepts between " + number(count.min) + " and " + number(count.max) +
                   " arg(s), received " + number(received));
    case ArgCount::Rule::kNone:
      if (received == 0) return {};
      return Error("unknown command " + quoteText(positionals[0]) + " for " +
                   quoteText(qualifiedName(run)));
  }
  return {};
}

namespace {

// The long names and shorthands a command sees, in the order met.
using Names = std::vector<std::pair<std::string_view, std::string_view>>;

struct DefinitionChecker {
  const Tree& tree;
  std::vector<std::string> faults;

  void fault(std::string_view where, std::string_view what) {
    faults.push_back(concat({where, ": ", what}));
  }

  // Checks `options` against those already `seen`, and adds them there.
  void checkOptions(const std::string& where, std::uint32_t first, std::uint32_t count,
                    Names& seen) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto record = tree.read<OptionRecord>(first, i);
      const std::string_view longName = tree.textOf(record.longName);
      const std::string_view shorthand = tree.textOf(record.shorthand);
      const std::string name = concat({where, " --", longName});
      if (longName.empty()) fault(where, "an option without a long name");
      if (shorthand.size() > 1) fault(name, "a shorthand of more than one byte");
      if (tree.textOf(record.usage).empty()) fault(name, "no usage text");
      for (const auto& [otherLong, otherShort] : seen) {
        if (otherLong == longName) fault(name, "long name declared twice");
        if (!shorthand.empty() && otherShort == shorthand) {
          fault(name, concat({"shorthand -", shorthand, " also names --", otherLong}));
        }
      }
      seen.emplace_back(longName, shorthand);
      checkDefault(name, record);
    }
  }

  void checkDefault(const std::string& name, const OptionRecord& record) {
    if (record.defaultFromEnvironment) return;
    OptionSpec option;
    option.kind = tree.kind(record.kind);
    option.min = record.min;
    option.max = record.max;
    for (std::uint32_t i = 0; i < record.choiceCount; ++i) {
      option.choices.push_back(tree.textOf(tree.read<TextRef>(record.choices, i)));
    }
    if (record.min > record.max) fault(name, "a range whose least value exceeds its greatest");
    if (option.choices.empty() && option.kind == &kChoiceKind) {
      fault(name, "a choice without values");
    }
    const std::string_view text = tree.textOf(record.defaultText);
    if (text.empty()) return;  // no default: the variable starts empty
    if (auto error = option.kind->convert(option, text, nullptr, Assignment::kDefault)) {
      fault(name, concat({"default ", quoteText(text), ": ", error->message()}));
    }
  }

  // `names`: those of the options the command inherits.
  void check(const CommandRef& command, const std::string& parentName, Names names) {
    const CommandRecord record = command.record();
    const std::string where = parentName.empty() ? std::string(command.name())
                                                 : concat({parentName, " ", command.name()});
    if (command.name().empty()) fault(where, "a command without a name");
    if (command.shortDescription().empty() && command.longDescription().empty()) {
      fault(where, "no description");
    }
    // The options a command parses with: its own, its persistent ones and
    // those it inherits; its persistent ones are inherited below it.
    checkOptions(where, record.persistent, record.persistentCount, names);
    const Names below = names;
    checkOptions(where, record.options, record.optionCount, names);
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < command.childCount(); ++i) {
      const CommandRef child = command.child(i);
      words.push_back(child.name());
      for (std::size_t a = 0; a < child.aliasCount(); ++a) words.push_back(child.alias(a));
      check(child, where, below);
    }
    std::sort(words.begin(), words.end());
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i] == words[i - 1]) fault(where, concat({"two subcommands called ", words[i]}));
    }
  }
};

}  // namespace

std::vector<std::string> checkDefinitions(const Tree& tree) {
  DefinitionChecker checker{tree, {}};
  checker.check(CommandRef(tree, 0), "", {});
  return std::move(checker.faults);
}

}  // namespace mnem::cli
