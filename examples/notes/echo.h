// What the example's actions write: they keep no notes, and only show what
// they received, one line `name=value` for each option they see and one
// line `arg=WORD` for each positional word.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/output.h"

namespace notes {

namespace cli = mnem::cli;

inline std::string shown(bool value) {
  return value ? "true" : "false";
}
inline std::string shown(long long value) {
  return std::to_string(value);
}
inline std::string shown(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text += ',';
    text += value;
  }
  return text;
}

// The options in the order the command's help lists them: its own by long
// name, then the inherited ones by long name.
inline cli::Status echo(cli::Io& io, cli::Arguments words,
                        std::initializer_list<std::pair<std::string_view, std::string>> options) {
  std::string text;
  for (const auto& [name, value] : options) {
    text += name;
    text += '=';
    text += value;
    text += '\n';
  }
  for (const char* word : words) {
    text += "arg=";
    text += word;
    text += '\n';
  }
  return io.out.write(text);
}

}  // namespace notes
