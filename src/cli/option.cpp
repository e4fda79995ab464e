#include "cli/option.h"

#include <array>

#include "cli/text.h"

namespace mnem::cli {

Status parseBool(std::string_view text, bool& out) {
  static constexpr std::array<std::string_view, 6> kTrue = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalse = {"0",     "f",     "F",
                                                             "FALSE", "false", "False"};
  for (std::size_t i = 0; i < kTrue.size(); ++i) {
    if (text == kTrue[i] || text == kFalse[i]) {
      out = text == kTrue[i];
      return {};
    }
  }
  std::string message = "parseBool: parsing ";
  appendQuotedText(message, text);
  message += ": invalid syntax";
  return Error(std::move(message));
}

Status OptionValue::setFromText(std::string_view text) {
  if (isText()) {
    text_->assign(text);
    return {};
  }
  bool parsed = false;
  if (auto error = parseBool(text, parsed)) return error;
  flagRef() = parsed;
  return {};
}

std::string OptionValue::asText() const {
  if (isText()) return *text_;
  return flagRef() ? "true" : "false";
}

OptionSpec& OptionSet::addText(std::string* target, std::string_view longName,
                               std::string_view shorthand, std::string defaultValue,
                               std::string_view usage) {
  *target = defaultValue;
  return add(OptionValue::text(target), longName, shorthand, usage, std::move(defaultValue));
}

OptionSpec& OptionSet::addBool(bool* target, std::string_view longName, std::string_view shorthand,
                               bool defaultValue, std::string_view usage) {
  OptionSpec& option = add(target != nullptr ? OptionValue::flag(target) : OptionValue::ownFlag(),
                           longName, shorthand, usage, defaultValue ? "true" : "false");
  option.noValueDefault = "true";
  option.value.setBool(defaultValue);
  return option;
}

OptionSpec& OptionSet::add(OptionValue value, std::string_view longName, std::string_view shorthand,
                           std::string_view usage, std::string&& defaultText) {
  OptionSpec& added =
      owned_.emplace_front(value, longName, shorthand, usage, std::move(defaultText));
  addShared(added);
  return added;
}

void OptionSet::addShared(OptionSpec& option) {
  // Most commands have a handful of options: one allocation holds them.
  if (options_.empty()) options_.reserve(4);
  options_.push_back(&option);
}

OptionSpec* OptionSet::find(std::string_view longName) const {
  for (OptionSpec* option : options_) {
    if (option->longName == longName) return option;
  }
  return nullptr;
}

bool OptionSet::lists(const OptionSpec& option) const {
  for (const OptionSpec* listed : options_) {
    if (listed == &option) return true;
  }
  return false;
}

OptionSpec* OptionSet::findShorthand(char shorthand) const {
  for (OptionSpec* option : options_) {
    if (option->shorthand.size() == 1 && option->shorthand[0] == shorthand) return option;
  }
  return nullptr;
}

}  // namespace mnem::cli
