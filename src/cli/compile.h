// Compiles a declared command tree, while the program is compiled, into the
// block of words a run reads (command.h). Each command's data lie
// together, in depth-first order: its record, its options' records, its
// lists and its texts, so that a run touches a few pages whatever the size
// of the tree. The names and aliases of all commands follow the root's data,
// beside the root's sorted list of its children's words, which a command
// line searches first. The root's pointers, which every run uses, are data;
// the other declarations' pointers are reached through functions written
// for each command, found by halving the command numbers.
//
//   inline constexpr cli::Command rootCmd{...};
//   const cli::Tree& tree = cli::CompiledTree<rootCmd>::tree();
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cli/command.h"

namespace mnem::cli {
namespace compiled {

// The distinct value kinds of a tree, in the order first met.
template <std::size_t N>
struct Kinds {
  std::array<const ValueKind*, N == 0 ? 1 : N> kinds{};
  std::size_t count = 0;

  constexpr std::uint32_t add(const ValueKind* kind) {
    for (std::size_t i = 0; i < count; ++i) {
      if (kinds[i] == kind) return static_cast<std::uint32_t>(i);
    }
    if (count < N) kinds[count] = kind;
    return static_cast<std::uint32_t>(count++);
  }
};

// Whether a run needs code to learn anything of `option`: a variable or a
// function.
constexpr bool hasPointers(const Option& option) {
  return option.target != nullptr || option.validate != nullptr || option.complete != nullptr ||
         option.defaultFrom != nullptr;
}

constexpr std::size_t wordsFor(std::size_t bytes) {
  return (bytes + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
}

// Each text starts a word of its own, so that it is written a word at a
// time.
constexpr std::size_t textWords(std::string_view text) {
  return wordsFor(text.size());
}

constexpr std::size_t optionTextWords(std::span<const Option> options) {
  std::size_t words = 0;
  for (const Option& option : options) {
    words += textWords(option.longName) + textWords(option.shorthand) + textWords(option.usage) +
             textWords(option.declaredDefault());
    for (const std::string_view choice : option.choices) words += textWords(choice);
  }
  return words;
}

constexpr std::size_t choiceCount(std::span<const Option> options) {
  std::size_t count = 0;
  for (const Option& option : options) count += option.choices.size();
  return count;
}

constexpr std::size_t textWords(const Command& command) {
  return textWords(command.use) + textWords(command.shortDescription) +
         textWords(command.longDescription) + optionTextWords(command.options) +
         optionTextWords(command.persistentOptions);
}

// The words of one command's own block; its names are elsewhere.
constexpr std::size_t blockWords(const Command& command) {
  std::size_t lookups = 0;
  for (const Command* child : command.children) lookups += 1 + child->aliases.size();
  const std::size_t refs = command.aliases.size() + choiceCount(command.options) +
                           choiceCount(command.persistentOptions);
  return kWords<CommandRecord> +
         (command.options.size() + command.persistentOptions.size()) * kWords<OptionRecord> +
         refs * kWords<TextRef> + command.children.size() + lookups * kWords<LookupEntry> +
         textWords(command);
}

struct Sizes {
  std::size_t rootWords = 0;  // the root's block
  std::size_t nameWords = 0;  // the names and aliases of all commands
  std::size_t words = 0;      // in all
  std::size_t commands = 0;
  std::size_t kinds = 0;
};

constexpr void measure(const Command& command, Sizes& sizes, Kinds<64>& kinds) {
  ++sizes.commands;
  sizes.words += blockWords(command);
  sizes.nameWords += textWords(command.name());
  for (const std::string_view alias : command.aliases) sizes.nameWords += textWords(alias);
  for (const Option& option : command.options) kinds.add(option.kind);
  for (const Option& option : command.persistentOptions) kinds.add(option.kind);
  for (const Command* child : command.children) measure(*child, sizes, kinds);
}

constexpr Sizes measureTree(const Command& root) {
  Sizes sizes;
  Kinds<64> kinds;
  measure(root, sizes, kinds);
  sizes.rootWords = blockWords(root);
  sizes.words += sizes.nameWords;
  sizes.kinds = kinds.count;
  return sizes;
}

template <Sizes S>
struct Image {
  std::array<std::uint32_t, S.words> words{};
};

template <Sizes S>
class Builder {
 public:
  constexpr explicit Builder(Image<S>& image) : image_(image) {}

  // Writes the block of `command` and those below it; returns the
  // position of its record.
  constexpr std::uint32_t add(const Command& command) {
    const std::size_t block = blockAt_;
    blockAt_ += blockWords(command);
    // The texts end the block.
    textAt_ = blockAt_ - textWords(command);
    if (block == 0) blockAt_ += S.nameWords;  // the names follow the root's block
    std::size_t at = block + kWords<CommandRecord>;

    CommandRecord record;
    record.number = number_++;
    record.name = putName(command.name());
    record.use = put(command.use);
    record.shortDescription = put(command.shortDescription);
    record.longDescription = put(command.longDescription);
    record.options = static_cast<std::uint32_t>(at);
    record.optionCount = static_cast<std::uint32_t>(command.options.size());
    at += command.options.size() * kWords<OptionRecord>;
    record.persistent = static_cast<std::uint32_t>(at);
    record.persistentCount = static_cast<std::uint32_t>(command.persistentOptions.size());
    at += command.persistentOptions.size() * kWords<OptionRecord>;
    record.aliases = static_cast<std::uint32_t>(at);
    record.aliasCount = static_cast<std::uint32_t>(command.aliases.size());
    for (const std::string_view alias : command.aliases) at = write(at, putName(alias));
    addOptions(command.options, record.options, at);
    addOptions(command.persistentOptions, record.persistent, at);
    record.args = command.args;
    record.hasAction = command.action != nullptr;
    record.hasArgCompleter = command.completeArgs != nullptr;
    record.hidden = command.hidden;
    record.optionParsingOff = command.optionParsingOff;
    record.omitOptionsMarker = command.omitOptionsMarker;
    record.hasOptionHooks =
        std::any_of(command.options.begin(), command.options.end(), hasPointers) ||
        std::any_of(command.persistentOptions.begin(), command.persistentOptions.end(),
                    hasPointers);
    record.children = static_cast<std::uint32_t>(at);
    record.childCount = static_cast<std::uint32_t>(command.children.size());
    at += command.children.size();
    record.lookup = static_cast<std::uint32_t>(at);
    // The children's positions are known once each is written.
    for (std::size_t i = 0; i < command.children.size(); ++i) {
      image_.words[record.children + i] = add(*command.children[i]);
    }
    std::size_t lookupCount = 0;
    for (std::size_t i = 0; i < command.children.size(); ++i) {
      const std::uint32_t childAt = image_.words[record.children + i];
      const auto child = read<CommandRecord>(childAt);
      at = write(at, LookupEntry{child.name, childAt});
      for (std::uint32_t a = 0; a < child.aliasCount; ++a) {
        at = write(at, LookupEntry{read<TextRef>(child.aliases + a * kWords<TextRef>), childAt});
      }
      lookupCount += 1 + child.aliasCount;
    }
    record.lookupCount = static_cast<std::uint32_t>(lookupCount);
    sortLookups(record.lookup, lookupCount);
    write(block, record);
    return static_cast<std::uint32_t>(block);
  }

 private:
  // Writes the records of `options` at `first`, their choices at `at`.
  constexpr void addOptions(std::span<const Option> options, std::uint32_t first, std::size_t& at) {
    for (std::size_t i = 0; i < options.size(); ++i) {
      const Option& option = options[i];
      OptionRecord record;
      record.longName = put(option.longName);
      record.shorthand = put(option.shorthand);
      record.usage = put(option.usage);
      record.defaultText = put(option.declaredDefault());
      record.kind = kinds_.add(option.kind);
      record.choices = static_cast<std::uint32_t>(at);
      record.choiceCount = static_cast<std::uint32_t>(option.choices.size());
      for (const std::string_view choice : option.choices) at = write(at, put(choice));
      record.min = option.min;
      record.max = option.max;
      record.hidden = option.hidden;
      record.defaultFromEnvironment = option.defaultFrom != nullptr;
      write(first + i * kWords<OptionRecord>, record);
    }
  }

  // Writes a record's words at `at`; returns the position after them.
  template <typename Record>
  constexpr std::size_t write(std::size_t at, const Record& record) {
    const auto words = std::bit_cast<std::array<std::uint32_t, kWords<Record>>>(record);
    for (const std::uint32_t word : words) image_.words[at++] = word;
    return at;
  }
  template <typename Record>
  [[nodiscard]] constexpr Record read(std::size_t at) const {
    std::array<std::uint32_t, kWords<Record>> words{};
    for (std::uint32_t& word : words) word = image_.words[at++];
    return std::bit_cast<Record>(words);
  }

  // The bytes of texts, in the order memory holds them: where byte `at`
  // of a word is.
  static constexpr std::size_t shift(std::size_t at) {
    return 8 * (std::endian::native == std::endian::little ? at % 4 : 3 - at % 4);
  }
  [[nodiscard]] constexpr char byte(std::size_t at) const {
    return static_cast<char>((image_.words[at / 4] >> shift(at)) & 0xff);
  }
  // Writes `text` from the word at `word` on; returns where it is.
  constexpr TextRef putAt(std::size_t& word, std::string_view text) {
    const TextRef ref{static_cast<std::uint32_t>(word * sizeof(std::uint32_t)),
                      static_cast<std::uint32_t>(text.size())};
    for (std::size_t i = 0; i < text.size(); i += sizeof(std::uint32_t)) {
      std::uint32_t packed = 0;
      for (std::size_t k = i; k < text.size() && k < i + sizeof(std::uint32_t); ++k) {
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[k])) << shift(k);
      }
      image_.words[word++] = packed;
    }
    return ref;
  }
  constexpr TextRef put(std::string_view text) { return putAt(textAt_, text); }
  constexpr TextRef putName(std::string_view text) { return putAt(nameAt_, text); }

