// Compiles a declared command tree, while the program is compiled, into the
// records a run reads (command.h): one block of text with the names and
// aliases first, so that finding a command by a word touches a few pages,
// and records of numbers in depth-first order, so that one command's data
// lie together. The declarations' pointers are reached through functions
// written for each command, found by halving the command numbers.
//
//   inline constexpr cli::Command rootCmd{...};
//   const cli::Tree& tree = cli::CompiledTree<rootCmd>::tree();
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cli/command.h"

namespace mnem::cli {
namespace compiled {

struct Sizes {
  std::size_t names = 0;  // bytes of command names and aliases
  std::size_t text = 0;   // bytes in all
  std::size_t commands = 0;
  std::size_t options = 0;
  std::size_t refs = 0;
  std::size_t lists = 0;
  std::size_t lookups = 0;
  std::size_t kinds = 0;
};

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

constexpr void measureOptions(std::span<const Option> options, Sizes& sizes, Kinds<64>& kinds) {
  for (const Option& option : options) {
    sizes.text += option.longName.size() + option.shorthand.size() + option.usage.size() +
                  option.declaredDefault().size();
    for (const std::string_view choice : option.choices) sizes.text += choice.size();
    sizes.refs += option.choices.size();
    kinds.add(option.kind);
  }
  sizes.options += options.size();
}

constexpr void measure(const Command& command, Sizes& sizes, Kinds<64>& kinds) {
  ++sizes.commands;
  sizes.names += command.name().size();
  sizes.text +=
      command.use.size() + command.shortDescription.size() + command.longDescription.size();
  for (const std::string_view alias : command.aliases) sizes.names += alias.size();
  sizes.refs += command.aliases.size();
  measureOptions(command.options, sizes, kinds);
  measureOptions(command.persistentOptions, sizes, kinds);
  sizes.lists += command.children.size();
  for (const Command* child : command.children) {
    sizes.lookups += 1 + child->aliases.size();
    measure(*child, sizes, kinds);
  }
}

constexpr Sizes measureTree(const Command& root) {
  Sizes sizes;
  Kinds<64> kinds;
  measure(root, sizes, kinds);
  sizes.text += sizes.names;
  sizes.kinds = kinds.count;
  return sizes;
}

template <Sizes S>
struct Image {
  std::array<char, S.text> text{};
  std::array<CommandRecord, S.commands> commands{};
  std::array<OptionRecord, S.options> options{};
  std::array<TextRef, S.refs> refs{};
  std::array<std::uint32_t, S.lists> lists{};
  std::array<LookupEntry, S.lookups> lookups{};
};

template <Sizes S>
class Builder {
 public:
  constexpr explicit Builder(Image<S>& image) : image_(image), textAt_(S.names) {}

  constexpr std::uint32_t add(const Command& command) {
    const auto index = static_cast<std::uint32_t>(commandAt_++);
    CommandRecord record;
    record.name = putName(command.name());
    record.use = put(command.use);
    record.shortDescription = put(command.shortDescription);
    record.longDescription = put(command.longDescription);
    record.aliases = static_cast<std::uint32_t>(refAt_);
    record.aliasCount = static_cast<std::uint32_t>(command.aliases.size());
    for (const std::string_view alias : command.aliases) image_.refs[refAt_++] = putName(alias);
    record.options = addOptions(command.options);
    record.optionCount = static_cast<std::uint32_t>(command.options.size());
    record.persistent = addOptions(command.persistentOptions);
    record.persistentCount = static_cast<std::uint32_t>(command.persistentOptions.size());
    record.args = command.args;
    record.hasAction = command.action != nullptr;
    record.hasArgCompleter = command.completeArgs != nullptr;
    record.hidden = command.hidden;
    record.optionParsingOff = command.optionParsingOff;
    record.omitOptionsMarker = command.omitOptionsMarker;
    // The children's numbers are known once each is added: room first.
    const std::size_t children = listAt_;
    listAt_ += command.children.size();
    record.children = static_cast<std::uint32_t>(children);
    record.childCount = static_cast<std::uint32_t>(command.children.size());
    for (std::size_t i = 0; i < command.children.size(); ++i) {
      image_.lists[children + i] = add(*command.children[i]);
    }
    record.lookup = static_cast<std::uint32_t>(lookupAt_);
    for (std::size_t i = 0; i < command.children.size(); ++i) {
      const CommandRecord& child = image_.commands[image_.lists[children + i]];
      image_.lookups[lookupAt_++] = {child.name, image_.lists[children + i]};
      for (std::uint32_t a = 0; a < child.aliasCount; ++a) {
        image_.lookups[lookupAt_++] = {image_.refs[child.aliases + a], image_.lists[children + i]};
      }
    }
    record.lookupCount = static_cast<std::uint32_t>(lookupAt_ - record.lookup);
    std::sort(image_.lookups.begin() + record.lookup, image_.lookups.begin() + lookupAt_,
              [this](const LookupEntry& a, const LookupEntry& b) { return word(a) < word(b); });
    image_.commands[index] = record;
    return index;
  }

