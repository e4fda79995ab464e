// Options: their declarations by named fields, the value kinds that read
// and show their values, and the options as one run of a command sees them.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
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
// Their numbers in a compiled tree; 0 is a kind of one's own.
inline constexpr std::uint32_t kTextKindNumber = 1;
inline constexpr std::uint32_t kBoolKindNumber = 2;
inline constexpr std::uint32_t kIntKindNumber = 3;
inline constexpr std::uint32_t kChoiceKindNumber = 4;
inline constexpr std::uint32_t kRepeatedKindNumber = 5;
// The kind numbered `number`; null for 0.
const ValueKind* builtinKind(std::uint32_t number);

// The kind of a value of a type of one's own: converted by the
// `parseValue` and shown by the `formatValue` found beside the type.
template <typename T>
struct CustomKind {
  static Status convert(const OptionSpec&, std::string_view text, void* target, Assignment) {
    T value{};
    if (auto error = guarded([&] { return Status(parseValue(text, value)); })) return error;
    if (target != nullptr) *static_cast<T*>(target) = std::move(value);
    return {};
  }
  // The default as its kind writes it; as declared when it does not read.
  static std::string format(const OptionSpec& option, std::string_view defaultText) {
    T value{};
    if (defaultText.empty() || convert(option, defaultText, &value, Assignment::kDefault)) {
      return std::string(defaultText);
    }
    std::string text;
    if (guarded([&]() -> Status {
          text = formatValue(value);
          return {};
        })) {
      return std::string(defaultText);
    }
    return text;
  }
  static constexpr ValueKind kKind{"value", "", convert, format};
};

// Candidates that a completion hook offers, each a word and a description.
struct Candidate {
  std::string word;
  std::string description;
};

struct Run;  // what a run has parsed so far (command.h)

// What a completion hook is asked: the word under the cursor, the
// positional words typed before it, and the run with the options parsed so
// far (their defaults applied), read as an action reads them: `query.run[dir]`.
struct CompletionQuery {
  std::string_view partial;
  Arguments positionals;
  const Environment& env;
  const Run& run;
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
// A default computed from the environment when a run starts.
using DefaultFrom = std::string (*)(const Environment& env);

// The forms the frame calls: what an author's typed function becomes, with
// whatever it throws turned into an error.
using CheckValue = Status (*)(const OptionSpec& option, std::string_view text, const Run& run);
using CompleteValue = Status (*)(const CompletionQuery& query, std::vector<Candidate>& out,
                                 unsigned& directive);
using ComputeDefault = Status (*)(const Environment& env, std::string& out);

// A default written as a number, kept as digits so that the declaration
// stays a constant.
struct NumberText {
  std::array<char, 24> digits{};
  std::size_t size = 0;
  long long value = 0;
  constexpr explicit NumberText(long long number = 0) : value(number) {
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

// Words declared as one text, separated by single spaces: a choice's
// values ("title created modified"), a command's aliases ("ls l"). Read as
// a list of words.
class Words {
 public:
  constexpr Words() = default;
  constexpr Words(const char* text) : text_(text) {}       // NOLINT(google-explicit-constructor)
  constexpr Words(std::string_view text) : text_(text) {}  // NOLINT(google-explicit-constructor)

  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    constexpr Iterator() = default;
    constexpr Iterator(std::string_view rest) : rest_(rest) {}  // NOLINT
    constexpr std::string_view operator*() const { return rest_.substr(0, rest_.find(' ')); }
    constexpr Iterator& operator++() {
      const std::size_t blank = rest_.find(' ');
      rest_ = blank == std::string_view::npos ? std::string_view() : rest_.substr(blank + 1);
      if (rest_.empty()) rest_ = {};
      return *this;
    }
    constexpr Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    constexpr bool operator==(const Iterator& other) const {
      return rest_.data() == other.rest_.data() && rest_.size() == other.rest_.size();
    }

   private:
    std::string_view rest_;
  };

  [[nodiscard]] constexpr Iterator begin() const {
    return text_.empty() ? Iterator() : Iterator(text_);
  }
  [[nodiscard]] constexpr Iterator end() const { return {}; }
  [[nodiscard]] constexpr std::size_t size() const {
    if (text_.empty()) return 0;
    return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), ' ')) + 1;
  }
  [[nodiscard]] constexpr bool empty() const { return text_.empty(); }
  [[nodiscard]] constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// Calls `visit` with each group of `groups`: groups separated by ", ".