  [[nodiscard]] constexpr bool less(TextRef a, TextRef b) const {
    for (std::uint32_t i = 0; i < a.size && i < b.size; ++i) {
      const auto x = static_cast<unsigned char>(byte(a.at + i));
      const auto y = static_cast<unsigned char>(byte(b.at + i));
      if (x != y) return x < y;
    }
    return a.size < b.size;
  }

  // Sorts the `count` lookup entries at `first` by their words.
  constexpr void sortLookups(std::size_t first, std::size_t count) {
    std::vector<LookupEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      entries.push_back(read<LookupEntry>(first + i * kWords<LookupEntry>));
    }
    std::sort(entries.begin(), entries.end(),
              [this](const LookupEntry& a, const LookupEntry& b) { return less(a.word, b.word); });
    for (std::size_t i = 0; i < count; ++i) write(first + i * kWords<LookupEntry>, entries[i]);
  }

  Image<S>& image_;
  Kinds<S.kinds> kinds_;
  std::size_t blockAt_ = 0;
  std::size_t nameAt_ = S.rootWords;  // in words, as textAt_
  std::size_t textAt_ = 0;
  std::uint32_t number_ = 0;
};

template <Sizes S>
constexpr Image<S> build(const Command& root) {
  Image<S> image;
  Builder<S>(image).add(root);
  return image;
}

