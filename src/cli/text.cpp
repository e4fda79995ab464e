#include "cli/text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace mnem::cli {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Puts the last kDigits hexadecimal digits of `value`.
template <int kDigits>
void appendHex(std::string& out, char32_t value) {
  for (int shift = (kDigits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

bool isPrintable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c < 0x7F;
  constexpr uint32_t kPrintable =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kPrintable) != 0;
}

bool isSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  // White space is found among separators and controls only.
  constexpr uint32_t kMaybeSpace = U_GC_Z_MASK | U_GC_CC_MASK;
  const auto u = static_cast<UChar32>(c);
  return (U_GET_GC_MASK(u) & kMaybeSpace) != 0 && u_isUWhiteSpace(u) != 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends the escaped form of a code point that is not printable as is.
void appendEscape(std::string& out, char32_t c) {
  static constexpr std::array<char, 7> kLetters = {'a', 'b', 't', 'n', 'v', 'f', 'r'};
  out.push_back('\\');
  if (c >= 0x07 && c <= 0x0D) {
    out.push_back(kLetters[c - 0x07]);
  } else if (c < 0x20 || c == 0x7F) {
    out.push_back('x');
    appendHex<2>(out, c);
  } else if (c < 0x10000) {
    out.push_back('u');
    appendHex<4>(out, c);
  } else {
    out.push_back('U');
    appendHex<8>(out, c);
  }
}

// Appends one code point as it stands between `quote` characters.
void appendQuotedCodePoint(std::string& out, char32_t c, char quote) {
  if (c == static_cast<unsigned char>(quote) || c == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if (isPrintable(c)) {
    appendUtf8(out, c);
  } else {
    appendEscape(out, c);
  }
}

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Characters that are not controls but change how a line is shown: they
// reorder the text around them, or break the line.
bool reordersOrBreaksLines(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The Unicode white space at the start of `text`, in bytes.
std::size_t leadingSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // An ASCII byte is a sequence of its own, which needs no decoding.
    if (const auto first = static_cast<unsigned char>(text[at]); first < 0x80) {
      if (!isSpace(first)) break;
      ++at;
      continue;
    }
    const Decoded d = decodeUtf8(text.substr(at));
    if (d.codePoint == Decoded::kInvalid || !isSpace(d.codePoint)) break;
    at += d.length;
  }
  return at;
}

}  // namespace

Decoded decodeUtf8(std::string_view text) {
  constexpr Decoded kBad{Decoded::kInvalid, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    return kBad;
  }
  if (text.size() < length) return kBad;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(byte(i))) return kBad;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kBad;
  return {c, length};
}

// The bytes that stand for themselves between double quotes.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

void appendQuotedText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);  // the length when nothing needs escaping
  out += '"';
  // Bytes that stand for themselves, printable UTF-8 sequences included,
  // are appended in runs.
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (kPlainBytes[byte]) {
      ++at;
      continue;
    }
    const Decoded d = byte < 0x80 ? Decoded{byte, 1} : decodeUtf8(text.substr(at));
    const bool valid = d.codePoint != Decoded::kInvalid;
    if (!valid || byte < 0x80 || !isPrintable(d.codePoint)) {
      out += text.substr(run, at - run);
      if (!valid) {
        out += "\\x";
        appendHex<2>(out, byte);
      } else if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
      } else {
        appendEscape(out, d.codePoint);
      }
      run = at + d.length;
    }
    at += d.length;
  }
  out += text.substr(run);
  out += '"';
}

std::string concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text(size, '\0');
  char* at = text.data();
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;  // an empty view may have no data to copy from
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  return text;
}

std::string quoteText(std::string_view text) {
  std::string out;
  appendQuotedText(out, text);
  return out;
}

std::string visibleLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const Decoded d = byte < 0x80 ? Decoded{byte, 1} : decodeUtf8(text.substr(at));
    const char32_t c = d.codePoint;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == Decoded::kInvalid || c < 0x20 || (c >= 0x7F && c < 0xA0) ||
               reordersOrBreaksLines(c)) {
      for (const char escaped : text.substr(at, d.length)) {
        out += "\\x";
        appendHex<2>(out, static_cast<unsigned char>(escaped));
      }
    } else {
      out += text.substr(at, d.length);
    }
    at += d.length;
  }
  return out;
}

std::string quoteChar(unsigned char byte) {
  std::string out = "'";
  appendQuotedCodePoint(out, byte, '\'');
  out += '\'';
  return out;
}

std::string_view trimRightSpace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // An ASCII byte is a sequence of its own, which needs no decoding.
    if (const auto last = static_cast<unsigned char>(text[end - 1]); last < 0x80) {
      if (!isSpace(last)) break;
      --end;
      continue;
    }
    // Find where the last sequence would start and check that it decodes to
    // exactly the bytes up to `end`; anything else is an invalid byte.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 &&
           isContinuation(static_cast<unsigned char>(text[start]))) {
      --start;
    }
    const Decoded d = decodeUtf8(text.substr(start, end - start));
    if (d.codePoint == Decoded::kInvalid || start + d.length != end || !isSpace(d.codePoint)) {
      break;
    }
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trimSpace(std::string_view text) {
  return trimRightSpace(text.substr(leadingSpace(text)));
}

}  // namespace mnem::cli
