// Commands: their declarations (constant data, one tree a program), the
// compiled form a run reads, and the run itself: the commands a command line
// walks and what its parse found. A run never writes into the tree.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cli/error.h"
#include "cli/option.h"
#include "cli/output.h"

namespace mnem::cli {

struct Run;

// What a command does, given the run (its options' values are also in the
// variables they are bound to) and its positional words.
using Action = Status (*)(const Run& run, Arguments args, Io& io);

// How many positional words a command accepts.
struct ArgCount {
  enum class Rule : std::uint32_t { kAny, kMinimum, kExact, kRange, kNone };
  Rule rule = Rule::kAny;
  int min = 0;
  int max = 0;
};
constexpr ArgCount anyArgs() {
  return {};
}
constexpr ArgCount minimumArgs(int count) {
  return {ArgCount::Rule::kMinimum, count, 0};
}
constexpr ArgCount exactArgs(int count) {
  return {ArgCount::Rule::kExact, count, count};
}
constexpr ArgCount rangeArgs(int min, int max) {
  return {ArgCount::Rule::kRange, min, max};
}
constexpr ArgCount noArgs() {
  return {ArgCount::Rule::kNone, 0, 0};
}

// One command as declared, by named fields. A program's commands form one
// tree of constants, compiled once (compile.h): every text and list here is
// a constant, so nothing of it can dangle.
struct Command {
  std::string_view use{};  // the name, optionally a space and an argument synopsis
  std::string_view shortDescription{};
  std::string_view longDescription{};
  Words aliases{};                              // further words that select it: "ls l"
  std::span<const Option> options{};            // its own: cli::options<...>
  std::span<const Option> persistentOptions{};  // also every command's below it
  std::span<const Command* const> children{};   // cli::commands<...>
  Action action = nullptr;                      // absent: the command only explains itself
  ArgCount args{};
  Completer completeArgs = nullptr;  // candidates for its positional words
  bool hidden = false;               // listed nowhere, neither in help nor completion
  bool optionParsingOff = false;     // the words reach the action as typed
  bool omitOptionsMarker = false;    // no " [flags]" on the synopsis line
  // Groups of its options' long names, groups separated by ", ": at most
  // one of a group given ("json format, quiet verbose"), all of a group or
  // none, at least one of a group. An option's environment variable counts
  // as giving it.
  std::string_view exclusive{};
  std::string_view together{};
  std::string_view oneRequired{};

