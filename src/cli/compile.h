// Declaring commands and compiling them, while the program compiles, into
// what a run reads (command.h).
//
//   inline constexpr cli::IntOption limit{.longName = "limit", ...};
//   inline constexpr cli::Command listCmd{.use = "list", .options = cli::options<limit>, ...};
//   inline constexpr cli::Command rootCmd{.use = "notes", .children = cli::commands<listCmd>};
//   const cli::Tree& tree = cli::CompiledTree<rootCmd>::tree();
//
// Each command becomes one block of 32-bit words of its own: its record,
// its options' records and lists, the names of its children sorted for
// lookup, and the texts' bytes. A block holds no address, so the loader has
// nothing to fix up in it; a run reaches a block, and the command's
// functions and variables, through code written for each command and found
// by halving the command numbers, so a run touches the blocks of the
// commands it walks and no other, however many there are. Every fault of a
// declaration that can be known here is a compile error naming the command
// and the option.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace mnem::cli {
namespace compiled {

// Runs an author's function; what it throws becomes an error.
template <typename Call>
Status guarded(Call&& call) {
#if __cpp_exceptions
  try {
    return call();
  } catch (const std::exception& failure) {
    return Error(failure.what());
  } catch (...) {
    return Error("unknown exception");
  }
#else
  return call();
#endif
}

template <typename T, Form F>
constexpr const ValueKind& kindOf() {
  if constexpr (F == Form::kChoice) {
    static_assert(std::is_same_v<T, std::string>, "a choice's values are texts");
    return kChoiceKind;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return kTextKind;
  } else if constexpr (std::is_same_v<T, bool>) {
    return kBoolKind;
  } else if constexpr (std::is_same_v<T, long long>) {
    return kIntKind;
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return kRepeatedKind;
  } else {
    return CustomKind<T>::kKind;
  }
}

template <const auto& D>
Status checkValue(const OptionSpec& option, std::string_view text, const Run& run) {
  typename std::remove_cvref_t<decltype(D)>::Value value{};
  if (auto error = option.kind->convert(option, text, &value, Assignment::kFirst)) return error;
  return guarded([&] { return D.validate(value, run); });
}

template <Completer F>
Status completeValue(const CompletionQuery& query, std::vector<Candidate>& out,
                     unsigned& directive) {
  return guarded([&]() -> Status {
    directive = F(query, out);
    return {};
  });
}

template <DefaultFrom F>
Status computeDefault(const Environment& env, std::string& out) {
  return guarded([&]() -> Status {
    out = F(env);
    return {};
  });
}

template <Action F>
Status runAction(const Run& run, Arguments args, Io& io) {
  return guarded([&] { return F(run, args, io); });
}

// Whether a name may be typed after "--" or "-", or select a command.
constexpr bool plainName(std::string_view name) {
  if (name.empty() || name[0] == '-') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 0x7f;
  });
}

// The faults of one declaration by itself. Each is a static_assert, so the
// compiler's message names the option (the instantiation of
// `cli::options<...>` or `declared<...>` that holds it).
template <const auto& D>
constexpr Option declared() {
  using Declaration = std::remove_cvref_t<decltype(D)>;
  using T = typename Declaration::Value;
  constexpr bool kChoice = Declaration::kForm == Form::kChoice;
  constexpr bool kInt = std::is_same_v<T, long long>;
  static_assert(plainName(D.longName),
                "an option's long name is not empty, does not begin with '-', and holds no "
                "blank, control byte or '='");
  static_assert(D.shorthand.empty() || (D.shorthand.size() == 1 && plainName(D.shorthand)),
                "an option's shorthand is one byte, not '-', '=', a blank or a control byte");
  static_assert(!D.usage.empty(), "an option has a usage text");
  static_assert(kChoice || D.choices.size() == 0, "only a choice has choices");
  static_assert(!kChoice || D.choices.size() > 0, "a choice has values");
  static_assert(
      [] {
        for (auto a = D.choices.begin(); a != D.choices.end(); ++a) {
          if (a->empty()) return false;
          for (auto b = D.choices.begin(); b != a; ++b) {
            if (*a == *b) return false;
          }
        }
        return true;
      }(),
      "a choice's values are not empty and differ");
  static_assert(
      !kChoice || D.defaultValue.empty() || D.defaultFrom != nullptr ||
          std::find(D.choices.begin(), D.choices.end(), D.defaultValue) != D.choices.end(),
      "a choice's default is one of its values");
  static_assert(kInt || (D.min == LLONG_MIN && D.max == LLONG_MAX), "only an int has a range");
  if constexpr (kInt) {
    static_assert(D.min <= D.max, "an int's range has its least value first");
    static_assert(D.defaultValue >= D.min && D.defaultValue <= D.max,
                  "an int's default lies in its range");
  }
  Option option{.longName = D.longName,
                .shorthand = D.shorthand,
                .usage = D.usage,
                .kind = &kindOf<T, Declaration::kForm>(),
                .target = D.target,
                .choices = D.choices,
                .min = D.min,
                .max = D.max,
                .hidden = D.hidden,
                .isChoice = kChoice,
                .isBool = std::is_same_v<T, bool>,
                .isInt = kInt,
                .declaration = &D};
  if constexpr (std::is_same_v<T, bool>) {
    option.defaultText = D.defaultValue ? "true" : "false";
  } else if constexpr (kInt) {
    option.defaultNumber = NumberText(D.defaultValue);
    option.numeric = true;
  } else {
    option.defaultText = D.defaultValue;
  }
  if constexpr (D.validate != nullptr) option.validate = &checkValue<D>;
  if constexpr (D.complete != nullptr) option.complete = &completeValue<D.complete>;
  if constexpr (D.defaultFrom != nullptr) option.defaultFrom = &computeDefault<D.defaultFrom>;
  return option;
}

}  // namespace compiled