// The declarations in the order of their numbers, and the distinct kinds.
template <Sizes S>
struct Declarations {
  std::array<const Command*, S.commands> commands{};
  Kinds<S.kinds> kinds;
};

template <Sizes S>
constexpr void declare(const Command& command, Declarations<S>& out, std::size_t& at) {
  out.commands[at++] = &command;
  for (const Option& option : command.options) out.kinds.add(option.kind);
  for (const Option& option : command.persistentOptions) out.kinds.add(option.kind);
  for (const Command* child : command.children) declare(*child, out, at);
}

template <Sizes S>
constexpr Declarations<S> declarations(const Command& root) {
  Declarations<S> out;
  std::size_t at = 0;
  declare(root, out, at);
  return out;
}

// Called with the pointers as arguments rather than assigned as one
// aggregate, which the compiler might copy from an initialised block of
// addresses, each one fixed up by the loader at start.
[[gnu::noinline]] void setOptionHooks(OptionHooks& hooks, void* target, Validator validate,
                                      Completer complete, DefaultFrom defaultFrom);
[[gnu::noinline]] void setCommandHooks(CommandHooks& hooks, Action action, Completer completeArgs);

}  // namespace compiled

// A declared tree, compiled. `tree()` is its run-time form; all but the
// root's pointers come from code, so a tree of a thousand commands starts as
// fast as one.
template <const Command& Root>
class CompiledTree {
  static constexpr compiled::Sizes kSizes = compiled::measureTree(Root);
  static constexpr compiled::Image<kSizes> kImage = compiled::build<kSizes>(Root);
  static constexpr compiled::Declarations<kSizes> kDeclared = compiled::declarations<kSizes>(Root);

