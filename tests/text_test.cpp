#include "cli/text.h"

#include <gtest/gtest.h>

#include <string>

namespace mnem::cli {
namespace {

using std::string_literals::operator""s;

struct Case {
  std::string input;
  std::string expected;
};

TEST(QuoteText, Table) {
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\b)", R"("a\\b")"},
      {"/home/u/orvel/note/001/笔记001", R"("/home/u/orvel/note/001/笔记001")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\x01\x1b\x7f", R"("\x01\x1b\x7f")"},
      {"\0"s, R"("\x00")"},
      {"'", R"("'")"},
      // C1 controls, no-break space, soft hyphen, format characters, ideographic space.
      {"\u0085\u00a0\u00ad\u200b\u200e\u2028\u3000\ufeff",
       R"("\u0085\u00a0\u00ad\u200b\u200e\u2028\u3000\ufeff")"},
      // Unassigned and private-use code points.
      {"\u0378\ue000", R"("\u0378\ue000")"},
      // Printable characters above U+FFFF stay; others get the long escape.
      {"\U0001F600\U00020000", "\"\U0001F600\U00020000\""},
      {"\U000E0001\U0010FFFF", R"("\U000e0001\U0010ffff")"},
      {"é\u0301", "\"é\u0301\""},  // combining mark
      {"\ufffd", "\"\ufffd\""},    // the replacement character itself is printable
      // Bytes outside valid UTF-8: one escape each, then reading goes on.
      {"\xff", R"("\xff")"},
      {"a\x80z", R"("a\x80z")"},
      {"\xe7\xac", R"("\xe7\xac")"},  // truncated sequence
      {"\xe7\xac"
       "a",
       R"("\xe7\xaca")"},                             // truncated, then ASCII
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong slash
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},          // overlong, three bytes
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xf5\x80\x80\x80", R"("\xf5\x80\x80\x80")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoteText(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(QuoteText, LongInputIsEscapedWhole) {
  const std::string input = std::string(100000, 'a') + "\n" + std::string(100000, '\xff');
  std::string expected = "\"" + std::string(100000, 'a') + "\\n";
  for (int i = 0; i < 100000; ++i) expected += "\\xff";
  EXPECT_EQ(quoteText(input), expected + "\"");
}

TEST(QuoteChar, Table) {
  const Case cases[] = {
      {"a", "'a'"},
      {"'", R"('\'')"},
      {"\\", R"('\\')"},
      {"\"", R"('"')"},
      {" ", "' '"},
      {"\t", R"('\t')"},
      {"\n", R"('\n')"},
      {"\x01", R"('\x01')"},
      {"\x7f", R"('\x7f')"},
      {"\x80", R"('\u0080')"},
      {"\xa0", R"('\u00a0')"},
      {"\xad", R"('\u00ad')"},
      {"\xa1", "'¡'"},
      {"\xc3", "'Ã'"},
      {"\xff", "'ÿ'"},
      {"=", "'='"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoteChar(static_cast<unsigned char>(c.input[0])), c.expected) << c.expected;
  }
}

TEST(QuoteChar, EveryByteIsOneQuotedCharacter) {
  for (int b = 0; b < 256; ++b) {
    const std::string quoted = quoteChar(static_cast<unsigned char>(b));
    ASSERT_GE(quoted.size(), 3u);
    EXPECT_EQ(quoted.front(), '\'');
    EXPECT_EQ(quoted.back(), '\'');
    const bool printable = (b >= 0x20 && b <= 0x7e) || (b >= 0xa1 && b != 0xad);
    const bool escaped = quoted[1] == '\\';
    EXPECT_EQ(escaped, !printable || b == '\'' || b == '\\') << "byte " << b;
  }
}

TEST(TrimSpace, Table) {
  struct TrimCase {
    std::string input;
    std::string right;
    std::string both;
  };
  const TrimCase cases[] = {
      {"", "", ""},
      {"text", "text", "text"},
      {" \t\n\v\f\rtext \t\n\v\f\r", " \t\n\v\f\rtext", "text"},
      {"a\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000", "a", "a"},
      {"\u3000a b\u3000", "\u3000a b", "a b"},
      {"a\u200b", "a\u200b", "a\u200b"},  // zero-width space is no white space
      {"a\n\nb\n", "a\n\nb", "a\n\nb"},   // inner newlines stay
      {"a\xff ", "a\xff", "a\xff"},       // an invalid byte stops the trimming
      {"a \xa0", "a \xa0", "a \xa0"},     // a lone continuation byte is invalid
      {"\xe3\x80 ", "\xe3\x80", "\xe3\x80"},
      {"   ", "", ""},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(trimRightSpace(c.input), c.right) << c.input;
    EXPECT_EQ(trimSpace(c.input), c.both) << c.input;
  }
}

}  // namespace
}  // namespace mnem::cli