 private:
  constexpr std::uint32_t addOptions(std::span<const Option> options) {
    const auto first = static_cast<std::uint32_t>(optionAt_);
    for (const Option& option : options) {
      OptionRecord record;
      record.longName = put(option.longName);
      record.shorthand = put(option.shorthand);
      record.usage = put(option.usage);
      record.defaultText = put(option.declaredDefault());
      record.kind = kinds_.add(option.kind);
      record.choices = static_cast<std::uint32_t>(refAt_);
      record.choiceCount = static_cast<std::uint32_t>(option.choices.size());
      for (const std::string_view choice : option.choices) image_.refs[refAt_++] = put(choice);
      record.min = option.min;
      record.max = option.max;
      record.hidden = option.hidden;
      record.defaultFromEnvironment = option.defaultFrom != nullptr;
      image_.options[optionAt_++] = record;
    }
    return first;
  }

  constexpr TextRef putAt(std::size_t& at, std::string_view text) {
    const TextRef ref{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(text.size())};
    for (const char c : text) image_.text[at++] = c;
    return ref;
  }
  constexpr TextRef put(std::string_view text) { return putAt(textAt_, text); }
  constexpr TextRef putName(std::string_view text) { return putAt(nameAt_, text); }
  [[nodiscard]] constexpr std::string_view word(const LookupEntry& entry) const {
    return {image_.text.data() + entry.word.at, entry.word.size};
  }

  Image<S>& image_;
  Kinds<S.kinds> kinds_;
  std::size_t nameAt_ = 0, textAt_, commandAt_ = 0, optionAt_ = 0, refAt_ = 0, listAt_ = 0,
              lookupAt_ = 0;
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

// A declared tree, compiled. `tree()` is its run-time form; its pointers
// come from code, so a tree of a thousand commands starts as fast as one.
template <const Command& Root>
class CompiledTree {
  static constexpr compiled::Sizes kSizes = compiled::measureTree(Root);
  static constexpr compiled::Image<kSizes> kImage = compiled::build<kSizes>(Root);
  static constexpr compiled::Declarations<kSizes> kDeclared = compiled::declarations<kSizes>(Root);

  template <std::size_t I, const std::span<const Option> Command::*List>
  static void fillOptions(std::span<OptionHooks> out) {
    constexpr std::span<const Option> options = (*kDeclared.commands[I]).*List;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (compiled::setOptionHooks(out[K], options[K].target, options[K].validate, options[K].complete,
                                options[K].defaultFrom),
       ...);
    }
    (std::make_index_sequence<options.size()>());
  }

  template <std::size_t Lo, std::size_t Hi>
  [[gnu::noinline]] static void hooks(std::uint32_t command, CommandHooks& out) {
    if constexpr (Hi - Lo == 1) {
      constexpr const Command& declared = *kDeclared.commands[Lo];
      compiled::setCommandHooks(out, declared.action, declared.completeArgs);
      fillOptions<Lo, &Command::options>(out.options);
      fillOptions<Lo, &Command::persistentOptions>(out.persistent);
    } else {
      constexpr std::size_t kMiddle = Lo + (Hi - Lo) / 2;
      if (command < kMiddle) {
        hooks<Lo, kMiddle>(command, out);
      } else {
        hooks<kMiddle, Hi>(command, out);
      }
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
        {kImage.text.data(), kImage.text.size()},
        kImage.commands,
        kImage.options,
        kImage.refs,
        kImage.lists,
        kImage.lookups,
        &hooks<0, kSizes.commands>,
        &kind<0, kSizes.kinds>,
    };
    return kTree;
  }
};

}  // namespace mnem::cli