template <typename Visit>
constexpr void forEachGroup(std::string_view groups, Visit visit) {
  while (!groups.empty()) {
    const std::size_t comma = groups.find(", ");
    visit(groups.substr(0, comma));
    groups = comma == std::string_view::npos ? std::string_view() : groups.substr(comma + 2);
  }
}

// What the shell offers for a value that no hook and no choice answers: a
// text offers file names unless told otherwise; a number offers nothing.
enum class Hint : std::uint32_t {
  kDefault,  // file names for a text, nothing for a number
  kFolders,  // folder names only
  kNone,     // nothing
};

// How a value of type T is written: one of a fixed list (a choice), or as
// its type reads.
enum class Form { kPlain, kChoice };

// The text a default of type T is declared as: a bool or a number as
// itself, anything else as text.
template <typename T>
struct DefaultOf {
  using type = std::string_view;
};
template <>
struct DefaultOf<bool> {
  using type = bool;
};
template <>
struct DefaultOf<long long> {
  using type = long long;
};

// The fields every option declares, whatever its kind, each named once
// here: the declaration (Flag), the erased option, the compiled record and
// the run's view of an option are all made from these two lists, so a new
// field is a line here and the code that reads it.
//   TEXT(type, name): a text, or words separated by single spaces;
//   VALUE(type, name, initial): a number, a flag or a hint.
#define MNEM_CLI_OPTION_NAMES(TEXT, VALUE)                          \
  TEXT(std::string_view, longName)                                  \
  TEXT(std::string_view, shorthand) /* empty or exactly one byte */ \
  TEXT(std::string_view, usage)     /* a name between back quotes names the value */
#define MNEM_CLI_OPTION_SETTINGS(TEXT, VALUE)                                                  \
  TEXT(Words, choices)             /* a choice's values, in order: "title created modified" */ \
  VALUE(long long, min, LLONG_MIN) /* an int's range, both ends included */                    \
  VALUE(long long, max, LLONG_MAX)                                                             \
  VALUE(Hint, hint, Hint::kDefault) /* what the shell offers for the value */                  \
  TEXT(Words, extensions)           /* or only files with these extensions: "json md" */       \
  VALUE(bool, required, false)      /* a command line that selects the command gives it */     \
  VALUE(bool, negatable, false)     /* a bool that --no-NAME sets false */                     \
  /* An environment variable read when the command runs: the command line                      \
     wins over it, it over the default. */                                                     \
  TEXT(std::string_view, env)                                                                  \
  VALUE(bool, hidden, false) /* listed in no help and offered by no completion */
#define MNEM_CLI_OPTION_FIELDS(TEXT, VALUE) \
  MNEM_CLI_OPTION_NAMES(TEXT, VALUE) MNEM_CLI_OPTION_SETTINGS(TEXT, VALUE)
// The fields as members, with their initial values.
#define MNEM_CLI_OPTION_TEXT_MEMBER(Type, name) Type name{};
#define MNEM_CLI_OPTION_VALUE_MEMBER(Type, name, initial) Type name = initial;

// One option as declared, typed by its value: a command reads it as a T
// (`run[limit]` is a `long long` for an `IntOption`). A field a kind has no
// use for is refused when the tree is compiled.
//
//   inline constexpr cli::IntOption limit{.longName = "limit", .shorthand = "n",
//                                         .usage = "at most `count` notes",
//                                         .defaultValue = 20, .min = 1, .max = 500};
template <typename T, Form F = Form::kPlain>
struct Flag {
  using Value = T;
  static constexpr Form kForm = F;

