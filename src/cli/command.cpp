/*
 * Turns a compiled tree and the words of a command line into the state of one run. findCommand
 * starts at the root and goes down a level at a time: firstCommandWord picks a word, findChild
 * looks it up, and selectCommand appends the child and drops the word. collectOptions lists the
 * options that the end of such a path sees and, given an environment, settles their defaults.
 * Records are copied out of a command's block while texts stay views of it; pointers come from the
 * tree's hooks.
 */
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

// The hooks of one command: its block, its action and, when asked for,
// the pointers of its options.
struct HookSet {
  // For any command but the root, the spans in `hooks` view this buffer, so they are good only
  // while this object lives.
  std::vector<OptionHooks> storage;
  CommandHooks hooks;

  // With `options`, the options' pointers too.
  HookSet(const Tree& tree, const CommandRecord& record, bool options) {
    // The root's hooks are data with both spans set. `describe` covers numbers from 1 on and is
    // null in a tree of the root alone.
    if (record.number == 0) {
      hooks = tree.root;
      return;
    }
    // One buffer serves both lists, own options first: 3 own and 2 persistent ones make entries
    // 0-2 and 3-4. Entries of options without pointers are not written by `describe` and stay
    // null.
    if (options) storage.resize(record.optionCount + record.persistentCount);
    tree.describe(record.number, hooks, storage);
    if (!options) return;
    hooks.options = std::span(storage).first(record.optionCount);
    hooks.persistent = std::span(storage).subspan(record.optionCount);
  }
};

// Takes the option's default from its environment variable, when that is
// set and not empty; a value its kind rejects is the run's error.
void readEnvironment(OptionSpec& option, const Environment& env, Status& failed) {
  // The lookup takes a C string, so the name is copied to end it with a null byte.
  const std::string name(option.env);
  const char* value = env(name.c_str());
  if (value == nullptr || *value == '\0') return;
  // This call is made for its verdict alone, with no destination. A rejected text leaves the
  // earlier default in place.
  if (auto error = option.kind->convert(option, value, nullptr, Assignment::kFirst)) {
    if (!failed) {
      failed =
          Error(concat({"invalid value ", quoteText(value), " of ", name, " for ",
                        quoteText(concat({"--", option.longName})), " flag: ", error->message()}));
    }
    return;
  }
  option.defaultText = value;
  option.fromEnvironment = true;
}

// Adds the options of `records` to `out` unless one of their long name is
// listed; with `env`, resolves them for the run, their pointers from `hooks`
// (empty: they have none).
void addOptions(const CommandRef& command, std::uint32_t first, std::uint32_t count, bool inherited,
                std::span<const OptionHooks> hooks, const Environment* env, OptionSet& out,
                Status& failed) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto record = command.read<OptionRecord>(first, i);
    const std::string_view longName = command.text(record.longName);
    if (listed(out, longName)) continue;
    OptionSpec& option = out.options.emplace_back();
// One assignment for each field of the list that also shapes OptionRecord, so a field added there
// is read here too.
#define MNEM_CLI_READ_TEXT(Type, name) option.name = Type(command.text(record.name));
#define MNEM_CLI_READ_VALUE(Type, name, initial) option.name = static_cast<Type>(record.name);
    MNEM_CLI_OPTION_FIELDS(MNEM_CLI_READ_TEXT, MNEM_CLI_READ_VALUE)
#undef MNEM_CLI_READ_TEXT
#undef MNEM_CLI_READ_VALUE
    // A kind of one's own always takes a value, which is all a scan asks.
    option.kind = record.kind != 0 ? builtinKind(record.kind) : &kTextKind;
    option.inherited = inherited;
    if (env == nullptr) continue;
    // `i` counts records, not entries of `out`, so names skipped above do not shift the hooks.
    const OptionHooks hook = record.hasPointers ? hooks[i] : OptionHooks{};
    // Replaces the text kind set above before readEnvironment converts with it.
    if (record.kind == 0) option.kind = hook.kind;
    option.target = hook.target;
    option.validate = hook.validate;
    option.complete = hook.complete;
    if (hook.defaultFrom != nullptr) {
      // The first failure is the run's; the options are listed still, for
      // its report.
      if (auto error = hook.defaultFrom(*env, option.defaultText); error && !failed) {
        failed = Error(concat({"the default of --", longName, ": ", error->message()}));
      }
    } else {
      option.defaultText = command.text(record.defaultText);
    }
    // Comes after the declared or computed default, so that the variable's value replaces either.
    if (!option.env.empty()) readEnvironment(option, *env, failed);
  }
}

}  // namespace

