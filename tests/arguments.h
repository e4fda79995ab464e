// Command lines for the framework, built from strings in tests.
#pragma once

#include <string>
#include <vector>

namespace mnem::testing {

// The arguments of a command line as the program receives them: C strings,
// here those of `texts`, which must outlive the list.
inline std::vector<const char*> argumentsOf(const std::vector<std::string>& texts) {
  std::vector<const char*> arguments;
  arguments.reserve(texts.size());
  for (const std::string& text : texts) arguments.push_back(text.c_str());
  return arguments;
}

}  // namespace mnem::testing
