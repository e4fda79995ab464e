/*
 * Converts option texts to values, shows defaults and looks options up. Each built-in kind pairs a
 * convert with a format function, and both setOption and assignDefault work through the option's
 * kind, telling it by an Assignment which of the two is calling. A conversion stores its value
 * only after its checks have passed, so a rejected text leaves the variable as it was.
 */
#include "cli/option.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "cli/text.h"

namespace mnem::cli {
namespace {

// How an option reads in messages: "-h, --help" or "--vault".
std::string displayName(const OptionSpec& option) {
  std::string name;
  if (!option.shorthand.empty()) name = concat({"-", option.shorthand, ", "});
  return concat({name, "--", option.longName});
}

// The cast trusts the caller: `target` must point to exactly the type the option's kind stores. A
// null target makes the conversion a mere check.
template <typename T>
void store(void* target, T value) {
  if (target != nullptr) *static_cast<T*>(target) = std::move(value);
}

Status convertText(const OptionSpec&, std::string_view text, void* target, Assignment) {
  store(target, std::string(text));
  return {};
}

std::string formatQuoted(const OptionSpec&, std::string_view defaultText) {
  return defaultText.empty() ? std::string() : quoteText(defaultText);
}

Status convertBool(const OptionSpec&, std::string_view text, void* target, Assignment) {
  bool value = false;
  if (auto error = parseBool(text, value)) return error;
  store(target, value);
  return {};
}

std::string formatBool(const OptionSpec&, std::string_view defaultText) {
  return defaultText == "false" ? std::string() : std::string(defaultText);
}

Status convertInt(const OptionSpec& option, std::string_view text, void* target, Assignment) {
  long long value = 0;
  const char* const end = text.data() + text.size();
  // from_chars reads a minus but no plus, so one leading plus is stepped over: "+5" gives 5. That
  // would also let "+-5" through as -5, hence its own test below.
  const auto [stop, failure] =
      std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), end, value);
  const std::string quoted = quoteText(text);
  if (failure == std::errc::result_out_of_range) {
    return Error("parseInt: parsing " + quoted + ": value out of range");
  }
  // Reading stops at the first character that is no digit, so "12x" is caught by `stop` falling
  // short of the end.
  if (text.empty() || failure != std::errc() || stop != end || text.starts_with("+-")) {
    return Error("parseInt: parsing " + quoted + ": invalid syntax");
  }
  if (value < option.min || value > option.max) {
    return Error(concat({std::string_view(text), " is not between ", NumberText(option.min).view(),
                         " and ", NumberText(option.max).view()}));
  }
  store(target, value);
  return {};
}

std::string formatInt(const OptionSpec&, std::string_view defaultText) {
  return defaultText == "0" ? std::string() : std::string(defaultText);
}

// No default is no choice: the empty text.
Status convertChoice(const OptionSpec& option, std::string_view text, void* target,
                     Assignment assignment) {
  // Only a default may be empty. An empty text from the command line is compared with the choices
  // like any other and refused unless it matches.
  const bool noDefault = assignment == Assignment::kDefault && text.empty();
  for (const std::string_view choice : option.choices) {
    if (choice == text || noDefault) {
      store(target, std::string(text));
      return {};
    }
  }
  return Error(concat({"must be one of [", option.choices.text(), "]"}));
}

// The default is a list of its own: empty, or the values between commas.
Status convertRepeated(const OptionSpec&, std::string_view text, void* target,
                       Assignment assignment) {
  if (target == nullptr) return {};
  auto& values = *static_cast<std::vector<std::string>*>(target);
  // The first value given replaces the default and later ones add to it: with the default "a,b",
  // giving x and then y leaves x and y.
  if (assignment != Assignment::kLater) values.clear();
  if (assignment != Assignment::kDefault) {
    // A text from the command line is one value, commas included; only defaults are split.
    values.emplace_back(text);
    return {};
  }
  // "a,,b" gives "a", an empty text and "b", while "a," gives just "a", because the loop ends once
  // `start` reaches the size.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    values.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return {};
}

std::string formatRepeated(const OptionSpec&, std::string_view defaultText) {
  return defaultText.empty() ? std::string() : concat({"[", defaultText, "]"});
}

}  // namespace

