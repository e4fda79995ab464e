#include "cli/parse.h"

#include <string>
#include <utility>

#include "cli/text.h"

namespace mnem::cli {
namespace {

enum class ShorthandFault { kUnknown, kNeedsValue };

// The message of a shorthand error: "<what>: 'c' in -<rest>".
Error shorthandError(ShorthandFault fault, std::string_view rest) {
  std::string message(fault == ShorthandFault::kUnknown ? "unknown shorthand flag"
                                                        : "flag needs an argument");
  message += ": ";
  message += quoteChar(static_cast<unsigned char>(rest[0]));
  message += " in -";
  message += rest;
  return Error(std::move(message));
}

WordReading readLongOption(std::string_view word, const OptionSet& options) {
  WordReading reading{.kind = WordKind::kLongOption};
  const std::string_view body = word.substr(2);
  const std::size_t equals = body.find('=');
  reading.name = body.substr(0, equals);
  reading.option = options.find(reading.name);
  if (reading.option == nullptr && reading.name.starts_with("no-")) {
    const OptionSpec* negated = options.find(reading.name.substr(3));
    if (negated != nullptr && negated->negatable) {
      reading.option = negated;
      reading.negated = true;
    }
  }
  if (equals != std::string_view::npos) {
    reading.value = body.substr(equals + 1);
  } else {
    reading.takesNextWord = reading.option == nullptr || reading.option->takesValue();
  }
  return reading;
}

// Reads the group byte by byte: shorthands of options without a value run
// on; the first other one ends the group, taking what follows it (after an
// "=" when it stands second) or else the next word as its value.
WordReading readShorthands(std::string_view word, const OptionSet& options) {
  WordReading reading{.kind = WordKind::kShorthands};
  std::size_t at = 1;
  for (; at < word.size(); ++at) {
    const std::string_view rest = word.substr(at);
    if (rest.starts_with("test.")) {
      reading.leftAlone = true;
      break;
    }
    const OptionSpec* option = options.findShorthand(rest[0]);
    const bool valueAfterEquals = rest.size() > 2 && rest[1] == '=';
    reading.option = option;
    if (option != nullptr && !option->takesValue() && !valueAfterEquals) continue;
    if (valueAfterEquals) {
      reading.value = rest.substr(2);
    } else if (option == nullptr || option->takesValue()) {
      if (rest.size() > 1) {
        reading.value = rest.substr(1);
      } else {
        reading.takesNextWord = rest[0] != '=';
      }
    }
    break;
  }
  reading.name = word.substr(1, at - 1);
  reading.rest = word.substr(at);
  return reading;
}

// The set's own record of an option that `readWord` found in it.
OptionSpec& inSet(OptionSet& options, const OptionSpec* option) {
  return options.options[static_cast<std::size_t>(option - options.options.data())];
}

// Applies the long option args[at]; may take the next argument as its value.
Status parseLongOption(OptionSet& options, const WordReading& word, Arguments args,
                       std::size_t& at) {
  const std::string_view arg = args[at];
  if (word.name.empty() || word.name[0] == '-') {
    return Error("bad flag syntax: " + std::string(arg));
  }
  if (word.option == nullptr) return Error("unknown flag: --" + std::string(word.name));
  OptionSpec& option = inSet(options, word.option);
  if (word.negated) {
    if (word.value) {
      return Error(concat({"invalid argument ", quoteText(*word.value), " for ",
                           quoteText(concat({"--", word.name})), " flag: it takes no value"}));
    }
    return setOption(option, "false", options.run);
  }
  if (word.value) return setOption(option, *word.value, options.run);
  if (!option.takesValue()) return setOption(option, option.noValueDefault(), options.run);
  if (at + 1 < args.size()) return setOption(option, args[++at], options.run);
  return Error("flag needs an argument: " + std::string(arg));
}

// Applies the group of shorthands args[at]; may take the next argument as
// the value of its last shorthand.
Status parseShorthands(OptionSet& options, const WordReading& word, Arguments args,
                       std::size_t& at) {
  for (const char shorthand : word.name) {
    OptionSpec& option = *options.findShorthand(shorthand);
    if (auto error = setOption(option, option.noValueDefault(), options.run)) return error;
  }
  if (word.rest.empty() || word.leftAlone) return {};
  if (word.option == nullptr) return shorthandError(ShorthandFault::kUnknown, word.rest);
  OptionSpec& option = inSet(options, word.option);
  if (word.value) return setOption(option, *word.value, options.run);
  if (at + 1 < args.size()) return setOption(option, args[++at], options.run);
  return shorthandError(ShorthandFault::kNeedsValue, word.rest);
}

}  // namespace

WordReading readWord(std::string_view word, const OptionSet& options) {
  if (word.size() < 2 || word[0] != '-') return {};
  if (word == "--") return {.kind = WordKind::kTerminator};
  return word[1] == '-' ? readLongOption(word, options) : readShorthands(word, options);
}

Status parseOptions(OptionSet& options, Arguments args) {
  options.positionals.clear();
  options.terminated = false;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const WordReading word = readWord(args[at], options);
    Status error;
    switch (word.kind) {
      case WordKind::kValue:
        // Room for every word left, at once: growing by doubling would copy
        // a long list over and over.
        if (options.positionals.capacity() == 0) options.positionals.reserve(args.size() - at);
        options.positionals.push_back(args[at]);
        break;
      case WordKind::kTerminator: {
        options.terminated = true;
        const Arguments rest = args.subspan(at + 1);
        options.positionals.insert(options.positionals.end(), rest.begin(), rest.end());
        return {};
      }
      case WordKind::kLongOption:
        error = parseLongOption(options, word, args, at);
        break;
      case WordKind::kShorthands:
        error = parseShorthands(options, word, args, at);
        break;
    }
    if (error) return error;
  }
  return {};
}

std::size_t nextCommandWord(Arguments args, const OptionSet& options, std::size_t from) {
  for (std::size_t at = from; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    const WordReading word = readWord(arg, options);
    if (word.kind == WordKind::kTerminator) break;
    if (word.kind != WordKind::kValue) {
      if (word.takesNextWord) ++at;
    } else if (!arg.empty() && arg[0] != '-') {  // "" and "-" name no command
      return at;
    }
  }
  return args.size();
}

}  // namespace mnem::cli
