// Helpers shared by the fuzz targets: cutting an input into arguments and
// failing loudly when a property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace mnem::fuzz {

// The input as text.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The pieces of `text` between NUL bytes, as a process receives its
// arguments: C strings in a copy of the text. An empty text is an empty list.
class CommandLine {
 public:
  explicit CommandLine(std::string_view text) : text_(text) {
    if (text_.empty()) return;
    args_.push_back(text_.c_str());
    for (std::size_t at = 0; at < text_.size(); ++at) {
      if (text_[at] == '\0') args_.push_back(text_.c_str() + at + 1);
    }
  }
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  [[nodiscard]] const std::vector<const char*>& args() const { return args_; }

 private:
  std::string text_;
  std::vector<const char*> args_;
};

// Prints the broken property with the texts involved and aborts, so that
// libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* property, std::string_view got = {},
                              std::string_view want = {}) {
  std::fprintf(stderr, "property failed: %s\n", property);
  if (!got.empty() || !want.empty()) {
    std::fprintf(stderr, "got  (%zu bytes): %.*s\nwant (%zu bytes): %.*s\n", got.size(),
                 static_cast<int>(got.size() > 2000 ? 2000 : got.size()), got.data(), want.size(),
                 static_cast<int>(want.size() > 2000 ? 2000 : want.size()), want.data());
  }
  std::abort();
}

inline void check(bool holds, const char* property) {
  if (!holds) fail(property);
}

inline void checkEqual(std::string_view got, std::string_view want, const char* property) {
  if (got != want) fail(property, got, want);
}

}  // namespace mnem::fuzz