// These constants are visible to other sources only because the header declares them extern;
// constexpr alone would make them local.
constexpr ValueKind kTextKind{"string", "", convertText, formatQuoted};
// The one built-in kind with a text for a bare occurrence, which makes takesValue() false.
constexpr ValueKind kBoolKind{"", "true", convertBool, formatBool};
constexpr ValueKind kIntKind{"int", "", convertInt, formatInt};
constexpr ValueKind kChoiceKind{"string", "", convertChoice, formatQuoted};
constexpr ValueKind kRepeatedKind{"strings", "", convertRepeated, formatRepeated};

// Numbers outside the five give null as well, not just 0, so callers must be ready for it.
const ValueKind* builtinKind(std::uint32_t number) {
  switch (number) {
    case kTextKindNumber:
      return &kTextKind;
    case kBoolKindNumber:
      return &kBoolKind;
    case kIntKindNumber:
      return &kIntKind;
    case kChoiceKindNumber:
      return &kChoiceKind;
    case kRepeatedKindNumber:
      return &kRepeatedKind;
    default:
      return nullptr;
  }
}

// The words are compared in code rather than listed in a table of texts,
// whose addresses the loader would fix up at every start.
Status parseBool(std::string_view text, bool& out) {
  if (text == "1" || text == "t" || text == "T" || text == "TRUE" || text == "true" ||
      text == "True") {
    out = true;
    return {};
  }
  if (text == "0" || text == "f" || text == "F" || text == "FALSE" || text == "false" ||
      text == "False") {
    out = false;
    return {};
  }
  return Error("parseBool: parsing " + quoteText(text) + ": invalid syntax");
}

Status setOption(OptionSpec& option, std::string_view text, const Run* run) {
  // `changed` is still false on the first call, and after failed ones, since it is set only on
  // success.
  const Assignment assignment = option.changed ? Assignment::kLater : Assignment::kFirst;
  // A value its validator rejects never reaches the variable.
  Status error;
  // The validator gets the text, not the converted value, and runs first. Without a run it is
  // skipped.
  if (option.validate != nullptr && run != nullptr) error = option.validate(option, text, *run);
  if (!error) error = option.kind->convert(option, text, option.target, assignment);
  if (error) {
    return Error(concat({"invalid argument ", quoteText(text), " for ",
                         quoteText(displayName(option)), " flag: ", error->message()}));
  }
  option.changed = true;
  // Stores a view, so the text must outlive the option, as the process's own arguments do.
  option.given.push_back(text);
  return {};
}

ShownUsage showUsage(const OptionSpec& option) {
  const std::string_view usage = option.usage;
  // Both back quotes are needed; a single one stays in the text as it is. In "at most `count`
  // notes" they stand at 8 and 14, so the name is the 5 characters from 9. The parts are views
  // into the option's usage text.
  if (const std::size_t open = usage.find('`'); open != std::string_view::npos) {
    if (const std::size_t close = usage.find('`', open + 1); close != std::string_view::npos) {
      const std::string_view name = usage.substr(open + 1, close - open - 1);
      return {name, usage.substr(0, open), name, usage.substr(close + 1)};
    }
  }
  return {option.typeName(), usage, {}, {}};
}

std::string ShownUsage::text() const {
  return concat({head, name, tail});
}

// Leaves `changed` false, so the first value given still counts as the first and a repeated option
// drops this default.
void assignDefault(OptionSpec& option) {
  (void)option.kind->convert(option, option.defaultText, option.target, Assignment::kDefault);
}

// The first match wins, so in a set listed as described, a command's own option hides an inherited
// one of the same name.
const OptionSpec* OptionSet::find(std::string_view longName) const {
  for (const OptionSpec& option : options) {
    if (option.longName == longName) return &option;
  }
  return nullptr;
}

OptionSpec* OptionSet::find(std::string_view longName) {
  // Casting const away is sound here because this overload is called only on a set that is not
  // const.
  return const_cast<OptionSpec*>(std::as_const(*this).find(longName));
}

const OptionSpec* OptionSet::findShorthand(char shorthand) const {
  for (const OptionSpec& option : options) {
    // The size test keeps options without a shorthand from matching and guards the index.
    if (option.shorthand.size() == 1 && option.shorthand[0] == shorthand) return &option;
  }
  return nullptr;
}

OptionSpec* OptionSet::findShorthand(char shorthand) {
  return const_cast<OptionSpec*>(std::as_const(*this).findShorthand(shorthand));
}

}  // namespace mnem::cli
