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
// in a hash table for lookup, and after them its texts' bytes. A block holds no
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

// The forms the frame calls, one for each function an author wrote, made
// only for a function that is there: null for none.
template <typename T, Status (*F)(const T&, const Run&)>
Status checkValue(const OptionSpec& option, std::string_view text, const Run& run) {
  T value{};
  if (auto error = option.kind->convert(option, text, &value, Assignment::kFirst)) return error;
  if constexpr (F == nullptr) {
    return {};  // named, for a kind, and never called
  } else {
    return guarded([&] { return F(value, run); });
  }
}
template <typename T, Status (*F)(const T&, const Run&)>
inline constexpr CheckValue kCheckValue = F == nullptr ? nullptr : &checkValue<T, F>;

template <Completer F>
Status completeValue(const CompletionQuery& query, std::vector<Candidate>& out,
                     unsigned& directive) {
  return guarded([&]() -> Status {
    directive = F(query, out);
    return {};
  });
}
template <Completer F>
inline constexpr CompleteValue kCompleteValue = &completeValue<F>;
template <>
inline constexpr CompleteValue kCompleteValue<nullptr> = nullptr;

template <DefaultFrom F>
Status computeDefault(const Environment& env, std::string& out) {
  return guarded([&]() -> Status {
    out = F(env);
    return {};
  });
}
template <DefaultFrom F>
inline constexpr ComputeDefault kComputeDefault = &computeDefault<F>;
template <>
inline constexpr ComputeDefault kComputeDefault<nullptr> = nullptr;

// Runs any command's action: one function for the tree, not one a command.
inline Status runAction(Action action, const Run& run, Arguments args, Io& io) {
  return guarded([&] { return action(run, args, io); });
}

// Whether a name may be typed after "--" or "-", or select a command.
constexpr bool plainName(std::string_view name) {
  if (name.empty() || name[0] == '-') return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '=' || c == 0x7f) return false;
  }
  return true;
}

// Whether `name` can name an environment variable in any shell.
constexpr bool variableName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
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

// The option a declaration stands for, its type erased, without its
// functions; its faults are found with its command's (faultOf). One
// function for each kind, not one for each declaration.
template <typename T, Form F>
constexpr Option erased(const Flag<T, F>& declared) {
  Option option{.builtin = builtinKind<T, F>(), .target = declared.target};
#define MNEM_CLI_COPY_TEXT(Type, name) option.name = declared.name;
#define MNEM_CLI_COPY_VALUE(Type, name, initial) option.name = declared.name;
  MNEM_CLI_OPTION_FIELDS(MNEM_CLI_COPY_TEXT, MNEM_CLI_COPY_VALUE)
#undef MNEM_CLI_COPY_TEXT
#undef MNEM_CLI_COPY_VALUE
  if constexpr (builtinKind<T, F>() == 0) option.kind = &CustomKind<T>::kKind;
  if constexpr (std::is_same_v<T, bool>) {
    option.defaultText = declared.defaultValue ? "true" : "false";
  } else if constexpr (std::is_same_v<T, long long>) {
    option.defaultNumber = declared.defaultValue;
  } else {
    option.defaultText = declared.defaultValue;
  }
  return option;
}

// The option with the frame's forms of its functions.
constexpr Option withFunctions(Option option, CheckValue validate, CompleteValue complete,
                               ComputeDefault defaultFrom) {
  option.validate = validate;
  option.complete = complete;
  option.defaultFrom = defaultFrom;
  return option;
}

}  // namespace compiled

