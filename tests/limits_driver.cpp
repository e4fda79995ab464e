// Runs one large command line in process, with the streams in memory, and
// checks the answer byte for byte: `mnem_limits_driver SHAPE N` builds the
// command line SHAPE at size N (bytes of one argument, or a count of
// arguments) and exits 0 when the answer is exact, 2 when it is not. The
// limits test runs it natively for the answers and under an instruction
// counter at N and 2N for the growth of the work.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "root_run.h"
#include "root_texts.h"

namespace mnem::testing {
namespace {

const std::string& kHelp = kRootHelp;
const std::string& kDefault = kDefaultSummary;
const std::string& kNoFile = kNoFileSummary;

// The expected standard error of a rejected command line: the message and the root's usage, in
// which the default of the vault is filled in. Only a shape that sets MNEM_VAULT needs to pass the
// second argument.
std::string report(const std::string& message, const std::string& vault = kVaultDefault) {
  return errorReport(message, withDefaults(kRootUsage, vault));
}

// The full size is reserved first, so building megabytes of text does not reallocate on the way.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string text;
  text.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) text += piece;
  return text;
}

struct Shape {
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  Outcome want;
};

using Builder = std::function<Shape(std::size_t n)>;

// The map is built on the first call and the same one is returned after that. `main` relies on
// this when it compares iterators taken from separate calls. A builder makes its texts only when
// it is called with a size.
const std::map<std::string, Builder>& shapes() {
  static const std::map<std::string, Builder> all = {
      {"long-name",
       [](std::size_t n) {
         const std::string name(n, 'a');
         return Shape{{}, {"--" + name}, {1, "", report("unknown flag: --" + name), ""}};
       }},
      {"bad-syntax",
       [](std::size_t n) {
         const std::string arg = "---" + std::string(n, 'a');
         return Shape{{}, {arg}, {1, "", report("bad flag syntax: " + arg), ""}};
       }},
      {"shorthands",
       [](std::size_t n) {
         // Each `h` is accepted before `x` fails, and the message quotes only what is left, `-x`,
         // so the answer does not grow with n.
         return Shape{{},
                      {"-" + std::string(n, 'h') + "x"},
                      {1, "", report("unknown shorthand flag: 'x' in -x"), ""}};
       }},
      {"shorthand-bytes",
       [](std::size_t n) {
         // The single byte 0xE7 is named in the message as the character with that number, 'ç',
         // while the rest of the argument is repeated byte for byte.
         const std::string rest(n, '\xe7');
         return Shape{
             {}, {"-" + rest}, {1, "", report("unknown shorthand flag: 'ç' in -" + rest), ""}};
       }},
      {"bool-value",
       [](std::size_t n) {
         // Each byte 0xFF is printed as the four characters `\xff`, and the value is quoted twice,
         // so the message grows by eight bytes for each byte of input.
         const std::string quoted = "\"" + repeat("\\xff", n) + "\"";
         return Shape{
             {},
             {"--help=" + std::string(n, '\xff')},
             {1, "",
              report("invalid argument " + quoted +
                     " for \"-h, --help\" flag: parseBool: parsing " + quoted + ": invalid syntax"),
              ""}};
       }},
      {"text-value",
       [](std::size_t n) {
         return Shape{
             {}, {"--vault", std::string(n, 'v'), std::string(n, 'w')}, {0, kHelp, "", ""}};
       }},
      {"quoted-default",
       [](std::size_t n) {
         // The piece is four bytes, a tab and the three of U+3000, hence n / 4; n = 10 gives a
         // value of 8 bytes. Escaped, each piece takes eight characters.
         return Shape{
             {{"MNEM_VAULT", repeat("\t\xe3\x80\x80", n / 4)}},
             {"--x"},
             {1, "", report("unknown flag: --x", "\"" + repeat("\\t\\u3000", n / 4) + "\""), ""}};
       }},
      {"many-words",
       [](std::size_t n) {
         std::vector<std::string> args;
         for (std::size_t i = 0; i < n; ++i)
           args.push_back(i % 3 == 0 ? "--vault=v" : i % 3 == 1 ? "-h" : "w");
         return Shape{{}, args, {0, kHelp, "", ""}};
       }},
      {"many-typed-words",
       [](std::size_t n) {
         // The last, empty argument is the word to complete, so the list in the error message
         // stops at `--nope`. The status is 0 although the words failed to parse.
         std::vector<std::string> args = {"__complete"};
         for (std::size_t i = 0; i < n; ++i) args.push_back("x");
         args.push_back("--nope");
         args.push_back("");
         const std::string line = "[Debug] [Error] Error while parsing flags from args [" +
                                  repeat("x ", n) + "--nope]: unknown flag: --nope\n";
         return Shape{{}, args, {0, ":0\n", line + kDefault, ""}};
       }},
      {"partial-word",
       [](std::size_t n) {
         // Expects no candidates, which needs n of at least 2, because `--v` is also the start of
         // `--vault`.
         return Shape{{}, {"__complete", "--" + std::string(n, 'v')}, {0, ":4\n", kNoFile, ""}};
       }},
  };
  return all;
}

}  // namespace
}  // namespace mnem::testing

int main(int argc, char** argv) {
  using namespace mnem::testing;
  const auto found = argc == 3 ? shapes().find(argv[1]) : shapes().end();
  if (found == shapes().end()) {
    std::fprintf(stderr, "usage: %s SHAPE N, SHAPE one of:", argv[0]);
    for (const auto& [name, build] : shapes()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    // A wrong call gets a status of its own, apart from the 2 of a wrong answer.
    return 64;
  }
  Shape shape = found->second(std::strtoull(argv[2], nullptr, 10));
  // `emplace` leaves an entry that is already there, so a shape could set a HOME of its own.
  shape.env.emplace("HOME", "/home/u");
  RootRun run(shape.env);
  const Outcome got = run.run(shape.args);
  if (got.status == shape.want.status && got.out == shape.want.out && got.err == shape.want.err) {
    return 0;
  }
  // The texts can be megabytes long, so only their sizes and the first 300 bytes are printed.
  std::fprintf(stderr,
               "%s: status %d (want %d), out %zu bytes (want %zu), err %zu bytes (want %zu)\n",
               argv[1], got.status, shape.want.status, got.out.size(), shape.want.out.size(),
               got.err.size(), shape.want.err.size());
  std::fprintf(stderr, "err begins: %.300s\nwant begins: %.300s\n", got.err.c_str(),
               shape.want.err.c_str());
  return 2;
}
