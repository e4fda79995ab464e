// Declaring commands and compiling them, while the program compiles, into
// what a run reads (command.h).
//
//   inline constexpr cli::IntOption limit{.longName = "limit", ...};
//   inline constexpr cli::Command listCmd{.use = "list", .options = cli::options<limit>, ...};
//   inline constexpr cli::Command rootCmd{.use = "notes", .children = cli::commands<listCmd>};
//   const cli::Tree& tree = cli::CompiledTree<rootCmd>::tree();
//
// Each command becomes a block of its own: 32-bit words that hold its
// record, its options' records and lists, and the names of its children
// sorted for lookup, and beside them its texts' bytes. A block holds no
// address, so the loader has nothing to fix up in it; a run reaches a block, and the command's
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

// Runs any command's action: one function for the tree, not one a command.
inline Status runAction(Action action, const Run& run, Arguments args, Io& io) {
  return guarded([&] { return action(run, args, io); });
}

// Whether a name may be typed after "--" or "-", or select a command.
constexpr bool plainName(std::string_view name) {
  if (name.empty() || name[0] == '-') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 0x7f;
  });
}

// The number of a built-in kind, which a block records; 0 for a kind of
// one's own, which a run looks up as it looks up a variable.
template <typename T, Form F>
constexpr std::uint32_t builtinKind() {
  if constexpr (F == Form::kChoice) {
    static_assert(std::is_same_v<T, std::string>, "a choice's values are texts");
    return kChoiceKindNumber;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return kTextKindNumber;
  } else if constexpr (std::is_same_v<T, bool>) {
    return kBoolKindNumber;
  } else if constexpr (std::is_same_v<T, long long>) {
    return kIntKindNumber;
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return kRepeatedKindNumber;
  } else {
    return 0;
  }
}

