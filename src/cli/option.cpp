#include "cli/option.h"

#include <array>
#include <utility>

#include "cli/text.h"

namespace mnem::cli {
namespace {

// Parses the boolean texts of the command line: 1, t, T, TRUE, true, True
// and their false counterparts; anything else is a conversion error.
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

}  // namespace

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

OptionSpec& OptionSet::addText(TextOption declared) {
  *declared.target = declared.defaultText;
  return add({.longName = declared.longName,
              .shorthand = declared.shorthand,
              .usageText = declared.usage,
              .value = OptionValue::text(declared.target),
              .defaultText = std::move(declared.defaultText)});
}

OptionSpec& OptionSet::addBool(BoolOption declared) {
  OptionSpec& option = add({.longName = declared.longName,
                            .shorthand = declared.shorthand,
                            .usageText = declared.usage,
                            .value = declared.target != nullptr ? OptionValue::flag(declared.target)
                                                                : OptionValue::ownFlag(),
                            .defaultText = declared.defaultValue ? "true" : "false",
                            .noValueDefault = "true"});
  option.value.setBool(declared.defaultValue);
  return option;
}

OptionSpec& OptionSet::add(OptionSpec&& option) {
  OptionSpec& added = owned_.emplace_front(std::move(option));
  addShared(added);
  return added;
}

void OptionSet::addShared(OptionSpec& option) {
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
