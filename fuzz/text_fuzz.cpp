// quoteText, quoteChar and the white-space trimming over arbitrary bytes.
// A quoted text is checked by reading it back with a small unquoter of its
// own: it must be valid UTF-8 between its quotes, hold no raw control
// character, give back the input exactly, and use the one form each
// character has (printable characters as they are, everything else escaped).
#include <unicode/uchar.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/text.h"
#include "fuzz_input.h"

namespace mnem::fuzz {
namespace {

// A decoded character and the bytes it took. A NUL byte decodes to {0, 1} and a failure to {0, 0},
// so callers must test the length, not the code.
struct Char {
  char32_t code;
  std::size_t length;  // 0 when no valid UTF-8 sequence starts here
};

// Strict UTF-8, written apart from the program's decoder.
Char decode(std::string_view s) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
  // pass the ASCII test below.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return {0, 0};
  if (b(0) < 0x80) return {b(0), 1};
  std::size_t n = 0;
  // The smallest code point that needs n bytes. The final test uses it to refuse overlong forms:
  // C0 80 yields 0, which is below 0x80.
  char32_t lowest = 0;
  if ((b(0) & 0xE0) == 0xC0) {
    n = 2, lowest = 0x80;
  } else if ((b(0) & 0xF0) == 0xE0) {
    n = 3, lowest = 0x800;
  } else if ((b(0) & 0xF8) == 0xF0) {
    n = 4, lowest = 0x10000;
  } else {
    return {0, 0};
  }
  // A sequence cut off by the end of the text is invalid, and this test keeps the loop below from
  // reading past the end.
  if (s.size() < n) return {0, 0};
  // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
  // 0x07 for four. E3 80 80 starts with 3 and ends as 0x3000.
  char32_t c = b(0) & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b(i) & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return {0, 0};
  return {c, n};
}

// Writes the shortest UTF-8 form, so 0xE9 becomes C3 A9. The range is not checked here; unquote
// makes sure it has a scalar value before calling.
std::string encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool printable(char32_t c) {
  // ASCII space is in the separator category, which the list below leaves out. Other spaces, such
  // as U+00A0, therefore count as not printable and must be escaped.
  if (c == ' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

// The Unicode White_Space set, as listed for the trimming.
bool whiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Too few digits are not noticed, and an empty text gives 0, so callers also compare the length of
// the body. Eight digits exactly fill the 32 bits.
std::optional<char32_t> hex(std::string_view digits) {
  char32_t value = 0;
  for (char d : digits) {
    value <<= 4;
    if (d >= '0' && d <= '9') {
      value |= static_cast<char32_t>(d - '0');
    } else if (d >= 'a' && d <= 'f') {
      value |= static_cast<char32_t>(d - 'a' + 10);
    } else {
      return std::nullopt;  // only lowercase digits are written
    }
  }
  return value;
}

// Reads back the body of a text quoted with `quote`, checking that every
// character has its one form. `original` is what the quoting was given.
std::string unquote(std::string_view quoted, char quote, std::string_view original) {
  // The minimum of two keeps a lone quote from counting as both the opening and the closing one.
  check(quoted.size() >= 2 && quoted.front() == quote && quoted.back() == quote,
        "starts and ends with the quote");
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  // The size of out doubles as the position in original that the next character must come from.
  // The callers compare the whole text after the return.
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    const Char c = decode(body.substr(at));
    check(c.length > 0, "the quoted text is valid UTF-8");
    check(c.code >= 0x20 && c.code != 0x7F && !(c.code >= 0x80 && c.code < 0xA0),
          "no raw control character");
    // An escaped quote is consumed together with its backslash further down, so a quote met here
    // has none.
    if (c.code == static_cast<unsigned char>(quote)) fail("no bare quote inside");
    if (c.code != '\\') {
      check(printable(c.code), "only printable characters stand as they are");
      // This catches a bad byte replaced by a raw U+FFFD: that character is printable and three
      // bytes long, while decoding the input there gives length 0.
      check(decode(original.substr(out.size())).length == c.length,
            "a character kept as it is was a character of the input");
      out += body.substr(at, c.length);
      at += c.length;
      continue;
    }
    check(at + 1 < body.size(), "no lone backslash at the end");
    const char kind = body[at + 1];
    // The letters stand in the order of their codes, 0x07 to 0x0D, so the index gives the byte: n
    // is at 3, and 0x07 + 3 is 0x0A.
    static constexpr std::string_view kLetters = "abtnvfr";
    if (kind == '\\' || kind == quote) {
      out += kind;
      at += 2;
    } else if (const std::size_t letter = kLetters.find(kind); letter != std::string_view::npos) {
      out += static_cast<char>(0x07 + letter);
      at += 2;
    } else if (kind == 'x') {
      const auto value = hex(body.substr(at + 2, 2));
      check(value.has_value() && at + 4 <= body.size(), "\\x and two hex digits");
      if (*value >= 0x80) {
        check(decode(original.substr(out.size())).length == 0,
              "\\x of a byte >= 0x80 only for a byte outside valid UTF-8");
      } else {
        // A newline written as \x0a is refused here, because \n is its one form.
        check((*value < 0x20 || *value == 0x7F) && !(*value >= 0x07 && *value <= 0x0D),
              "\\x of an ASCII byte only for controls without a letter");
      }
      out += static_cast<char>(*value);
      at += 4;
    } else if (kind == 'u' || kind == 'U') {
      const std::size_t digits = kind == 'u' ? 4 : 8;
      const auto value = hex(body.substr(at + 2, digits));
      check(value.has_value() && at + 2 + digits <= body.size(), "\\u or \\U and hex digits");
      check(kind == 'u' ? (*value >= 0x80 && *value < 0x10000) : (*value >= 0x10000),
            "\\u below U+10000, \\U from it");
      check(*value <= 0x10FFFF && !(*value >= 0xD800 && *value < 0xE000), "a scalar value");
      check(!printable(*value), "only characters that are not printable are escaped");
      const std::string encoded = encode(*value);
      check(original.substr(out.size()).starts_with(encoded), "escaped as the input had it");
      out += encoded;
      at += 2 + digits;
    } else {
      // An escaped quote of the other kind also ends here, such as \' in a text quoted with ".
      fail("an escape this quoting does not write", body.substr(at, 2));
    }
  }
  return out;
}

// Checks that `trimmed` is `text` less white space at the end (and at the
// start when `both`), and that none is left there.
void checkTrim(std::string_view text, std::string_view trimmed, bool both) {
  // The start offset below is computed from the data pointer, so even an empty result must point
  // into the text or just past its end.
  check(
      trimmed.data() >= text.data() && trimmed.data() + trimmed.size() <= text.data() + text.size(),
      "the trimmed text is a part of the text");
  const std::size_t front = static_cast<std::size_t>(trimmed.data() - text.data());
  check(both || front == 0, "right trimming keeps the start");
  // Decoding sees just the removed bytes, so a cut through the middle of a character shows up as
  // an invalid sequence.
  for (std::size_t at = 0; at < front;) {
    const Char c = decode(text.substr(at, front - at));
    check(c.length > 0 && whiteSpace(c.code), "only white space is removed at the start");
    at += c.length;
  }
  // For "a" followed by E3 80 80, trimmed to one byte, this decodes U+3000 at offset 1 and stops
  // at 4.
  for (std::size_t at = front + trimmed.size(); at < text.size();) {
    const Char c = decode(text.substr(at));
    check(c.length > 0 && whiteSpace(c.code), "only white space is removed at the end");
    at += c.length;
  }
  // A white-space character begins with a lead byte, so a text that ends
  // (or starts) with the bytes of one ends (or starts) with that character.
  static const std::array<std::string, 25> kSpaces = [] {
    // The array size must equal the number of characters whiteSpace accepts, and the scan must
    // reach 0x3000, the highest of them. The list is built once, on the first call.
    std::array<std::string, 25> all;
    std::size_t n = 0;
    for (char32_t c = 0; c <= 0x3000; ++c) {
      if (whiteSpace(c)) all[n++] = encode(c);
    }
    return all;
  }();
  for (const std::string& space : kSpaces) {
    check(!trimmed.ends_with(space), "no white space is left at the end");
    check(!both || !trimmed.starts_with(space), "no white space is left at the start");
  }
}

// The byte is taken as a code point, not as raw UTF-8: 0xE9 must read back as C3 A9, which is why
// the encoded character serves as the original.
void checkQuoteChar(unsigned char byte) {
  const std::string quoted = cli::quoteChar(byte);
  const std::string character = encode(byte);
  checkEqual(unquote(quoted, '\'', character), character, "quoteChar reads back to the byte");
}

}  // namespace
}  // namespace mnem::fuzz