// The option a declaration stands for, its type erased; its faults are
// found with its command's (faultOf).
template <const auto& D>
constexpr Option declared() {
  using Declaration = std::remove_cvref_t<decltype(D)>;
  using T = typename Declaration::Value;
  Option option{.longName = D.longName,
                .shorthand = D.shorthand,
                .usage = D.usage,
                .builtin = builtinKind<T, Declaration::kForm>(),
                .target = D.target,
                .choices = D.choices,
                .min = D.min,
                .max = D.max,
                .hidden = D.hidden,
                .hint = D.hint,
                .extensions = D.extensions};
  if constexpr (builtinKind<T, Declaration::kForm>() == 0) option.kind = &CustomKind<T>::kKind;
  if constexpr (std::is_same_v<T, bool>) {
    option.defaultText = D.defaultValue ? "true" : "false";
  } else if constexpr (std::is_same_v<T, long long>) {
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
  if (command.aliases.text().find("  ") != std::string_view::npos ||
      command.aliases.text().ends_with(' ')) {
    return where().add("aliases are separated by single spaces");
  }
  // Each option by itself.
  const auto optionFault = [&](const Option& option) -> bool {
    const auto at = [&]() -> Fault& { return where().add("--").add(option.longName).add(": "); };
    if (!plainName(option.longName)) {
      at().add("a long name does not begin with '-' and holds no blank, control byte or '='");
    } else if (!option.shorthand.empty() &&
               (option.shorthand.size() != 1 || !plainName(option.shorthand))) {
      at().add("a shorthand is one byte, not '-', '=', a blank or a control byte");
    } else if (option.usage.empty()) {
      at().add("an option has a usage text");
    } else if ((option.builtin == kChoiceKindNumber) != (option.choices.size() > 0)) {
      at().add(option.choices.size() > 0 ? "only a choice has choices" : "a choice has values");
    } else if (option.builtin != kIntKindNumber &&
               (option.min != LLONG_MIN || option.max != LLONG_MAX)) {
      at().add("only an int has a range");
    } else if (option.extensions.size() > 0 &&
               (option.hint != Hint::kDefault || option.builtin == kIntKindNumber ||
                option.builtin == kBoolKindNumber || option.builtin == kChoiceKindNumber)) {
      at().add("only a text that offers files has extensions");
    } else if (option.min > option.max) {
      at().add("a range has its least value first");
    } else if (option.builtin == kIntKindNumber && option.defaultFrom == nullptr &&
               option.defaultNumber.value < option.min) {
      at().add("default ")
          .add(option.declaredDefault())
          .add(" is below ")
          .add(NumberText(option.min).view());
    } else if (option.builtin == kIntKindNumber && option.defaultFrom == nullptr &&
               option.defaultNumber.value > option.max) {
      at().add("default ")
          .add(option.declaredDefault())
          .add(" is above ")
          .add(NumberText(option.max).view());
    } else {
      const std::string_view list = option.choices.text();
      if (list.starts_with(' ') || list.ends_with(' ') ||
          list.find("  ") != std::string_view::npos) {
        at().add("choices are separated by single spaces");
        return true;
      }
      bool found = option.declaredDefault().empty() || option.defaultFrom != nullptr;
      for (auto a = option.choices.begin(); a != option.choices.end(); ++a) {
        found = found || *a == option.declaredDefault();
        for (auto b = option.choices.begin(); b != a; ++b) {
          if (*a == *b) {
            at().add("choice ").add(*a).add(" is listed twice");
            return true;
          }
        }
      }
      if (option.builtin == kChoiceKindNumber && !found) {
        at().add("default ").add(option.declaredDefault()).add(" is not one of its choices");
        return true;
      }
      return false;
    }
    return true;
  };
  for (const Option& option : command.options) {
    if (optionFault(option)) return fault;
  }
  for (const Option& option : command.persistentOptions) {
    if (optionFault(option)) return fault;
  }
  // The options it sees: its own, its persistent ones, its ancestors'; each
  // against those before it.
  std::array<const Option*, 256> seen{};
  std::size_t count = 0;
  const auto add = [&](std::span<const Option> list) {
    for (const Option& option : list) {
      if (count < seen.size()) seen[count++] = &option;
    }
  };
  add(command.options);
  for (std::uint32_t at = number;; at = tree.entries[at].parent) {
    add(tree.entries[at].command->persistentOptions);
    if (at == 0) break;
  }
  bool clashed = false;
  for (std::size_t i = 1; i < count && !clashed; ++i) {
    const Option& a = *seen[i];
    for (std::size_t k = 0; k < i && !clashed; ++k) {
      const Option& b = *seen[k];
      clashed = true;
      if (a.longName == b.longName) {
        where().add("--").add(a.longName).add(": long name declared twice");
      } else if (!a.shorthand.empty() && a.shorthand == b.shorthand) {
        where().add("--").add(b.longName).add(": shorthand -").add(b.shorthand);
        fault.add(" also names --").add(a.longName);
      } else if (a.target != nullptr && a.target == b.target) {
        where().add("--").add(b.longName).add(": its variable is also --").add(a.longName);
      } else {
        clashed = false;
      }
    }
  }
  if (clashed) return fault;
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

// A fault of the declared commands, which the compiler's message spells
// out a character at a time: "notes list: --limit: default 0 is below 1".
template <char... Text>
struct Refused {
  static_assert(sizeof...(Text) == 0,
                "a fault in the declared commands: the command, the option and the fault are "
                "spelled out in this template's arguments");
  static constexpr bool kSound = true;
};

template <Fault F>
constexpr bool sound() {
  if constexpr (F.size == 0) {
    return true;
  } else {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return Refused<F.text[I]...>::kSound;
    }
    (std::make_index_sequence<F.size>());
  }
}

// Whether a run needs code to learn anything of `option`: a kind of its
// own, a variable or a function.
constexpr bool hasPointers(const Option& option) {
  return option.kind != nullptr || option.target != nullptr || option.validate != nullptr ||
         option.complete != nullptr || option.defaultFrom != nullptr;
}

constexpr std::size_t optionTextBytes(std::span<const Option> options) {
  std::size_t bytes = 0;
  for (const Option& option : options) {
    bytes += option.longName.size() + option.shorthand.size() + option.usage.size() +
             option.declaredDefault().size() + option.choices.text().size() +
             option.extensions.text().size();
  }
  return bytes;
}

constexpr std::size_t choiceCount(std::span<const Option> options) {
  std::size_t count = 0;
  for (const Option& option : options) count += option.choices.size();
  return count;
}

// The words of one command's records and the bytes of its texts.
struct BlockSize {
  std::size_t words = 0;
  std::size_t bytes = 0;
};
constexpr BlockSize blockSize(const Command& command) {
  BlockSize size;
  size.words = kWords<CommandRecord> +
               (command.options.size() + command.persistentOptions.size()) * kWords<OptionRecord> +
               (command.aliases.size() + choiceCount(command.options) +
                choiceCount(command.persistentOptions)) *
                   kWords<TextRef> +
               command.children.size();
  size.bytes = command.use.size() + command.name().size() + command.shortDescription.size() +
               command.longDescription.size() + command.aliases.text().size() +
               optionTextBytes(command.options) + optionTextBytes(command.persistentOptions);
  for (const Command* child : command.children) {
    size.words += kWords<LookupEntry> * (1 + child->aliases.size());
    size.bytes += child->name().size() + child->aliases.text().size();
  }
  return size;
}

template <BlockSize S>
class Builder {
 public:
  std::array<std::uint32_t, S.words> words{};
  std::array<char, S.bytes == 0 ? 1 : S.bytes> texts{};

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
    // Choices' references.
    std::size_t choiceAt = at;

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
      record.hint = option.hint;
      record.extensions = put(option.extensions.text());
      record.defaultFromEnvironment = option.defaultFrom != nullptr;
      record.kind = option.builtin;
      record.hasPointers = hasPointers(option);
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

  // Writes `text` after the texts written; returns where it is.
  constexpr TextRef put(std::string_view text) {
    const TextRef ref{static_cast<std::uint32_t>(textAt_), static_cast<std::uint32_t>(text.size())};
    for (const char c : text) texts[textAt_++] = c;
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
                                       const char* texts, Action action,
                                       CompleteValue completeArgs);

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
    static_assert(compiled::sound<compiled::faultOf(kDeclared, I)>());
    compiled::Builder<compiled::blockSize(kCommand<I>)> builder;
    builder.build(kDeclared, I);
    return builder;
  }();

  template <std::size_t I, const std::span<const Option> Command::*List, std::size_t K>
  static void fillOption(std::span<OptionHooks> out) {
    constexpr const Option& option = (kCommand<I>.*List)[K];
    if constexpr (compiled::hasPointers(option)) {
      compiled::setOptionHooks(out[K], option.kind, option.target, option.validate, option.complete,
                               option.defaultFrom);
    }
  }

  template <std::size_t I, const std::span<const Option> Command::*List>
  static void fillOptions(std::span<OptionHooks> out) {
    constexpr std::span<const Option> kOptions = kCommand<I>.*List;
    if constexpr (std::any_of(kOptions.begin(), kOptions.end(), compiled::hasPointers)) {
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        (fillOption<I, List, K>(out), ...);
      }
      (std::make_index_sequence<kOptions.size()>());
    }
  }

  template <std::size_t Lo, std::size_t Hi>
  [[gnu::noinline]] static void describe(std::uint32_t command, CommandHooks& out,
                                         std::span<OptionHooks> options) {
    if constexpr (Hi - Lo == 1) {
      constexpr const Command& declared = kCommand<Lo>;
      CompleteValue completeArgs = nullptr;
      if constexpr (declared.completeArgs != nullptr) {
        completeArgs = &compiled::completeValue<declared.completeArgs>;
      }
      compiled::setCommandHooks(out, kBlock<Lo>.words, kBlock<Lo>.texts.data(), declared.action,
                                completeArgs);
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
        {kBlock<0>.words, kBlock<0>.texts.data(), Root.action, rootArgCompleter(), kRootOptions,
         kRootPersistent},
        others(),
        compiled::runAction,
    };
    return kTree;
  }
};

}  // namespace mnem::cli