  [[nodiscard]] constexpr std::string_view name() const { return use.substr(0, use.find(' ')); }
};

// The compiled tree: a block of bytes for each command, 32-bit words of
// records of plain numbers, then the bytes of its texts. A block holds no
// address, so that the loader has nothing to fix up in it, however many
// commands there are; blocks and the pointers of the declarations
// (actions, bound variables, hooks) are reached through code the compiler
// writes for each command (compile.h). Records are found by their position
// in the words, texts by their position after the words; every record is a
// whole number of words without padding.
struct TextRef {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};

struct CommandRecord {
  std::uint32_t number = 0;  // depth-first, the root 0: the key of its block and hooks
  std::uint32_t texts = 0;   // the byte where the texts start
  TextRef use, name, shortDescription, longDescription;
  std::uint32_t aliases = 0, aliasCount = 0;   // TextRefs
  std::uint32_t options = 0, optionCount = 0;  // OptionRecords
  std::uint32_t persistent = 0, persistentCount = 0;
  std::uint32_t children = 0, childCount = 0;  // the children's numbers
  // The children's names and aliases, for finding one by a word: a table
  // of a power of two slots, at least twice as many as words, each word's
  // hash and child in the first free slot from its hash on (hashWord); a
  // free slot's command is 0, which is the root's and no child's. One probe
  // or a few find a word, which the child's own block confirms: a page of
  // the table and the child's, however many children there are. It and the
  // children's numbers follow the texts.
  std::uint32_t lookup = 0, lookupCount = 0;  // LookupEntries
  TextRef exclusive, together, oneRequired;
  ArgCount args{};
  bool hasAction = false, hasArgCompleter = false;
  bool hidden = false, optionParsingOff = false, omitOptionsMarker = false;
  std::array<bool, 3> spare{};  // fill the record to whole cells, which
  std::uint32_t spareWord = 0;  // the records after it then start at
};
static_assert(sizeof(CommandRecord) % 8 == 0);

// An option's record: each field of the declaration (option.h) as a text's
// place or a 64-bit number, so that the record has no padding however the
// fields change.
#define MNEM_CLI_OPTION_TEXT_RECORD(Type, name) TextRef name;
#define MNEM_CLI_OPTION_VALUE_RECORD(Type, name, initial) std::int64_t name = 0;
struct OptionRecord {
  MNEM_CLI_OPTION_FIELDS(MNEM_CLI_OPTION_TEXT_RECORD, MNEM_CLI_OPTION_VALUE_RECORD)
  TextRef defaultText;
  std::uint32_t kind = 0;  // a built-in kind's number; 0: its own, among its pointers
  bool defaultFromEnvironment = false;
  bool hasPointers = false;     // a kind, variable or function a run looks up
  std::array<bool, 2> spare{};  // fills the last word
};
#undef MNEM_CLI_OPTION_TEXT_RECORD
#undef MNEM_CLI_OPTION_VALUE_RECORD

struct LookupEntry {
  std::uint32_t hash = 0;     // of the word (hashWord), which the child's block holds
  std::uint32_t command = 0;  // the child's number
};

// The lookup's hash of a word: FNV-1a over its bytes.
constexpr std::uint32_t hashWord(std::string_view word) {
  std::uint32_t hash = 2166136261U;
  for (const char c : word) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619U;
  }
  return hash;
}

// The slots of a lookup of `words` words.
constexpr std::uint32_t lookupSlots(std::size_t words) {
  return words == 0 ? 0 : std::bit_ceil(static_cast<std::uint32_t>(2 * words));
}

// The size of a record in words.
template <typename Record>
inline constexpr std::size_t kWords = sizeof(Record) / sizeof(std::uint32_t);

// The pointers of one command's declaration.
struct OptionHooks {
  const ValueKind* kind = nullptr;
  void* target = nullptr;
  CheckValue validate = nullptr;
  CompleteValue complete = nullptr;
  ComputeDefault defaultFrom = nullptr;
};
struct CommandHooks {
  const void* block = nullptr;  // its records and texts
  Action action = nullptr;
  CompleteValue completeArgs = nullptr;
  std::span<const OptionHooks> options;     // as many as the command's own options
  std::span<const OptionHooks> persistent;  // as many as its persistent ones
};

// A compiled tree as a run reads it. The root's block and pointers, which
// every run uses, are data. Any other command's come from the code written
// for it, which sets its block, action and completer in `out` and, when
// `options` is not empty, its options' pointers there, its own options'
// first.
struct Tree {
  CommandHooks root;
  void (*describe)(std::uint32_t command, CommandHooks& out,
                   std::span<OptionHooks> options) = nullptr;
  // Calls an action; what it throws becomes its error.
  Status (*runAction)(Action action, const Run& run, Arguments args, Io& io) = nullptr;
};

// One command of a compiled tree.
class CommandRef {
 public:
  // The command numbered `number`; the root is 0.
  CommandRef(const Tree& tree, std::uint32_t number);

  [[nodiscard]] const Tree& tree() const { return *tree_; }
  [[nodiscard]] std::uint32_t number() const { return number_; }
  [[nodiscard]] CommandRecord record() const { return read<CommandRecord>(0); }
  [[nodiscard]] std::string_view use() const { return text(record().use); }
  [[nodiscard]] std::string_view name() const { return text(record().name); }
  [[nodiscard]] std::string_view shortDescription() const {
    return text(record().shortDescription);
  }
  [[nodiscard]] std::string_view longDescription() const { return text(record().longDescription); }
  [[nodiscard]] bool hidden() const { return record().hidden; }
  [[nodiscard]] std::size_t aliasCount() const { return record().aliasCount; }
  [[nodiscard]] std::string_view alias(std::size_t i) const {
    return text(read<TextRef>(record().aliases, i));
  }
  [[nodiscard]] std::size_t childCount() const { return record().childCount; }
  [[nodiscard]] CommandRef child(std::size_t i) const {
    return {*tree_, read<std::uint32_t>(record().children, i)};
  }
  // The child that `word` names, by its name or an alias.
  [[nodiscard]] std::optional<CommandRef> findChild(std::string_view word) const;