// libFuzzer calls this once at startup, so quoteChar is checked for all 256 bytes whatever inputs
// follow.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
  for (int byte = 0; byte < 256; ++byte)
    mnem::fuzz::checkQuoteChar(static_cast<unsigned char>(byte));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mnem;
  using namespace mnem::fuzz;
  // A view, not a copy: checkTrim compares pointers, so the trimmed results must refer to this
  // same buffer.
  const std::string_view text = asText(data, size);

  const std::string quoted = cli::quoteText(text);
  checkEqual(unquote(quoted, '"', text), text, "quoteText reads back to the input");
  // Starting with a character shows that appending keeps what the string already held.
  std::string appended = "x";
  cli::appendQuotedText(appended, text);
  checkEqual(appended, "x" + quoted, "appendQuotedText appends the quoted form");
  // An empty input has no first byte to read.
  if (size > 0) checkQuoteChar(data[0]);

  const std::string_view right = cli::trimRightSpace(text);
  checkTrim(text, right, false);
  check(cli::trimRightSpace(right) == right, "right trimming is idempotent");
  const std::string_view both = cli::trimSpace(text);
  checkTrim(text, both, true);
  check(cli::trimSpace(both) == both, "trimming is idempotent");
  // For two spaces, "a" and two spaces, right keeps the leading spaces and both is "a", a suffix
  // of it. An empty result passes too.
  check(right.ends_with(both), "trimming both ends only adds the start");
  return 0;
}