// A command's options: `cli::options<limit, sort>`, each a declaration of
// option.h.
// Nothing is made for each declaration but its functions' forms: a large
// tree compiles in less time and memory.
template <const auto&... Declarations>
inline constexpr std::array<Option, sizeof...(Declarations)> options{compiled::withFunctions(
    compiled::erased(Declarations),
    compiled::kCheckValue<typename std::remove_cvref_t<decltype(Declarations)>::Value,
                          Declarations.validate>,
    compiled::kCompleteValue<Declarations.complete>,
    compiled::kComputeDefault<Declarations.defaultFrom>)...};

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
    } else if ((option.builtin == kChoiceKindNumber) != !option.choices.empty()) {
      at().add(!option.choices.empty() ? "only a choice has choices" : "a choice has values");
    } else if (option.builtin != kIntKindNumber &&
               (option.min != LLONG_MIN || option.max != LLONG_MAX)) {
      at().add("only an int has a range");
    } else if (!option.extensions.empty() &&
               (option.hint != Hint::kDefault || option.builtin == kIntKindNumber ||
                option.builtin == kBoolKindNumber || option.builtin == kChoiceKindNumber)) {
      at().add("only a text that offers files has extensions");
    } else if (option.negatable && option.builtin != kBoolKindNumber) {
      at().add("only a bool is negatable");
    } else if (!option.env.empty() && !variableName(option.env)) {
      at().add("an environment variable is named by letters, digits and '_', not a digit first");
    } else if (option.min > option.max) {
      at().add("a range has its least value first");
    } else if (option.builtin == kIntKindNumber && option.defaultFrom == nullptr &&
               option.defaultNumber < option.min) {
      at().add("default ")
          .add(NumberText(option.defaultNumber).view())
          .add(" is below ")
          .add(NumberText(option.min).view());
    } else if (option.builtin == kIntKindNumber && option.defaultFrom == nullptr &&
               option.defaultNumber > option.max) {
      at().add("default ")
          .add(NumberText(option.defaultNumber).view())
          .add(" is above ")
          .add(NumberText(option.max).view());
    } else {
      const std::string_view list = option.choices.text();
      if (list.starts_with(' ') || list.ends_with(' ') ||
          list.find("  ") != std::string_view::npos) {
        at().add("choices are separated by single spaces");
        return true;
      }
      bool found = option.defaultText.empty() || option.defaultFrom != nullptr;
      for (auto a = option.choices.begin(); a != option.choices.end(); ++a) {
        found = found || *a == option.defaultText;
        for (auto b = option.choices.begin(); b != a; ++b) {
          if (*a == *b) {
            at().add("choice ").add(*a).add(" is listed twice");
            return true;
          }
        }
      }
      if (option.builtin == kChoiceKindNumber && !found) {
        at().add("default ").add(option.defaultText).add(" is not one of its choices");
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
  std::array<std::span<const Option>, 66> lists{};
  std::size_t count = 0;
  lists[count++] = command.options;
  for (std::uint32_t at = number; count < lists.size(); at = tree.entries[at].parent) {
    lists[count++] = tree.entries[at].command->persistentOptions;
    if (at == 0) break;
  }
  const auto clash = [&](const Option& a, const Option& b) {
    if (a.longName == b.longName) {
      where().add("--").add(a.longName).add(": long name declared twice");
    } else if (!a.shorthand.empty() && a.shorthand == b.shorthand) {
      where().add("--").add(b.longName).add(": shorthand -").add(b.shorthand);
      fault.add(" also names --").add(a.longName);
    } else if (a.target != nullptr && a.target == b.target) {
      where().add("--").add(b.longName).add(": its variable is also --").add(a.longName);
    } else {
      return false;
    }
    return true;
  };
  // An ancestor's lists were checked against those above it with the
  // ancestor's own.
  bool clashed = false;
  for (std::size_t l = 0; l < 2 && l < count && !clashed; ++l) {
    for (std::size_t i = 0; i < lists[l].size() && !clashed; ++i) {
      for (std::size_t k = 0; k < count && !clashed; ++k) {
        const std::size_t before = k < l || k >= 2 ? lists[k].size() : k == l ? i : 0;
        for (std::size_t j = 0; j < before && !clashed; ++j) {
          // The one listed later is the one that clashes.
          clashed = k > l ? clash(lists[k][j], lists[l][i]) : clash(lists[l][i], lists[k][j]);
        }
      }
    }
  }
  if (clashed) return fault;
  // Each group names two options or more that it sees, each once.
  const auto sees = [&](std::string_view name) {
    for (std::size_t l = 0; l < count; ++l) {
      for (const Option& option : lists[l]) {
        if (option.longName == name) return true;
      }
    }
    return false;
  };
  const bool grouped =
      !command.exclusive.empty() || !command.together.empty() || !command.oneRequired.empty();
  if (grouped) {
    for (const auto& declared :
         {std::pair{"exclusive", command.exclusive}, std::pair{"together", command.together},
          std::pair{"oneRequired", command.oneRequired}}) {
      const std::string_view kind = declared.first;
      const std::string_view groups = declared.second;
      bool bad = false;
      forEachGroup(groups, [&](std::string_view group) {
        if (bad) return;
        const Words names(group);
        bad = names.size() < 2 || group.find("  ") != std::string_view::npos ||
              group.starts_with(' ') || group.ends_with(' ');
        if (bad) {
          where().add(kind).add(" group [").add(group).add("]: two or more long names");
          return;
        }
        for (auto a = names.begin(); a != names.end() && !bad; ++a) {
          if (!sees(*a)) {
            bad = true;
            where().add(kind).add(" group: --").add(*a).add(" is not an option of the command");
          }
          for (auto b = names.begin(); b != a && !bad; ++b) {
            if (*a == *b) {
              bad = true;
              where().add(kind).add(" group: --").add(*a).add(" is named twice");
            }
          }
        }
      });
      if (bad) return fault;
    }
  }
  if (command.children.empty()) return fault;
  std::vector<std::string_view> words;
  for (const std::uint32_t child : childNumbers(tree, number)) {
    const Command& declared = *tree.entries[child].command;
    words.push_back(declared.name());
    for (const std::string_view alias : declared.aliases) words.push_back(alias);
  }
  // Each word where the lookup puts it (buildBlock): one already there with
  // the same hash and bytes is a word for two children.
  const std::size_t mask = lookupSlots(words.size()) - 1;
  // Filled by push_back: clang cannot evaluate the filling constructor.
  std::vector<std::size_t> slots;  // a free slot holds no word's index
  for (std::size_t i = 0; i <= mask; ++i) slots.push_back(words.size());
  std::vector<std::uint32_t> hashes;
  for (std::size_t i = 0; i < words.size(); ++i) {
    hashes.push_back(hashWord(words[i]));
    std::size_t slot = hashes[i] & mask;
    for (; slots[slot] != words.size(); slot = (slot + 1) & mask) {
      if (hashes[slots[slot]] == hashes[i] && words[slots[slot]] == words[i]) {
        return where().add("two subcommands called ").add(words[i]);
      }
    }
    slots[slot] = i;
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

constexpr bool anyPointers(std::span<const Option> options) {
  return std::any_of(options.begin(), options.end(), hasPointers);
}

// The default as a block keeps it: an int's as `digits`, its number's.
constexpr std::string_view blockDefault(const Option& option, const NumberText& digits) {
  return option.builtin == kIntKindNumber ? digits.view() : option.defaultText;
}

constexpr std::string_view textOf(std::string_view text) {
  return text;
}
constexpr std::string_view textOf(Words words) {
  return words.text();
}

constexpr std::size_t optionTextBytes(std::span<const Option> options) {
  std::size_t bytes = 0;
  for (const Option& option : options) {
#define MNEM_CLI_ADD_TEXT(Type, name) bytes += textOf(option.name).size();
#define MNEM_CLI_SKIP_VALUE(Type, name, initial)
    MNEM_CLI_OPTION_FIELDS(MNEM_CLI_ADD_TEXT, MNEM_CLI_SKIP_VALUE)
#undef MNEM_CLI_ADD_TEXT
#undef MNEM_CLI_SKIP_VALUE
    bytes += blockDefault(option, NumberText(option.defaultNumber)).size();
  }
  return bytes;
}

// The words of one command's records, the bytes of its texts, and the
// words of its lists of children, which follow the texts: the records and
// the texts a run reads are together, before the long lists of a command
// of many children, of which a run reads one entry.
struct BlockSize {
  std::size_t words = 0;
  std::size_t bytes = 0;
  std::size_t tailWords = 0;

  // Each part is padded to a whole cell.
  [[nodiscard]] constexpr std::size_t wordCells() const { return (words + 1) / 2; }
  [[nodiscard]] constexpr std::size_t tailCell() const { return wordCells() + (bytes + 7) / 8; }
  [[nodiscard]] constexpr std::size_t cells() const { return tailCell() + (tailWords + 1) / 2; }
};
constexpr BlockSize blockSize(const Command& command) {
  BlockSize size;
  size.words = kWords<CommandRecord> +
               (command.options.size() + command.persistentOptions.size()) * kWords<OptionRecord> +
               command.aliases.size() * kWords<TextRef>;
  size.bytes = command.use.size() + command.name().size() + command.shortDescription.size() +
               command.longDescription.size() + command.aliases.text().size() +
               command.exclusive.size() + command.together.size() + command.oneRequired.size() +
               optionTextBytes(command.options) + optionTextBytes(command.persistentOptions);
  std::size_t words = 0;
  for (const Command* child : command.children) words += 1 + child->aliases.size();
  size.tailWords = command.children.size() + kWords<LookupEntry> * lookupSlots(words);
  return size;
}

// A block as the program keeps it: 64-bit cells, each eight of its bytes
// in the machine's order, which the compiler holds and writes out as a
// eighth as many constants as it would bytes.
template <BlockSize S>
struct Block {
  std::array<std::uint64_t, S.cells() == 0 ? 1 : S.cells()> cells{};
};

// Writes bytes into cells from a given cell on, one cell at a time.
class CellWriter {
 public:
  constexpr CellWriter(std::uint64_t* cells, std::size_t cell) : cells_(cells), cell_(cell) {}

  // The bytes written so far.
  [[nodiscard]] constexpr std::size_t written() const { return written_; }

  constexpr void bytes(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && written_ % 8 != 0) put(static_cast<unsigned char>(*at++), 1);
    // Whole cells at once, which the compiler works out with less memory
    // than byte by byte.
    for (; end - at >= 8; at += 8) {
      const std::array<char, 8> cell{at[0], at[1], at[2], at[3], at[4], at[5], at[6], at[7]};
      cells_[cell_++] = std::bit_cast<std::uint64_t>(cell);
      written_ += 8;
    }
    while (at != end) put(static_cast<unsigned char>(*at++), 1);
  }
  // A word, in the machine's order; the caller keeps words aligned.
  constexpr void word(std::uint32_t word) { put(word, 4); }
  template <typename Record>
  constexpr void record(const Record& record) {
    // Whole cells at once where the record fills them, as bytes are.
    if constexpr (sizeof(Record) % 8 == 0) {
      if (written_ % 8 == 0) {
        for (const std::uint64_t cell :
             std::bit_cast<std::array<std::uint64_t, sizeof(Record) / 8>>(record)) {
          cells_[cell_++] = cell;
        }
        written_ += sizeof(Record);
        return;
      }
    }
    for (const std::uint32_t word :
         std::bit_cast<std::array<std::uint32_t, kWords<Record>>>(record)) {
      put(word, 4);
    }
  }
  constexpr void flush() {
    if (written_ % 8 != 0) cells_[cell_] = pending_;
  }

 private:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a value and its size
  constexpr void put(std::uint64_t value, std::size_t size) {
    const std::size_t at = written_ % 8;  // the first byte's place in the cell
    const std::size_t shift =
        std::endian::native == std::endian::little ? 8 * at : 8 * (8 - at - size);
    pending_ |= value << shift;
    written_ += size;
    if (written_ % 8 == 0) {
      cells_[cell_++] = pending_;
      pending_ = 0;
    }
  }

  std::uint64_t* cells_;
  std::size_t cell_;
  std::uint64_t pending_ = 0;
  std::size_t written_ = 0;
};

// Writes the block of command `number` into `cells`: its records' words
// from the first cell, its texts from cell `size.wordCells()`, its lists of
// children from cell `size.tailCell()`.
template <std::size_t N>
constexpr void buildBlock(const Declarations<N>& tree, std::uint32_t number, BlockSize size,
                          std::uint64_t* cells) {
  const Command& command = *tree.entries[number].command;
  const std::vector<std::uint32_t> children = childNumbers(tree, number);
  CellWriter words(cells, 0);
  CellWriter texts(cells, size.wordCells());
  CellWriter tail(cells, size.tailCell());
  const auto put = [&texts](std::string_view text) {
    const TextRef ref{static_cast<std::uint32_t>(texts.written()),
                      static_cast<std::uint32_t>(text.size())};
    texts.bytes(text);
    return ref;
  };

  // The lookup: each word's hash in the first free slot from it.
  std::size_t lookupWords = 0;
  for (const std::uint32_t child : children) {
    lookupWords += 1 + tree.entries[child].command->aliases.size();
  }
  std::vector<LookupEntry> slots(lookupSlots(lookupWords));
  const auto place = [&slots](std::string_view word, std::uint32_t child) {
    const std::size_t mask = slots.size() - 1;
    const std::uint32_t hash = hashWord(word);
    std::size_t slot = hash & mask;
    while (slots[slot].command != 0) slot = (slot + 1) & mask;
    slots[slot] = {hash, child};
  };
  for (const std::uint32_t child : children) {
    const Command& declared = *tree.entries[child].command;
    place(declared.name(), child);
    for (const std::string_view alias : declared.aliases) place(alias, child);
  }

  // Where each list of words starts, in the order they are written.
  CommandRecord record;
  std::size_t at = kWords<CommandRecord>;
  const auto list = [&at](std::size_t count, std::size_t each) {
    const auto first = static_cast<std::uint32_t>(at);
    at += count * each;
    return first;
  };
  record.number = number;
  record.texts = static_cast<std::uint32_t>(size.wordCells() * 8);
  record.optionCount = static_cast<std::uint32_t>(command.options.size());
  record.options = list(command.options.size(), kWords<OptionRecord>);
  record.persistentCount = static_cast<std::uint32_t>(command.persistentOptions.size());
  record.persistent = list(command.persistentOptions.size(), kWords<OptionRecord>);
  record.aliasCount = static_cast<std::uint32_t>(command.aliases.size());
  record.aliases = list(command.aliases.size(), kWords<TextRef>);
  at = size.tailCell() * 2;
  record.childCount = static_cast<std::uint32_t>(children.size());
  record.children = list(children.size(), 1);
  record.lookupCount = static_cast<std::uint32_t>(slots.size());
  record.lookup = list(slots.size(), kWords<LookupEntry>);
  record.use = put(command.use);
  record.name = put(command.name());
  record.shortDescription = put(command.shortDescription);
  record.longDescription = put(command.longDescription);
  record.exclusive = put(command.exclusive);
  record.together = put(command.together);
  record.oneRequired = put(command.oneRequired);
  record.args = command.args;
  record.hasAction = command.action != nullptr;
  record.hasArgCompleter = command.completeArgs != nullptr;
  record.hidden = command.hidden;
  record.optionParsingOff = command.optionParsingOff;
  record.omitOptionsMarker = command.omitOptionsMarker;
  words.record(record);

  const auto addOptions = [&](std::span<const Option> options) {
    for (const Option& option : options) {
      OptionRecord out;
#define MNEM_CLI_PUT_TEXT(Type, name) out.name = put(textOf(option.name));
#define MNEM_CLI_PUT_VALUE(Type, name, initial) out.name = static_cast<std::int64_t>(option.name);
      MNEM_CLI_OPTION_FIELDS(MNEM_CLI_PUT_TEXT, MNEM_CLI_PUT_VALUE)
#undef MNEM_CLI_PUT_TEXT
#undef MNEM_CLI_PUT_VALUE
      out.defaultText = put(blockDefault(option, NumberText(option.defaultNumber)));
      out.defaultFromEnvironment = option.defaultFrom != nullptr;
      out.kind = option.builtin;
      out.hasPointers = hasPointers(option);
      words.record(out);
    }
  };
  addOptions(command.options);
  addOptions(command.persistentOptions);
  for (const std::string_view alias : command.aliases) words.record(put(alias));
  for (const std::uint32_t child : children) tail.word(child);
  for (const LookupEntry& entry : slots) tail.record(entry);
  words.flush();
  texts.flush();
  tail.flush();
}

// Called with the pointers as arguments rather than assigned as one
// aggregate, which the compiler might copy from an initialised block of
// addresses, each one fixed up by the loader at start.
[[gnu::noinline]] void setOptionHooks(OptionHooks& hooks, const ValueKind* kind, void* target,
                                      CheckValue validate, CompleteValue complete,
                                      ComputeDefault defaultFrom);
[[gnu::noinline]] void setCommandHooks(CommandHooks& hooks, const void* block, Action action,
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
    constexpr compiled::BlockSize kSize = compiled::blockSize(kCommand<I>);
    compiled::Block<kSize> block;
    compiled::buildBlock(kDeclared, I, kSize, block.cells.data());
    return block;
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
    if constexpr (compiled::anyPointers(kOptions)) {
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        (fillOption<I, List, K>(out), ...);
      }
      (std::make_index_sequence<kOptions.size()>());
    }
  }

  // Sets the block and pointers of command I.
  template <std::size_t I>
  static void describeOne(CommandHooks& out, std::span<OptionHooks> options) {
    constexpr const Command& declared = kCommand<I>;
    compiled::setCommandHooks(out, kBlock<I>.cells.data(), declared.action,
                              compiled::kCompleteValue<declared.completeArgs>);
    if constexpr (compiled::anyPointers(declared.options) ||
                  compiled::anyPointers(declared.persistentOptions)) {
      if (options.empty()) return;
      fillOptions<I, &Command::options>(options);
      fillOptions<I, &Command::persistentOptions>(options.subspan(declared.options.size()));
    }
  }

  // Commands First to First + sizeof...(K) - 1 in one function, whose
  // comparisons the compilers make one jump through a table; the few
  // functions keep a large tree quick to compile.
  static constexpr std::size_t kChunk = 128;
  template <std::size_t First, std::size_t... K>
  [[gnu::noinline]] static void describeChunk(std::uint32_t command, CommandHooks& out,
                                              std::span<OptionHooks> options,
                                              std::index_sequence<K...> /*unused*/) {
    (void)((command == First + K && (describeOne<First + K>(out, options), true)) || ...);
  }

  template <std::size_t Lo, std::size_t Hi>
  static void describe(std::uint32_t command, CommandHooks& out, std::span<OptionHooks> options) {
    if constexpr (Hi - Lo <= kChunk) {
      describeChunk<Lo>(command, out, options, std::make_index_sequence<Hi - Lo>());
    } else {
      constexpr std::size_t kMiddle = Lo + ((Hi - Lo) / 2 + kChunk - 1) / kChunk * kChunk;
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
        {kBlock<0>.cells.data(), Root.action, compiled::kCompleteValue<Root.completeArgs>,
         kRootOptions, kRootPersistent},
        others(),
        compiled::runAction,
    };
    return kTree;
  }
};

}  // namespace mnem::cli
