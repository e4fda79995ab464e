// Byte-string helpers shared by the renderers and the messages: the quoted
// display forms and Unicode white-space trimming. Every input is an arbitrary
// byte string; bytes that are not valid UTF-8 are handled, never rejected.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mnem::cli {

// One step of strict UTF-8 decoding: the code point at the start of `text`
// and its length in bytes, or kInvalid and length 1 when no valid sequence
// starts there (overlong forms, surrogates and values above U+10FFFF are
// invalid). `text` is not empty.
struct Decoded {
  static constexpr char32_t kInvalid = 0xFFFFFFFF;
  char32_t codePoint;
  std::size_t length;
};
Decoded decodeUtf8(std::string_view text);

// The pieces one after another.
std::string concat(std::initializer_list<std::string_view> pieces);

// The double-quoted form of `text`: printable characters stay, quotes and
// backslashes are escaped, everything else becomes \a..\v, \xHH, \uHHHH or
// \UHHHHHHHH; each byte outside a valid UTF-8 sequence becomes \xHH.
std::string quoteText(std::string_view text);
void appendQuotedText(std::string& out, std::string_view text);

// `text` as one line of visible characters, for a trace line: each byte of
// a control character (C0, DEL, C1), of a character that reorders or breaks
// lines (bidirectional formatting, line and paragraph separators) and each
// byte outside a valid UTF-8 sequence becomes \xHH, and a backslash \\;
// everything else stays as it is.
std::string visibleLine(std::string_view text);

// The single-quoted form of one byte, read as the code point of its value.
std::string quoteChar(unsigned char byte);

// `text` without the Unicode white space at its end (or at both ends). A byte
// outside a valid UTF-8 sequence is not white space and stops the trimming.
std::string_view trimRightSpace(std::string_view text);
std::string_view trimSpace(std::string_view text);

}  // namespace mnem::cli