// `block_` has to be set before the record is read, because the record says where the texts start.
// The empty span asks `describe` for no option pointers.
CommandRef::CommandRef(const Tree& tree, std::uint32_t number) : tree_(&tree), number_(number) {
  if (number == 0) {
    block_ = static_cast<const unsigned char*>(tree.root.block);
  } else {
    CommandHooks hooks;
    tree.describe(number, hooks, {});
    block_ = static_cast<const unsigned char*>(hooks.block);
  }
  // Bytes of the block read as characters, which may alias anything.
  texts_ = reinterpret_cast<const char*>(block_) +
           record().texts;  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

// Probes from the word's hash onwards, wrapping at the end. Three words give 8 slots and mask 7,
// so a search that finds slot 7 taken goes on at slot 0. At least half the slots are free, which
// ends the loop for an unknown word.
std::optional<CommandRef> CommandRef::findChild(std::string_view word) const {
  const CommandRecord parent = record();
  // Without this, the mask of an empty table would wrap to the largest number.
  if (parent.lookupCount == 0) return {};
  const std::uint32_t mask = parent.lookupCount - 1;
  const std::uint32_t hash = hashWord(word);
  for (std::uint32_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const auto entry = read<LookupEntry>(parent.lookup, slot);
    if (entry.command == 0) return {};
    if (entry.hash != hash) continue;
    const CommandRef child(*tree_, entry.command);
    // Equal hashes do not prove equal words, so the child's own texts decide; on a mismatch the
    // probing goes on.
    if (child.name() == word) return child;
    for (std::size_t i = 0; i < child.aliasCount(); ++i) {
      if (child.alias(i) == word) return child;
    }
  }
}

Status collectOptions(std::span<const CommandRef> path, Run& out, const Environment* env) {
  OptionSet& set = out.options;
  Status failed;
  // The set points back to its run, which can be neither copied nor moved.
  set.run = &out;
  set.options.clear();
  // As many as the path declares and help: one allocation, no larger.
  std::size_t declared = 1;
  // Hidden duplicates count too, so this is an upper bound: 2 persistent options at the root, 1 at
  // the child and 4 of the child's own reserve 8.
  for (const CommandRef& command : path) declared += command.record().persistentCount;
  if (!path.empty()) declared += path.back().record().optionCount;
  set.options.reserve(declared);
  // Runs from the selected command up to the root, so that the nearest option of a name is listed
  // first and keeps it. Testing before decrementing lets the unsigned index end at 0.
  for (std::size_t level = path.size(); level-- > 0;) {
    const CommandRef& command = path[level];
    const CommandRecord record = command.record();
    const bool self = level + 1 == path.size();
    std::optional<HookSet> hooks;
    if (env != nullptr) hooks.emplace(command.tree(), record, true);
    if (self) {
      addOptions(command, record.options, record.optionCount, false,
                 hooks ? hooks->hooks.options : std::span<const OptionHooks>(), env, set, failed);
    }
    addOptions(command, record.persistent, record.persistentCount, !self,
               hooks ? hooks->hooks.persistent : std::span<const OptionHooks>(), env, set, failed);
  }
  // A scan stops here, without defaults or the added help option. Past this point `path` must not
  // be empty.
  if (env == nullptr) return {};
  if (!listed(set, "help")) {
    const std::string_view name = path.back().name();
    out.helpUsage = concat({"help for ", name.empty() ? "this command" : name});
    OptionSpec& help = set.options.emplace_back();
    help.longName = "help";
    help.shorthand = "h";
    help.usage = out.helpUsage;
    help.kind = &kBoolKind;
    help.defaultText = "false";
  }
  // Runs even after a failure, over the complete list.
  for (OptionSpec& option : set.options) assignDefault(option);
  return failed;
}

// `out` must point to a value of the option's declared type. An unknown name leaves it untouched,
// so `run[...]` then yields an empty value.
void Run::readValue(std::string_view longName, void* out) const {
  const OptionSpec* found = option(longName);
  if (found == nullptr) {
    misread.push_back(longName);
    return;
  }
  if (found->given.empty()) {
    (void)found->kind->convert(*found, found->defaultText, out, Assignment::kDefault);
  }
  // Replays the given texts in order: for "a" then "b", "a" is converted as the first assignment
  // and "b" as a later one.
  Assignment assignment = Assignment::kFirst;
  for (const std::string_view text : found->given) {
    (void)found->kind->convert(*found, text, out, assignment);
    assignment = Assignment::kLater;
  }
}

Action actionOf(const CommandRef& command) {
  const CommandRecord record = command.record();
  // The flag in the block answers for a command without an action, sparing the call to `describe`.
  return record.hasAction ? HookSet(command.tree(), record, false).hooks.action : nullptr;
}

CompleteValue argCompleterOf(const CommandRef& command) {
  const CommandRecord record = command.record();
  return record.hasArgCompleter ? HookSet(command.tree(), record, false).hooks.completeArgs
                                : nullptr;
}

std::optional<std::size_t> firstCommandWord(Arguments args, std::span<const CommandRef> path) {
  // The options decide only whether a plain word after an option is its
  // value; "" and "-" name no command.
  const auto plain = [](std::string_view arg) { return !arg.empty() && arg[0] != '-'; };
  const auto first = std::find_if(args.begin(), args.end(), plain);
  if (first == args.end()) return {};
  // No option stands before the word, so the option list need not be built.
  if (first == args.begin()) return 0;
  // A throwaway run without an environment. In "--limit 5 list" the first plain word is "5", and
  // only the options tell whether it is a value.
  Run scan;
  (void)collectOptions(path, scan, nullptr);
  const std::size_t at = nextCommandWord(args, scan.options, 0);
  if (at == args.size()) return {};
  return at;
}

void selectCommand(Run& run, CommandRef command, Arguments args, std::size_t at) {
  run.path.push_back(command);
  // Views the command line's characters, so it outlives the change of `run.args`.
  run.calledAs = args[at];
  // A view of the arguments when the word is the first, as it usually is;
  // else a copy without it.
  if (at == 0) {
    run.args = args.subspan(1);
    return;
  }
  // `args` may view `run.argsStorage` from an earlier level, so the copy is complete before that
  // is replaced. {"-v", "list", "x"} with `at` 1 leaves {"-v", "x"}.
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
    // A word that names no child stays in `run.args`, where checkArgs can report it.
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
  // Signed, so that comparing with the rule's int bounds converts neither to unsigned.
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
    // Both bounds are included: with 1 and 2, three words are refused.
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

}  // namespace mnem::cli