  // An option without pointers keeps the empty hooks it starts with, and
  // a list without any costs no code.
  template <std::size_t I, const std::span<const Option> Command::*List, std::size_t K>
  static void fillOption(std::span<OptionHooks> out) {
    constexpr const Option& option = ((*kDeclared.commands[I]).*List)[K];
    if constexpr (compiled::hasPointers(option)) {
      compiled::setOptionHooks(out[K], option.target, option.validate, option.complete,
                               option.defaultFrom);
    }
  }

  template <std::size_t I, const std::span<const Option> Command::*List>
  static void fillOptions(std::span<OptionHooks> out) {
    constexpr std::span<const Option> kOptions = (*kDeclared.commands[I]).*List;
    if constexpr (std::any_of(kOptions.begin(), kOptions.end(), compiled::hasPointers)) {
      [&]<std::size_t... K>(std::index_sequence<K...>) {
        (fillOption<I, List, K>(out), ...);
      }
      (std::make_index_sequence<kOptions.size()>());
    }
  }

  template <std::size_t Lo, std::size_t Hi>
  [[gnu::noinline]] static void hooks(std::uint32_t command, CommandHooks& out,
                                      std::span<OptionHooks> options) {
    if constexpr (Hi - Lo == 1) {
      constexpr const Command& declared = *kDeclared.commands[Lo];
      compiled::setCommandHooks(out, declared.action, declared.completeArgs);
      fillOptions<Lo, &Command::options>(options);
      fillOptions<Lo, &Command::persistentOptions>(options.subspan(declared.options.size()));
    } else {
      constexpr std::size_t kMiddle = Lo + (Hi - Lo) / 2;
      if (command < kMiddle) {
        hooks<Lo, kMiddle>(command, out, options);
      } else {
        hooks<kMiddle, Hi>(command, out, options);
      }
    }
  }

  // The pointers of the root's options, as data.
  template <const std::span<const Option> Command::*List>
  static constexpr auto rootOptionHooks() {
    constexpr std::span<const Option> kOptions = Root.*List;
    std::array<OptionHooks, kOptions.size()> out{};
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
      out[i] = {kOptions[i].target, kOptions[i].validate, kOptions[i].complete,
                kOptions[i].defaultFrom};
    }
    return out;
  }
  static constexpr auto kRootOptions = rootOptionHooks<&Command::options>();
  static constexpr auto kRootPersistent = rootOptionHooks<&Command::persistentOptions>();

  // The code that finds the pointers of commands 1 and on.
  static constexpr auto otherHooks() {
    if constexpr (kSizes.commands > 1) {
      return &hooks<1, kSizes.commands>;
    } else {
      return static_cast<decltype(Tree::hooks)>(nullptr);
    }
  }

  template <std::size_t Lo, std::size_t Hi>
  [[gnu::noinline]] static const ValueKind* kind(std::uint32_t index) {
    if constexpr (Hi - Lo <= 1) {
      return kDeclared.kinds.kinds[Lo];
    } else {
      constexpr std::size_t kMiddle = Lo + (Hi - Lo) / 2;
      return index < kMiddle ? kind<Lo, kMiddle>(index) : kind<kMiddle, Hi>(index);
    }
  }

 public:
  static const Tree& tree() {
    static const Tree kTree{
        kImage.words,
        {Root.action, Root.completeArgs, kRootOptions, kRootPersistent},
        otherHooks(),
        &kind<0, kSizes.kinds>,
    };
    return kTree;
  }
};

}  // namespace mnem::cli
