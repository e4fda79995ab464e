// Options: their declarations by named fields, the value kinds that read
// and show their values, and the options as one run of a command sees them.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/error.h"
#include "cli/output.h"

namespace mnem::cli {

// The words of a command line, as the process received them: C strings,
// viewed where they are and never copied.
using Arguments = std::span<const char* const>;

struct OptionSpec;

// Which assignment of a run a conversion makes: the default's, the first
// from the command line, or a later one. A kind that collects values starts
// over at the first and adds at the later ones.
enum class Assignment { kDefault, kFirst, kLater };

// One kind of option value. A new kind is a `ValueKind` with its two
// functions and a declaration that names it; nothing else changes.
struct ValueKind {
  // The value's name in option tables ("string", "int"); empty: none shown.
  std::string_view typeName;
  // The text a bare occurrence ("--name") assigns; empty: a value is required.
  std::string_view noValueDefault;
  // Converts `text` for `option` and, when `target` is not null, stores the
  // value there. The error's text is the reason only: the parser puts it in
  // its message.
  Status (*convert)(const OptionSpec& option, std::string_view text, void* target,
                    Assignment assignment);
  // The default as an option table shows it in "(default ...)"; empty when
  // the default is the kind's zero value and no note is shown.
  std::string (*format)(const OptionSpec& option, std::string_view defaultText);
};

// A text, a boolean ("true" when given bare), a whole number, one of a fixed
// list of texts, and a text that may be given many times (each one added).
extern const ValueKind kTextKind;
extern const ValueKind kBoolKind;
extern const ValueKind kIntKind;
extern const ValueKind kChoiceKind;
extern const ValueKind kRepeatedKind;

// Candidates that a completion hook offers, each a word and a description.
struct Candidate {
  std::string word;
  std::string description;
};

// What a completion hook is asked: the word under the cursor and the
// positional words typed before it.
struct CompletionQuery {
  std::string_view partial;
  Arguments positionals;
  const Environment& env;
};

// Bits of the directive line that tells the script what to do with the
// candidates.
enum CompletionDirective : unsigned {
  kDirectiveDefault = 0,        // candidates, else the shell's own completion
  kDirectiveError = 1,          // offer nothing
  kDirectiveNoSpace = 2,        // no space after the completed word
  kDirectiveNoFileComp = 4,     // no file names when there is no candidate
  kDirectiveFilterFileExt = 8,  // the candidates are file extensions
  kDirectiveFilterDirs = 16,    // complete folder names only
  kDirectiveKeepOrder = 32,     // keep the candidates' order
};

// A completion hook adds its candidates and returns the directive.
using Completer = unsigned (*)(const CompletionQuery& query, std::vector<Candidate>& out);
// Checks a converted value's text; the error's text is the reason.
using Validator = Status (*)(std::string_view text);
// A default computed from the environment when a run starts.
using DefaultFrom = std::string (*)(const Environment& env);

// A default written as a number, kept as digits so that the declaration
// stays a constant.
struct NumberText {
  std::array<char, 24> digits{};
  std::size_t size = 0;
  constexpr explicit NumberText(long long value = 0) {
    std::array<char, 24> reversed{};
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
      reversed[size++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) reversed[size++] = '-';
    for (std::size_t i = 0; i < size; ++i) digits[i] = reversed[size - 1 - i];
  }
  [[nodiscard]] constexpr std::string_view view() const { return {digits.data(), size}; }
};

// One option as declared: constant data, made from one of the declarations
// below. Every text is a constant (a literal, as a rule), checked when the
// tree is compiled.
struct Option {
  std::string_view longName{};
  std::string_view shorthand{};  // empty or exactly one byte
  std::string_view usage{};      // a name between back quotes names the value
  const ValueKind* kind = &kTextKind;
  void* target = nullptr;  // the variable that receives the value, if any
  std::string_view defaultText{};
  NumberText defaultNumber{};  // the default of an int, when `numeric`
  bool numeric = false;
  DefaultFrom defaultFrom = nullptr;  // overrides defaultText
  std::span<const std::string_view> choices{};
  long long min = LLONG_MIN;
  long long max = LLONG_MAX;
  Validator validate = nullptr;
  Completer complete = nullptr;
  bool hidden = false;

