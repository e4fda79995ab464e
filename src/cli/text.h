// Byte-string helpers shared by the renderers and the messages: the quoted
// display forms and Unicode white-space trimming. Every input is an arbitrary
// byte string; bytes that are not valid UTF-8 are handled, never rejected.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mnem::cli {

// Appends to a string through a cursor, so that a text is built in place
// from many small pieces and can be cut back (`keepSince`). While a builder
// lives, its string holds unwritten room at the end and must not be touched;
// the builder's end cuts it to what was put.
class TextBuilder {
 public:
  // Continues `out` after its last byte.
  explicit TextBuilder(std::string& out) : out_(out), at_(out.data() + out.size()), end_(at_) {}
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;
  TextBuilder(TextBuilder&&) = delete;
  TextBuilder& operator=(TextBuilder&&) = delete;
  ~TextBuilder() { out_.resize(size()); }

  // Makes room for `more` bytes at once, so that the puts that follow do not
  // allocate piece by piece.
  void reserve(std::size_t more) {
    if (static_cast<std::size_t>(end_ - at_) < more) grow(more);
  }
  void put(std::string_view bytes) {
    if (bytes.empty()) return;  // an empty view may have no data to copy from
    reserve(bytes.size());
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void put(char byte) {
    reserve(1);
    *at_++ = byte;
  }
  void fill(std::size_t count, char byte) {
    reserve(count);
    std::memset(at_, byte, count);
    at_ += count;
  }
  // The bytes of the string from position `from` to the last byte put.
  [[nodiscard]] std::string_view since(std::size_t from) const {
    return {out_.data() + from, size() - from};
  }
  // Keeps, of the bytes from position `from` on, only `part`: a view into
  // them, such as `since(from)` trimmed.
  void keepSince(std::size_t from, std::string_view part) {
    char* const start = out_.data() + from;
    if (part.data() != start) std::memmove(start, part.data(), part.size());
    at_ = start + part.size();
  }
  // The length of the string so far, the bytes put included.
  [[nodiscard]] std::size_t size() const { return static_cast<std::size_t>(at_ - out_.data()); }

 private:
  void grow(std::size_t more);

  std::string& out_;
  char* at_;
  char* end_;
};

// The pieces one after another.
std::string concat(std::initializer_list<std::string_view> pieces);

// The double-quoted form of `text`: printable characters stay, quotes and
// backslashes are escaped, everything else becomes \a..\v, \xHH, \uHHHH or
// \UHHHHHHHH; each byte outside a valid UTF-8 sequence becomes \xHH.
std::string quoteText(std::string_view text);
void appendQuotedText(std::string& out, std::string_view text);
void appendQuotedText(TextBuilder& out, std::string_view text);

// The single-quoted form of one byte, read as the code point of its value.
std::string quoteChar(unsigned char byte);

// `text` without the Unicode white space at its end (or at both ends). A byte
// outside a valid UTF-8 sequence is not white space and stops the trimming.
std::string_view trimRightSpace(std::string_view text);
std::string_view trimSpace(std::string_view text);

}  // namespace mnem::cli
