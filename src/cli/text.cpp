#include "cli/text.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace mnem::cli {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Puts the last kDigits hexadecimal digits of `value`.
template <int kDigits>
void appendHex(TextBuilder& out, char32_t value) {
  for (int shift = (kDigits - 1) * 4; shift >= 0; shift -= 4) {
    out.put(kHexDigits[(value >> shift) & 0xF]);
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

void appendUtf8(TextBuilder& out, char32_t c) {
  if (c < 0x80) {
    out.put(static_cast<char>(c));
  } else if (c < 0x800) {
    out.put(static_cast<char>(0xC0 | (c >> 6)));
    out.put(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.put(static_cast<char>(0xE0 | (c >> 12)));
    out.put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.put(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.put(static_cast<char>(0xF0 | (c >> 18)));
    out.put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.put(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Appends the escaped form of a code point that is not printable as is.
void appendEscape(TextBuilder& out, char32_t c) {
  static constexpr std::array<char, 7> kLetters = {'a', 'b', 't', 'n', 'v', 'f', 'r'};
  out.put('\\');
  if (c >= 0x07 && c <= 0x0D) {
    out.put(kLetters[c - 0x07]);
  } else if (c < 0x20 || c == 0x7F) {
    out.put('x');
    appendHex<2>(out, c);
  } else if (c < 0x10000) {
    out.put('u');
    appendHex<4>(out, c);
  } else {
    out.put('U');
    appendHex<8>(out, c);
  }
}

// Appends one code point as it stands between `quote` characters.
void appendQuotedCodePoint(TextBuilder& out, char32_t c, char quote) {
  if (c == static_cast<unsigned char>(quote) || c == '\\') {
    out.put('\\');
    out.put(static_cast<char>(c));
  } else if (isPrintable(c)) {
    appendUtf8(out, c);
  } else {
    appendEscape(out, c);
  }
}

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// One step of strict UTF-8 decoding: the code point at the start of `text`
// and its length, or kInvalid and length 1 when no valid sequence starts
// there (overlong forms, surrogates and values above U+10FFFF are invalid).
struct Decoded {
  static constexpr char32_t kInvalid = 0xFFFFFFFF;
  char32_t codePoint;
  std::size_t length;
};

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

// The bytes that stand for themselves between double quotes.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
  return plain;
}();

namespace {

// The lanes of the eight bytes of `word` that are not plain (see
// kPlainBytes), as the high bit of each such byte lane. The classic bit
// tricks mark a byte below 0x20, above 0x7E, or equal to the quote or the
// backslash; a borrow or carry only spreads from a marked lane to the lanes
// above it, so the lowest marked lane is exact.
std::uint64_t nonPlainLanes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  const auto zeroLanes = [](std::uint64_t w) { return (w - kOnes) & ~w; };
  const std::uint64_t below = (word - kOnes * 0x20) & ~word;
  const std::uint64_t above = (word + kOnes * (0x7F - 0x7E)) | word;
  const std::uint64_t quote = zeroLanes(word ^ (kOnes * '"'));
  const std::uint64_t backslash = zeroLanes(word ^ (kOnes * '\\'));
  return (below | above | quote | backslash) & kHighBits;
}

// The end of the run of plain bytes that starts at `at`. The bytes are
// tested eight at a time, then the tail one by one; the first byte is tested
// alone, so that a text of few plain bytes (CJK, say) pays little for the
// word tests. Measured at -O2 on the project's machine: quoting 1 MiB of
// path-like ASCII (a quote, a backslash and a tab every 36 bytes) takes
// 2.2 ms this way and 3.3 ms byte by byte; the default vault path, 150 ns
// and 204 ns.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
  if (at == text.size() || !kPlainBytes[static_cast<unsigned char>(text[at])]) return at;
  if constexpr (std::endian::native != std::endian::little) {
    while (at < text.size() && kPlainBytes[static_cast<unsigned char>(text[at])]) ++at;
    return at;
  }
  std::uint64_t word = 0;
  while (text.size() - at >= sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    // The first byte in memory is the lowest lane on a little-endian machine.
    if (const std::uint64_t lanes = nonPlainLanes(word)) {
      return at + static_cast<std::size_t>(std::countr_zero(lanes)) / 8;
    }
    at += sizeof word;
  }
  while (at < text.size() && kPlainBytes[static_cast<unsigned char>(text[at])]) ++at;
  return at;
}

}  // namespace

void TextBuilder::grow(std::size_t more) {
  const std::size_t used = size();
  const auto extent = static_cast<std::size_t>(end_ - out_.data());
  // Doubling keeps a long series of puts linear; room the string already
  // has costs no allocation. The first room, 512 bytes, holds a usage text or
  // an error report of the root whole: measured with callgrind, `mnem
  // --nosuch` runs 51,900 instructions instead of 53,600 when its report
  // grows from the string's own room by doubling.
  constexpr std::size_t kFirstRoom = 512;
  out_.resize(std::max({used + more, 2 * extent, out_.capacity(), kFirstRoom}));
  at_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void appendQuotedText(TextBuilder& out, std::string_view text) {
  out.reserve(text.size() + 2);  // the length when nothing needs escaping
  out.put('"');
  // Bytes that stand for themselves, printable UTF-8 sequences included,
  // are put in runs.
  std::size_t run = 0;
  std::size_t at = 0;
  while ((at = plainRunEnd(text, at)) < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const Decoded d = byte < 0x80 ? Decoded{byte, 1} : decodeUtf8(text.substr(at));
    const bool valid = d.codePoint != Decoded::kInvalid;
    if (!valid || byte < 0x80 || !isPrintable(d.codePoint)) {
      out.put(text.substr(run, at - run));
      if (!valid) {
        out.put("\\x");
        appendHex<2>(out, byte);
      } else if (byte == '"' || byte == '\\') {
        out.put('\\');
        out.put(static_cast<char>(byte));
      } else {
        appendEscape(out, d.codePoint);
      }
      run = at + d.length;
    }
    at += d.length;
  }
  out.put(text.substr(run));
  out.put('"');
}

void appendQuotedText(std::string& out, std::string_view text) {
  TextBuilder builder(out);
  appendQuotedText(builder, text);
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

std::string quoteChar(unsigned char byte) {
  std::string out;
  {
    TextBuilder builder(out);
    builder.put('\'');
    appendQuotedCodePoint(builder, byte, '\'');
    builder.put('\'');
  }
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
