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
// arguments; an empty input is an empty list.
inline std::vector<std::string_view> splitAtNul(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (std::size_t end = text.find('\0'); end != std::string_view::npos;
       end = text.find('\0', start)) {
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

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