// A command's options: `cli::options<limit, sort>`, each a declaration of
// option.h.
template <const auto&... Declarations>
inline constexpr std::array<Option, sizeof...(Declarations)> options{
    compiled::declared<Declarations>()...};

// A command's subcommands, in the order help lists them: `cli::commands<add, list>`.
template <const Command&... Commands>
inline constexpr std::array<const Command*, sizeof...(Commands)> commands{&Commands...};

namespace compiled {

// A fault of a declared tree, as text: the compiler shows it in the name of
// the template that refuses it.
struct Fault {
  std::array<char, 200> text{};
  std::size_t size = 0;

  constexpr Fault& add(std::string_view part) {
    for (const char c : part) {
      if (size < text.size()) text[size++] = c;
    }
    return *this;
  }
};

// The commands of a tree in depth-first order, the root 0.
struct Entry {
  const Command* command = nullptr;
  std::uint32_t parent = 0;
  std::uint32_t size = 1;  // with those below it
};

constexpr std::size_t countCommands(const Command& command) {
  std::size_t count = 1;
  for (const Command* child : command.children) count += countCommands(*child);
  return count;
}

template <std::size_t N>
struct Declarations {
  std::array<Entry, N> entries{};
};

template <std::size_t N>
constexpr std::uint32_t flatten(const Command& command, std::uint32_t parent, Declarations<N>& out,
                                std::uint32_t& next) {
  const std::uint32_t number = next++;
  out.entries[number] = {&command, parent, 1};
  for (const Command* child : command.children) flatten(*child, number, out, next);
  out.entries[number].size = next - number;
  return number;
}

template <std::size_t N>
constexpr Declarations<N> flattenTree(const Command& root) {
  Declarations<N> out;
  std::uint32_t next = 0;
  flatten(root, 0, out, next);
  return out;
}

// The numbers of the children of command `number`.
template <std::size_t N>
constexpr std::vector<std::uint32_t> childNumbers(const Declarations<N>& tree,
                                                  std::uint32_t number) {
  std::vector<std::uint32_t> children;
  for (std::uint32_t at = number + 1; at < number + tree.entries[number].size;
       at += tree.entries[at].size) {
    children.push_back(at);
  }
  return children;
}

// The first fault of command `number` among those the options of its path
// and its children's words make: one long name or shorthand twice among the
// options it sees, one variable bound twice, one word for two children.
template <std::size_t N>
constexpr Fault faultOf(const Declarations<N>& tree, std::uint32_t number) {
  const Command& command = *tree.entries[number].command;
  Fault fault;
  const auto where = [&]() -> Fault& {
    std::array<std::uint32_t, 64> path{};
    std::size_t depth = 0;
    for (std::uint32_t at = number; depth < path.size(); at = tree.entries[at].parent) {
      path[depth++] = at;
      if (at == 0) break;
    }
    while (depth-- > 0) {
      fault.add(tree.entries[path[depth]].command->name());
      fault.add(depth > 0 ? " " : ": ");
    }
    return fault;
  };
  if (!plainName(command.name())) {
    return where().add("a command's name does not begin with '-' and holds no control byte or '='");
  }
  if (command.shortDescription.empty() && command.longDescription.empty()) {
    return where().add("a command has a description");
  }
  for (const std::string_view alias : command.aliases) {
    if (!plainName(alias)) return where().add("alias ").add(alias).add(": not a plain word");
  }
  // The options it sees: its own, its persistent ones, its ancestors'.
  std::vector<const Option*> seen;
  for (const Option& option : command.options) seen.push_back(&option);
  for (std::uint32_t at = number;; at = tree.entries[at].parent) {
    for (const Option& option : tree.entries[at].command->persistentOptions) {
      seen.push_back(&option);
    }
    if (at == 0) break;
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      const Option& a = *seen[k];
      const Option& b = *seen[i];
      if (a.longName == b.longName) {
        return where().add("--").add(a.longName).add(": long name declared twice");
      }
      if (!a.shorthand.empty() && a.shorthand == b.shorthand) {
        return where()
            .add("--")
            .add(b.longName)
            .add(": shorthand -")
            .add(b.shorthand)
            .add(" also names --")
            .add(a.longName);
      }
      if (a.target != nullptr && a.target == b.target) {
        return where()
            .add("--")
            .add(b.longName)
            .add(": its variable is also --")
            .add(a.longName)
            .add("'s");
      }
    }
  }
  std::vector<std::string_view> words;
  for (const std::uint32_t child : childNumbers(tree, number)) {
    const Command& declared = *tree.entries[child].command;
    words.push_back(declared.name());
    for (const std::string_view alias : declared.aliases) words.push_back(alias);
  }
  std::sort(words.begin(), words.end());
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == words[i - 1]) {
      return where().add("two subcommands called ").add(words[i]);
    }
  }
  return fault;
}