  [[nodiscard]] std::string_view text(TextRef ref) const { return {texts_ + ref.at, ref.size}; }
  // The record at word position `at` of the block, or the i-th of a list
  // of them there.
  template <typename Record>
  [[nodiscard]] Record read(std::uint32_t at, std::size_t i = 0) const {
    Record record;
    static_assert(std::is_trivially_copyable_v<Record> &&
                  std::has_unique_object_representations_v<Record>);
    std::memcpy(static_cast<void*>(&record),
                block_ + (at + i * kWords<Record>)*sizeof(std::uint32_t), sizeof record);
    return record;
  }

 private:
  const Tree* tree_;
  std::uint32_t number_;
  const unsigned char* block_ = nullptr;
  const char* texts_ = nullptr;
};

// One command line's run: the commands it walks from the root to the one
// it selects, the word that selected that one, and its options with what
// the parse found. Filled in place; its texts are the tree's and the
// command line's.
struct Run {
  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  Run(Run&&) = delete;
  Run& operator=(Run&&) = delete;
  ~Run() = default;

  std::vector<CommandRef> path;
  std::string_view calledAs;
  Arguments args;  // the words for the selected command
  OptionSet options;

  [[nodiscard]] const CommandRef& command() const { return path.back(); }
  // An option as the run sees it; null when the run has none of that name.
  [[nodiscard]] const OptionSpec* option(std::string_view longName) const {
    return options.find(longName);
  }
  // The value of a declared option as this run assigned it: the default,
  // or what the command line gave, typed by the declaration
  // (`run[limit]` is a `long long` for an `IntOption`).
  template <typename T, Form F>
  [[nodiscard]] T operator[](const Flag<T, F>& declared) const {
    T value{};
    readValue(declared.longName, &value);
    return value;
  }

  // Reads of options the command does not have: a fault of the program,
  // reported when the action returns.
  mutable std::vector<std::string_view> misread;

  std::string helpUsage;                 // the help option's usage text
  std::vector<const char*> argsStorage;  // holds `args` when command words were taken out
  std::list<std::string> owned;          // texts the run made, which values view

 private:
  void readValue(std::string_view longName, void* out) const;
};

// Lists in `out` the options visible to the last command of `path`: its
// own, then the persistent ones of it and its ancestors (nearest first; one
// whose long name is already listed stays out). With `resolve`, their
// defaults are resolved in `env` and stored in their variables, their hooks
// looked up, and the help option added unless one of that name is listed.
// A default computed from the environment that fails is the run's error.
Status collectOptions(std::span<const CommandRef> path, Run& out, const Environment* env);

// The command's action and the completer of its positional words; null
// when it has none. A run looks a command's pointers up only when it uses
// one of them.
Action actionOf(const CommandRef& command);
CompleteValue argCompleterOf(const CommandRef& command);

// The position of the first word of `args` that can name a subcommand of
// the last command of `path`, scanned with the options it sees.
std::optional<std::size_t> firstCommandWord(Arguments args, std::span<const CommandRef> path);

// Walks down from the tree's root while the first command word names a
// child; sets `run.path`, `run.calledAs` and `run.args`.
void findCommand(const Tree& tree, Arguments args, Run& run);

// Makes `command`, called as args[at], the end of `run.path`, its words
// `args` less that one.
void selectCommand(Run& run, CommandRef command, Arguments args, std::size_t at);

// Checks the number of positional words against the command's rule.
Status checkArgs(const Run& run, Arguments positionals);

}  // namespace mnem::cli
