#include "cli/parse.h"

#include <string>

#include "cli/text.h"

namespace mnem::cli {
namespace {

using Args = std::span<const std::string_view>;

// How an option reads in messages: "-h, --help" or "--vault".
std::string displayName(const OptionSpec& option) {
  std::string name;
  if (!option.shorthand.empty()) {
    name += '-';
    name += option.shorthand;
    name += ", ";
  }
  name += "--";
  name += option.longName;
  return name;
}

// The message of a shorthand error: "<what>: 'c' in -<rest>".
Error shorthandError(std::string_view what, std::string_view rest) {
  std::string message(what);
  message += ": ";
  message += quoteChar(static_cast<unsigned char>(rest[0]));
  message += " in -";
  message += rest;
  return Error(std::move(message));
}

// Parses the long option args[at]; may consume the next argument as its value.
Status parseLong(OptionSet& options, Args args, std::size_t& at) {
  const std::string_view arg = args[at];
  const std::string_view body = arg.substr(2);
  if (body[0] == '-' || body[0] == '=') {
    return Error("bad flag syntax: " + std::string(arg));
  }
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  OptionSpec* option = options.find(name);
  if (option == nullptr) return Error("unknown flag: --" + std::string(name));
  if (equals != std::string_view::npos) return setOption(*option, body.substr(equals + 1));
  if (!option->noValueDefault.empty()) return setOption(*option, option->noValueDefault);
  if (at + 1 < args.size()) return setOption(*option, args[++at]);
  return Error("flag needs an argument: " + std::string(arg));
}

// Parses the group of shorthands args[at]; only its last byte may consume
// the next argument as its value.
Status parseShortGroup(OptionSet& options, Args args, std::size_t& at) {
  const std::string_view arg = args[at];
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const std::string_view rest = arg.substr(i);
    // Arguments of this form are left alone for test harnesses.
    if (rest.starts_with("test.")) return {};
    OptionSpec* option = options.findShorthand(rest[0]);
    if (option == nullptr) return shorthandError("unknown shorthand flag", rest);
    if (rest.size() > 2 && rest[1] == '=') return setOption(*option, rest.substr(2));
    if (!option->noValueDefault.empty()) {
      if (auto error = setOption(*option, option->noValueDefault)) return error;
      continue;
    }
    if (rest.size() > 1) return setOption(*option, rest.substr(1));
    if (at + 1 < args.size()) return setOption(*option, args[++at]);
    return shorthandError("flag needs an argument", rest);
  }
  return {};
}

// Whether the option named by a scanned word takes the next word as its
// value: unknown options are assumed to.
bool takesNextWord(const OptionSpec* option) {
  return option == nullptr || option->noValueDefault.empty();
}

}  // namespace

Status setOption(OptionSpec& option, std::string_view text) {
  if (auto error = option.value.setFromText(text)) {
    std::string message = "invalid argument ";
    appendQuotedText(message, text);
    message += " for ";
    appendQuotedText(message, displayName(option));
    message += " flag: ";
    message += error->message();
    return Error(std::move(message));
  }
  option.changed = true;
  return {};
}

Status parseOptions(OptionSet& options, Args args) {
  options.positionals.clear();
  options.terminated = false;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    if (arg.size() < 2 || arg[0] != '-') {
      // Room for every word left, reserved at once: growing by doubling
      // would copy the list and touch its memory twice over.
      if (options.positionals.capacity() == 0) options.positionals.reserve(args.size() - at);
      options.positionals.push_back(arg);
    } else if (arg == "--") {
      options.terminated = true;
      const Args rest = args.subspan(at + 1);
      options.positionals.insert(options.positionals.end(), rest.begin(), rest.end());
      return {};
    } else if (auto error = arg[1] == '-' ? parseLong(options, args, at)
                                          : parseShortGroup(options, args, at)) {
      return error;
    }
  }
  return {};
}

std::size_t nextCommandWord(Args args, const OptionSet& options, std::size_t from) {
  for (std::size_t at = from; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    if (arg == "--") break;
    const bool hasEquals = arg.find('=') != std::string_view::npos;
    if (arg.starts_with("--") && !hasEquals) {
      if (takesNextWord(options.find(arg.substr(2)))) ++at;
    } else if (arg.size() == 2 && arg[0] == '-' && !hasEquals) {
      if (takesNextWord(options.findShorthand(arg[1]))) ++at;
    } else if (!arg.empty() && arg[0] != '-') {
      return at;
    }
  }
  return args.size();
}

std::vector<std::size_t> scanCommandWords(Args args, CommandNode& command) {
  mergePersistentOptions(command);
  std::vector<std::size_t> words;
  for (std::size_t at = nextCommandWord(args, command.ownOptions, 0); at < args.size();
       at = nextCommandWord(args, command.ownOptions, at + 1)) {
    words.push_back(at);
  }
  return words;
}

std::optional<std::size_t> firstCommandWord(Args args, CommandNode& command) {
  mergePersistentOptions(command);
  const std::size_t at = nextCommandWord(args, command.ownOptions, 0);
  if (at == args.size()) return {};
  return at;
}

}  // namespace mnem::cli