template <const Command& C, Fault F>
struct Refused {
  static_assert(F.size == 0,
                "a fault in the declared commands: the command and the option are named in "
                "the text of this template's arguments");
  static constexpr bool kSound = true;
};

constexpr std::size_t wordsFor(std::size_t bytes) {
  return (bytes + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
}

constexpr std::size_t optionTextWords(std::span<const Option> options) {
  std::size_t words = 0;
  for (const Option& option : options) {
    words += wordsFor(option.longName.size()) + wordsFor(option.shorthand.size()) +
             wordsFor(option.usage.size()) + wordsFor(option.declaredDefault().size());
    for (const std::string_view choice : option.choices) words += wordsFor(choice.size());
  }
  return words;
}

constexpr std::size_t choiceCount(std::span<const Option> options) {
  std::size_t count = 0;
  for (const Option& option : options) count += option.choices.size();
  return count;
}

// The words of one command's block.
constexpr std::size_t blockWords(const Command& command) {
  std::size_t words =
      kWords<CommandRecord> +
      (command.options.size() + command.persistentOptions.size()) * kWords<OptionRecord> +
      (command.aliases.size() + choiceCount(command.options) +
       choiceCount(command.persistentOptions)) *
          kWords<TextRef> +
      command.children.size();
  words += wordsFor(command.use.size()) + wordsFor(command.name().size()) +
           wordsFor(command.shortDescription.size()) + wordsFor(command.longDescription.size()) +
           optionTextWords(command.options) + optionTextWords(command.persistentOptions);
  for (const std::string_view alias : command.aliases) words += wordsFor(alias.size());
  for (const Command* child : command.children) {
    words += kWords<LookupEntry> + wordsFor(child->name().size());
    for (const std::string_view alias : child->aliases) {
      words += kWords<LookupEntry> + wordsFor(alias.size());
    }
  }
  return words;
}

template <std::size_t W>
class Builder {
 public:
  std::array<std::uint32_t, W> words{};

  // Writes the block of command `number`.
  template <std::size_t N>
  constexpr void build(const Declarations<N>& tree, std::uint32_t number) {
    const Command& command = *tree.entries[number].command;
    const std::vector<std::uint32_t> children = childNumbers(tree, number);
    std::size_t lookups = 0;
    for (const std::uint32_t child : children) {
      lookups += 1 + tree.entries[child].command->aliases.size();
    }
    std::size_t at = kWords<CommandRecord>;
    CommandRecord record;
    record.number = number;
    record.options = static_cast<std::uint32_t>(at);
    record.optionCount = static_cast<std::uint32_t>(command.options.size());
    at += command.options.size() * kWords<OptionRecord>;
    record.persistent = static_cast<std::uint32_t>(at);
    record.persistentCount = static_cast<std::uint32_t>(command.persistentOptions.size());
    at += command.persistentOptions.size() * kWords<OptionRecord>;
    record.aliases = static_cast<std::uint32_t>(at);
    record.aliasCount = static_cast<std::uint32_t>(command.aliases.size());
    at += command.aliases.size() * kWords<TextRef>;
    record.children = static_cast<std::uint32_t>(at);
    record.childCount = static_cast<std::uint32_t>(children.size());
    at += children.size();
    record.lookup = static_cast<std::uint32_t>(at);
    record.lookupCount = static_cast<std::uint32_t>(lookups);
    at += lookups * kWords<LookupEntry>;
    // Choices' references, then the texts.
    std::size_t choiceAt = at;
    textAt_ = at + (choiceCount(command.options) + choiceCount(command.persistentOptions)) *
                       kWords<TextRef>;

    record.use = put(command.use);
    record.name = put(command.name());
    record.shortDescription = put(command.shortDescription);
    record.longDescription = put(command.longDescription);
    std::size_t aliasAt = record.aliases;
    for (const std::string_view alias : command.aliases) aliasAt = write(aliasAt, put(alias));
    addOptions(command.options, record.options, choiceAt);
    addOptions(command.persistentOptions, record.persistent, choiceAt);
    for (std::size_t i = 0; i < children.size(); ++i) words[record.children + i] = children[i];

    std::vector<std::pair<std::string_view, std::uint32_t>> entries;
    for (const std::uint32_t child : children) {
      const Command& declared = *tree.entries[child].command;
      entries.emplace_back(declared.name(), child);
      for (const std::string_view alias : declared.aliases) entries.emplace_back(alias, child);
    }
    std::sort(entries.begin(), entries.end());
    std::size_t lookupAt = record.lookup;
    for (const auto& [word, child] : entries)
      lookupAt = write(lookupAt, LookupEntry{put(word), child});

    record.args = command.args;
    record.hasAction = command.action != nullptr;
    record.hasArgCompleter = command.completeArgs != nullptr;
    record.hidden = command.hidden;
    record.optionParsingOff = command.optionParsingOff;
    record.omitOptionsMarker = command.omitOptionsMarker;
    write(0, record);
  }

 private:
  constexpr void addOptions(std::span<const Option> options, std::uint32_t first,
                            std::size_t& choiceAt) {
    for (std::size_t i = 0; i < options.size(); ++i) {
      const Option& option = options[i];
      OptionRecord record;
      record.longName = put(option.longName);
      record.shorthand = put(option.shorthand);
      record.usage = put(option.usage);
      record.defaultText = put(option.declaredDefault());
      record.choices = static_cast<std::uint32_t>(choiceAt);
      record.choiceCount = static_cast<std::uint32_t>(option.choices.size());
      for (const std::string_view choice : option.choices) choiceAt = write(choiceAt, put(choice));
      record.min = option.min;
      record.max = option.max;
      record.hidden = option.hidden;
      record.defaultFromEnvironment = option.defaultFrom != nullptr;
      record.bare = option.isBool;
      record.hasPointers = option.target != nullptr || option.validate != nullptr ||
                           option.complete != nullptr || option.defaultFrom != nullptr;
      write(first + i * kWords<OptionRecord>, record);
    }
  }

  // Writes a record's words at `at`; returns the position after them.
  template <typename Record>
  constexpr std::size_t write(std::size_t at, const Record& record) {
    const auto packed = std::bit_cast<std::array<std::uint32_t, kWords<Record>>>(record);
    for (const std::uint32_t word : packed) words[at++] = word;
    return at;
  }

  // The bytes of texts, in the order memory holds them: where byte `at`
  // of a word is.
  static constexpr std::size_t shift(std::size_t at) {
    return 8 * (std::endian::native == std::endian::little ? at % 4 : 3 - at % 4);
  }
  // Writes `text` at the next free word; returns where it is.
  constexpr TextRef put(std::string_view text) {
    const TextRef ref{static_cast<std::uint32_t>(textAt_ * sizeof(std::uint32_t)),
                      static_cast<std::uint32_t>(text.size())};
    for (std::size_t i = 0; i < text.size(); i += sizeof(std::uint32_t)) {
      std::uint32_t packed = 0;
      for (std::size_t k = i; k < text.size() && k < i + sizeof(std::uint32_t); ++k) {
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[k])) << shift(k);
      }
      words[textAt_++] = packed;
    }
    return ref;
  }

  std::size_t textAt_ = 0;
};

