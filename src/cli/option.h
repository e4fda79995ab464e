// Option records: the typed value, one option, and the set of options that a
// command parses with. Plain data; the parser and renderers are functions
// over them.
#pragma once

#include <forward_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error.h"

namespace mnem::cli {

// The words of a command line, as the process received them: C strings,
// viewed where they are and never copied. A command line of a hundred
// thousand words copied into views would take megabytes of fresh memory,
// and a page fault for every 4 KiB of it costs more than all the parsing.
using Arguments = std::span<const char* const>;

// The typed value of an option: a text or a boolean, either bound to a
// variable of the caller or held by the value itself.
class OptionValue {
 public:
  static OptionValue text(std::string* target) { return {target, nullptr}; }
  static OptionValue flag(bool* target) { return {nullptr, target}; }
  // A boolean kept inside the option itself.
  static OptionValue ownFlag() { return {nullptr, nullptr}; }

  [[nodiscard]] bool isText() const { return text_ != nullptr; }
  // The type name shown in option tables: "string" or "bool".
  [[nodiscard]] std::string_view kindName() const { return isText() ? "string" : "bool"; }
  // Converts `text` by the rules of the kind and stores it, or returns the
  // conversion error and leaves the value as it was.
  Status setFromText(std::string_view text);
  [[nodiscard]] std::string asText() const;
  // The boolean held; false for a text value.
  [[nodiscard]] bool boolValue() const { return !isText() && flagRef(); }
  // Stores a boolean; a text value stays as it is.
  void setBool(bool value) {
    if (!isText()) flagRef() = value;
  }

 private:
  OptionValue(std::string* text, bool* flag) : text_(text), flag_(flag) {}
  [[nodiscard]] bool& flagRef() const { return flag_ != nullptr ? *flag_ : ownFlag_; }

  std::string* text_;
  bool* flag_;
  mutable bool ownFlag_ = false;
};

// One option. Its names and usage text are declared once and viewed, never
// copied: they must outlive the option (string literals, as a rule).
struct OptionSpec {
  std::string_view longName{};
  std::string_view shorthand{};  // empty or exactly one byte
  std::string_view usageText{};
  OptionValue value;
  std::string defaultText{};  // the value as text when the option was registered
  // Assigned when the option is given without a value; empty: a value is required.
  std::string_view noValueDefault{};
  bool changed = false;
  bool hidden = false;
  bool setByFrontEnd = false;

  // Whether the option needs a value, given after "=", attached to its
  // shorthand, or as the next word.
  [[nodiscard]] bool takesValue() const { return noValueDefault.empty(); }
};

// The order of option lists: by long name, byte by byte.
inline bool longNameLess(const OptionSpec* a, const OptionSpec* b) {
  return a->longName < b->longName;
}

// The declaration of a text option, by named fields:
//   options.addText({.target = &dir, .longName = "dir", .usage = "the `folder` to use"});
// The usage text may name the value between back quotes ("string" otherwise).
struct TextOption {
  std::string* target = nullptr;  // receives the default at once, then each value given
  std::string_view longName{};
  std::string_view shorthand{};  // empty or one byte
  std::string_view usage{};
  std::string defaultText{};
};

// The declaration of a boolean option, given without a value meaning true.
struct BoolOption {
  bool* target = nullptr;  // null: the option holds its value itself
  std::string_view longName{};
  std::string_view shorthand{};  // empty or one byte
  std::string_view usage{};
  bool defaultValue = false;
};

// The options visible to one command, in registration order, and the
// positional arguments of its last parse. The set owns the options
// registered on it; `addShared` lists an option owned elsewhere (an
// inherited one) under the same record.
class OptionSet {
 public:
  OptionSet() = default;
  OptionSet(const OptionSet&) = delete;
  OptionSet& operator=(const OptionSet&) = delete;
  OptionSet(OptionSet&&) = default;
  OptionSet& operator=(OptionSet&&) = default;
  ~OptionSet() = default;

  OptionSpec& addText(TextOption declared);
  OptionSpec& addBool(BoolOption declared);
  // Lists an option owned elsewhere.
  void addShared(OptionSpec& option);

  [[nodiscard]] OptionSpec* find(std::string_view longName) const;
  // Whether this very record is listed.
  [[nodiscard]] bool lists(const OptionSpec& option) const;
  [[nodiscard]] OptionSpec* findShorthand(char shorthand) const;
  [[nodiscard]] std::span<OptionSpec* const> options() const { return options_; }
  [[nodiscard]] bool empty() const { return options_.empty(); }

  std::vector<const char*> positionals;
  bool terminated = false;  // whether the last parse ended at the terminator "--"

 private:
  OptionSpec& add(OptionSpec&& option);

  // A list keeps the records where they are, which `options_` and other
  // sets rely on, and costs one allocation per record.
  std::forward_list<OptionSpec> owned_;
  std::vector<OptionSpec*> options_;
};

}  // namespace mnem::cli