  T* target = nullptr;  // a variable that also receives the value
  MNEM_CLI_OPTION_NAMES(MNEM_CLI_OPTION_TEXT_MEMBER, MNEM_CLI_OPTION_VALUE_MEMBER)
  // Checks a converted value, with the options parsed so far in `run`.
  Status (*validate)(const T& value, const Run& run) = nullptr;
  Completer complete = nullptr;  // candidates for the value
  typename DefaultOf<T>::type defaultValue{};
  DefaultFrom defaultFrom = nullptr;  // overrides defaultValue
  MNEM_CLI_OPTION_SETTINGS(MNEM_CLI_OPTION_TEXT_MEMBER, MNEM_CLI_OPTION_VALUE_MEMBER)
};

using TextOption = Flag<std::string>;
using ChoiceOption = Flag<std::string, Form::kChoice>;
using BoolOption = Flag<bool>;
using IntOption = Flag<long long>;
using RepeatedOption = Flag<std::vector<std::string>>;  // each occurrence adds one
// A kind of one's own: T with `parseValue(std::string_view, T&) -> cli::Status`
// and `formatValue(const T&) -> std::string` found beside it.
template <typename T>
using ValueOption = Flag<T>;

// One option, its type erased: what a command's list holds. Made from a
// declaration by `cli::options<...>` (compile.h).
struct Option {
  MNEM_CLI_OPTION_FIELDS(MNEM_CLI_OPTION_TEXT_MEMBER, MNEM_CLI_OPTION_VALUE_MEMBER)
  std::uint32_t builtin = 0;        // a built-in kind's number (kTextKindNumber ...)
  const ValueKind* kind = nullptr;  // else the kind of its own
  void* target = nullptr;
  std::string_view defaultText{};        // a text's, a bool's or a choice's default
  long long defaultNumber = 0;           // an int's
  ComputeDefault defaultFrom = nullptr;  // overrides the default
  CheckValue validate = nullptr;
  CompleteValue complete = nullptr;
};

// One option as a run sees it: its declaration resolved (the default
// computed), and what the run's parse did with it.
struct OptionSpec {
  MNEM_CLI_OPTION_FIELDS(MNEM_CLI_OPTION_TEXT_MEMBER, MNEM_CLI_OPTION_VALUE_MEMBER)
  const ValueKind* kind = &kTextKind;
  std::string defaultText{};  // as resolved when the run started
  void* target = nullptr;
  CheckValue validate = nullptr;
  CompleteValue complete = nullptr;
  bool fromEnvironment = false;  // whether the default is the variable's value
  bool inherited = false;        // a persistent option of an ancestor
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
  bool terminated = false;   // whether the parse ended at the terminator "--"
  const Run* run = nullptr;  // what validators see: the run the set belongs to

  [[nodiscard]] const OptionSpec* find(std::string_view longName) const;
  [[nodiscard]] OptionSpec* find(std::string_view longName);
  [[nodiscard]] const OptionSpec* findShorthand(char shorthand) const;
  [[nodiscard]] OptionSpec* findShorthand(char shorthand);
};

// Converts `text` for the option by its kind, checks it with its validator,
// and stores it in its variable; marks the option given. The message is the
// parser's: "invalid argument %q for %q flag: %v".
Status setOption(OptionSpec& option, std::string_view text, const Run* run);

// Gives the option its default: stored in its variable, not marked given.
// A default that does not convert is a fault of the declaration, which the
// definition check reports; here it is left unassigned.
void assignDefault(OptionSpec& option);

// The boolean texts of the command line: 1, t, T, TRUE, true, True and
// their false counterparts.
Status parseBool(std::string_view text, bool& out);

}  // namespace mnem::cli