// Called with the pointers as arguments rather than assigned as one
// aggregate, which the compiler might copy from an initialised block of
// addresses, each one fixed up by the loader at start.
[[gnu::noinline]] void setOptionHooks(OptionHooks& hooks, const ValueKind* kind, void* target,
                                      CheckValue validate, CompleteValue complete,
                                      ComputeDefault defaultFrom);
[[gnu::noinline]] void setCommandHooks(CommandHooks& hooks, std::span<const std::uint32_t> block,
                                       Action action, CompleteValue completeArgs);

}  // namespace compiled

// A declared tree, compiled. `tree()` is its run-time form.
template <const Command& Root>
class CompiledTree {
  static constexpr std::size_t kCount = compiled::countCommands(Root);
  static constexpr compiled::Declarations<kCount> kDeclared = compiled::flattenTree<kCount>(Root);

  template <std::size_t I>
  static constexpr const Command& kCommand = *kDeclared.entries[I].command;

  template <std::size_t I>
  static constexpr auto kBlock = [] {
    static_assert(compiled::Refused<kCommand<I>, compiled::faultOf(kDeclared, I)>::kSound);
    compiled::Builder<compiled::blockWords(kCommand<I>)> builder;
    builder.build(kDeclared, I);
    return builder.words;
  }();

