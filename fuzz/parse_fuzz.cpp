// The option parser over an argument list cut from the input at NUL bytes.
// Every outcome is checked against a model of the grammar written from the
// documented rules: the error message, or the positionals, the values and
// the changed marks. The pre-scan for command words is checked the same way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/parse.h"
#include "cli/text.h"
#include "cmd/root.h"
#include "fuzz_input.h"
#include "root_run.h"

namespace mnem::fuzz {
namespace {

using Args = std::vector<const char*>;

struct Expected {
  std::optional<std::string> error;
  Args positionals;
  std::optional<std::string> vault, db;  // set when given
  std::optional<bool> help;              // set when given
};

std::optional<bool> boolFromText(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// Assigns `text` to the help option, or returns the conversion message.
std::optional<std::string> setHelp(Expected& e, std::string_view text) {
  if (const auto value = boolFromText(text)) {
    e.help = *value;
    return std::nullopt;
  }
  const std::string quoted = cli::quoteText(text);
  return "invalid argument " + quoted + " for \"-h, --help\" flag: parseBool: parsing " + quoted +
         ": invalid syntax";
}

// The grammar with the options vault, db (text, no shorthand) and help (-h).
Expected model(const Args& args) {
  Expected e;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    if (arg.empty() || arg[0] != '-' || arg == "-") {
      e.positionals.push_back(args[at]);
      continue;
    }
    if (arg == "--") {
      e.positionals.insert(e.positionals.end(), args.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                           args.end());
      return e;
    }
    if (arg[1] == '-') {
      const std::string_view body = arg.substr(2);
      if (body[0] == '-' || body[0] == '=') {
        e.error = "bad flag syntax: " + std::string(arg);
        return e;
      }
      const std::size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      if (name == "help") {
        e.error = setHelp(e, equals == std::string_view::npos ? "true" : body.substr(equals + 1));
        if (e.error) return e;
      } else if (name == "vault" || name == "db") {
        std::string_view value;
        if (equals != std::string_view::npos) {
          value = body.substr(equals + 1);
        } else if (at + 1 < args.size()) {
          value = args[++at];
        } else {
          e.error = "flag needs an argument: " + std::string(arg);
          return e;
        }
        (name == "vault" ? e.vault : e.db) = std::string(value);
      } else {
        e.error = "unknown flag: --" + std::string(name);
        return e;
      }
      continue;
    }
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const std::string_view rest = arg.substr(i);
      if (rest.starts_with("test.")) break;
      if (rest[0] != 'h') {
        e.error = "unknown shorthand flag: " + cli::quoteChar(static_cast<unsigned char>(rest[0])) +
                  " in -" + std::string(rest);
        return e;
      }
      if (rest.size() > 2 && rest[1] == '=') {
        e.error = setHelp(e, rest.substr(2));
        if (e.error) return e;
        break;
      }
      e.error = setHelp(e, "true");
    }
  }
  return e;
}

// The words that can name a command: vault, db and every unknown option
// take the next word as their value; -h and --help are unknown here.
std::vector<std::size_t> modelScan(const Args& args) {
  std::vector<std::size_t> words;
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    if (arg == "--") break;
    const bool hasEquals = arg.find('=') != std::string_view::npos;
    if (arg.starts_with("--") && !hasEquals) {
      ++at;
    } else if (arg.size() == 2 && arg[0] == '-' && !hasEquals) {
      ++at;
    } else if (!arg.empty() && arg[0] != '-') {
      words.push_back(at);
    }
  }
  return words;
}

// The positionals of the last parse are views of whole arguments, in their
// order.
void checkSubsequence(const cli::OptionSet& options, const Args& args) {
  std::size_t next = 0;
  for (const char* p : options.positionals) {
    while (next < args.size() && args[next] != p) ++next;
    check(next < args.size(), "positionals are a subsequence of the arguments");
    ++next;
  }
}

void checkPositionals(const Args& got, const Args& want) {
  check(got.size() == want.size(), "positional count");
  for (std::size_t i = 0; i < got.size(); ++i) checkEqual(got[i], want[i], "positional");
}

void checkOption(const cli::OptionSpec& option, const std::optional<std::string>& given,
                 std::string_view actual, std::string_view initial) {
  check(option.changed == given.has_value(), "changed mark of a text option");
  checkEqual(actual, given ? *given : std::string(initial), "value of a text option");
}

const char* lookup(const char* name) {
  return std::string_view(name) == "HOME" ? "/home/u" : nullptr;
}

}  // namespace
}  // namespace mnem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mnem;
  using namespace mnem::fuzz;
  const CommandLine line(asText(data, size));
  const Args& args = line.args();

  const cli::Tree& tree = testing::bareRootTree();
  {
    // The root's options as the scan for command words sees them: its
    // persistent ones, without the help option or resolved defaults.
    cli::Run scan;
    scan.path.assign(1, cli::CommandRef(tree, 0));
    (void)cli::collectOptions(scan.path, scan, nullptr);
    std::vector<std::size_t> words;
    for (std::size_t at = cli::nextCommandWord(args, scan.options, 0); at < args.size();
         at = cli::nextCommandWord(args, scan.options, at + 1)) {
      words.push_back(at);
    }
    check(words == modelScan(args), "scanned command words");
    const std::optional<std::size_t> first = cli::firstCommandWord(args, scan.path);
    check(first.has_value() != words.empty() && (!first || *first == words[0]),
          "the first command word");
  }

  // The root's run, its options resolved as a run resolves them.
  cli::Run run;
  const cli::Environment env = lookup;
  cli::findCommand(tree, args, run);
  (void)cli::collectOptions(run.path, run, &env);
  cmd::GlobalOptions& values = cmd::globalOptions;
  const cmd::GlobalOptions initial = values;
  cli::OptionSet& options = run.options;
  const cli::Status status = cli::parseOptions(options, args);
  const Expected want = model(args);

  checkSubsequence(options, args);
  if (status) {
    check(status->kind() == cli::Error::Kind::kMessage, "a parse error is an ordinary error");
    check(want.error.has_value(), "the parse fails exactly when the grammar says so");
    checkEqual(status->message(), *want.error, "error message");
  } else {
    if (want.error) fail("the parse succeeds exactly when the grammar says so", "", *want.error);
    checkPositionals(options.positionals, want.positionals);
    checkOption(*options.find("vault"), want.vault, values.vault, initial.vault);
    checkOption(*options.find("db"), want.db, values.db, initial.db);
    const cli::OptionSpec& help = *options.find("help");
    check(help.changed == want.help.has_value(), "changed mark of help");
    bool helpValue = false;
    if (help.changed) check(!cli::parseBool(help.text(), helpValue), "help's value is a boolean");
    check(helpValue == want.help.value_or(false), "value of help");
  }

  // A second parse of the same set replaces the positionals and gives the
  // same answer: values carried over play no part in the grammar.
  const Args firstPositionals = options.positionals;
  const cli::Status again = cli::parseOptions(options, args);
  check(again.has_value() == status.has_value(), "a second parse gives the same outcome");
  if (again) checkEqual(again->message(), status->message(), "a second parse, same message");
  checkPositionals(options.positionals, firstPositionals);
  return 0;
}