  [[nodiscard]] constexpr std::string_view declaredDefault() const {
    return numeric ? defaultNumber.view() : defaultText;
  }
};

// The declarations, by named fields:
//   cli::IntOption{.target = &limit, .longName = "limit", .usage = "at most `n` notes",
//                  .defaultValue = 10, .min = 1, .max = 1000}
// The fields common to all kinds come first.
#define MNEM_CLI_OPTION_COMMON_FIELDS \
  std::string_view longName{};        \
  std::string_view shorthand{};       \
  std::string_view usage{};           \
  Validator validate = nullptr;       \
  Completer complete = nullptr;       \
  bool hidden = false

// The option a declaration stands for: its common fields, its kind and its
// variable; each declaration adds what its kind has of its own.
template <typename Declaration>
constexpr Option declaredOption(const Declaration& declared, const ValueKind& kind) {
  return {.longName = declared.longName,
          .shorthand = declared.shorthand,
          .usage = declared.usage,
          .kind = &kind,
          .target = declared.target,
          .validate = declared.validate,
          .complete = declared.complete,
          .hidden = declared.hidden};
}

struct TextOption {
  std::string* target = nullptr;
  MNEM_CLI_OPTION_COMMON_FIELDS;
  std::string_view defaultText{};
  DefaultFrom defaultFrom = nullptr;
  constexpr operator Option() const {  // NOLINT(google-explicit-constructor)
    Option option = declaredOption(*this, kTextKind);
    option.defaultText = defaultText;
    option.defaultFrom = defaultFrom;
    return option;
  }
};

struct BoolOption {
  bool* target = nullptr;
  MNEM_CLI_OPTION_COMMON_FIELDS;
  bool defaultValue = false;
  constexpr operator Option() const {  // NOLINT(google-explicit-constructor)
    Option option = declaredOption(*this, kBoolKind);
    option.defaultText = defaultValue ? "true" : "false";
    return option;
  }
};

struct IntOption {
  long long* target = nullptr;
  MNEM_CLI_OPTION_COMMON_FIELDS;
  long long defaultValue = 0;
  long long min = LLONG_MIN;  // the range a value must lie in, both ends included
  long long max = LLONG_MAX;
  constexpr operator Option() const {  // NOLINT(google-explicit-constructor)
    Option option = declaredOption(*this, kIntKind);
    option.defaultNumber = NumberText(defaultValue);
    option.numeric = true;
    option.min = min;
    option.max = max;
    return option;
  }
};

struct ChoiceOption {
  std::string* target = nullptr;
  MNEM_CLI_OPTION_COMMON_FIELDS;
  std::span<const std::string_view> choices{};  // the values allowed, offered to completion
  std::string_view defaultText{};
  constexpr operator Option() const {  // NOLINT(google-explicit-constructor)
    Option option = declaredOption(*this, kChoiceKind);
    option.defaultText = defaultText;
    option.choices = choices;
    return option;
  }
};

struct RepeatedOption {
  std::vector<std::string>* target = nullptr;
  MNEM_CLI_OPTION_COMMON_FIELDS;
  std::string_view defaultText{};      // the default values, separated by commas
  constexpr operator Option() const {  // NOLINT(google-explicit-constructor)
    Option option = declaredOption(*this, kRepeatedKind);
    option.defaultText = defaultText;
    return option;
  }
};

#undef MNEM_CLI_OPTION_COMMON_FIELDS

// One option as a run sees it: its declaration resolved (the default
// computed), and what the run's parse did with it.
struct OptionSpec {
  std::string_view longName{};
  std::string_view shorthand{};
  std::string_view usageText{};
  const ValueKind* kind = &kTextKind;
  std::string defaultText{};  // as resolved when the run started
  std::vector<std::string_view> choices{};
  long long min = LLONG_MIN;
  long long max = LLONG_MAX;
  void* target = nullptr;
  Validator validate = nullptr;
  Completer complete = nullptr;
  bool hidden = false;
  bool inherited = false;  // a persistent option of an ancestor
  // The parse's results: whether the option was given, and the texts the
  // command line assigned, in order.
  bool changed = false;
  std::vector<std::string_view> given{};

  // The text of the last assignment: the last one given, else the default.
  [[nodiscard]] std::string_view text() const {
    return given.empty() ? std::string_view(defaultText) : given.back();
  }

  [[nodiscard]] std::string_view noValueDefault() const { return kind->noValueDefault; }
  // Whether the option needs a value, given after "=", attached to its
  // shorthand, or as the next word.
  [[nodiscard]] bool takesValue() const { return noValueDefault().empty(); }
  [[nodiscard]] std::string_view typeName() const { return kind->typeName; }
};

// How an option's usage text is shown. A name between the first two back
// quotes names the value (the quotes are dropped, the name stays in the
// text); otherwise the kind names it, and a boolean shows none.
struct ShownUsage {
  std::string_view valueName;
  std::string_view head;  // the text shown is head, then name, then tail
  std::string_view name;
  std::string_view tail;

  [[nodiscard]] std::string text() const;
};
ShownUsage showUsage(const OptionSpec& option);

// The order of option lists: by long name, byte by byte.
inline bool longNameLess(const OptionSpec* a, const OptionSpec* b) {
  return a->longName < b->longName;
}

// The options visible to one command in one run, in the order they are
// listed (its own, then the persistent ones nearest first, then help), and
// the positional words of the run's parse.
struct OptionSet {
  std::vector<OptionSpec> options;
  std::vector<const char*> positionals;
  bool terminated = false;  // whether the parse ended at the terminator "--"

  [[nodiscard]] const OptionSpec* find(std::string_view longName) const;
  [[nodiscard]] OptionSpec* find(std::string_view longName);
  [[nodiscard]] const OptionSpec* findShorthand(char shorthand) const;
  [[nodiscard]] OptionSpec* findShorthand(char shorthand);
};

// Converts `text` for the option by its kind, checks it with its validator,
// and stores it in its variable; marks the option given. The message is the
// parser's: "invalid argument %q for %q flag: %v".
Status setOption(OptionSpec& option, std::string_view text);

// Gives the option its default: stored in its variable, not marked given.
// A default that does not convert is a fault of the declaration, which the
// definition check reports; here it is left unassigned.
void assignDefault(OptionSpec& option);

// The boolean texts of the command line: 1, t, T, TRUE, true, True and
// their false counterparts.
Status parseBool(std::string_view text, bool& out);

}  // namespace mnem::cli