  template <std::size_t I, const std::span<const Option> Command::*List, std::size_t K>
  static void fillOption(std::span<OptionHooks> out) {
    constexpr const Option& option = (kCommand<I>.*List)[K];
    compiled::setOptionHooks(out[K], option.kind, option.target, option.validate, option.complete,
                             option.defaultFrom);
  }

  template <std::size_t I, const std::span<const Option> Command::*List>
  static void fillOptions(std::span<OptionHooks> out) {
    constexpr std::span<const Option> kOptions = kCommand<I>.*List;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (fillOption<I, List, K>(out), ...);
    }
    (std::make_index_sequence<kOptions.size()>());
  }

  template <std::size_t Lo, std::size_t Hi>
  [[gnu::noinline]] static void describe(std::uint32_t command, CommandHooks& out,
                                         std::span<OptionHooks> options) {
    if constexpr (Hi - Lo == 1) {
      constexpr const Command& declared = kCommand<Lo>;
      Action action = nullptr;
      if constexpr (declared.action != nullptr) action = &compiled::runAction<declared.action>;
      CompleteValue completeArgs = nullptr;
      if constexpr (declared.completeArgs != nullptr) {
        completeArgs = &compiled::completeValue<declared.completeArgs>;
      }
      compiled::setCommandHooks(out, kBlock<Lo>, action, completeArgs);
      if (options.empty()) return;
      fillOptions<Lo, &Command::options>(options);
      fillOptions<Lo, &Command::persistentOptions>(options.subspan(declared.options.size()));
    } else {
      constexpr std::size_t kMiddle = Lo + (Hi - Lo) / 2;
      if (command < kMiddle) {
        describe<Lo, kMiddle>(command, out, options);
      } else {
        describe<kMiddle, Hi>(command, out, options);
      }
    }
  }

  // The pointers of the root's options, as data.
  template <const std::span<const Option> Command::*List>
  static constexpr auto rootOptionHooks() {
    constexpr std::span<const Option> kOptions = Root.*List;
    std::array<OptionHooks, kOptions.size()> out{};
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
      out[i] = {kOptions[i].kind, kOptions[i].target, kOptions[i].validate, kOptions[i].complete,
                kOptions[i].defaultFrom};
    }
    return out;
  }
  static constexpr auto kRootOptions = rootOptionHooks<&Command::options>();
  static constexpr auto kRootPersistent = rootOptionHooks<&Command::persistentOptions>();

  static constexpr Action rootAction() {
    if constexpr (Root.action != nullptr) {
      return &compiled::runAction<Root.action>;
    } else {
      return nullptr;
    }
  }
  static constexpr CompleteValue rootArgCompleter() {
    if constexpr (Root.completeArgs != nullptr) {
      return &compiled::completeValue<Root.completeArgs>;
    } else {
      return nullptr;
    }
  }

  static constexpr auto others() {
    if constexpr (kCount > 1) {
      return &describe<1, kCount>;
    } else {
      return static_cast<decltype(Tree::describe)>(nullptr);
    }
  }

 public:
  static const Tree& tree() {
    static const Tree kTree{
        {kBlock<0>, rootAction(), rootArgCompleter(), kRootOptions, kRootPersistent},
        others(),
    };
    return kTree;
  }
};

}  // namespace mnem::cli
