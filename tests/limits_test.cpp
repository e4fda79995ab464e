// The largest command lines: the longest argument list the kernel passes to
// the program, single arguments of several megabytes run in process, and the
// growth of the work with the size of the input, counted in instructions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "root_texts.h"

namespace mnem {
namespace {

using testing::Finished;
using testing::Launch;

const std::vector<std::string> kHome = {"HOME=/home/u"};
const std::string& kHelp = testing::kRootHelp;

// The kernel's cap on one argument, its terminating NUL included.
constexpr std::size_t kArgumentCap = 128 * 1024;

std::string report(const std::string& message) {
  return testing::errorReport(message);
}

Finished run(const std::vector<std::string>& args) {
  return testing::launch(MNEM_BINARY, {.args = args, .env = kHome});
}

bool accepted(const std::vector<std::string>& args) {
  const Finished f = run(args);
  EXPECT_TRUE(f.execError == 0 || f.execError == E2BIG) << f.execError;
  return f.execError == 0;
}

// The largest n in [low, high) for which `fits(n)` holds, given that it
// holds for low and not for high, and that it holds for every smaller n.
std::size_t largest(std::size_t low, std::size_t high,
                    const std::function<bool(std::size_t)>& fits) {
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

TEST(ArgumentList, SingleArgumentAtTheKernelCap) {
  const std::string name(kArgumentCap - 1 - 2, 'n');
  EXPECT_FALSE(accepted({"--" + name + "n"}));  // one byte over the cap
  const Finished f = run({"--" + name});
  ASSERT_EQ(f.execError, 0);
  EXPECT_EQ(f.err, report("unknown flag: --" + name));
  EXPECT_EQ(f.exitStatus, 1);
}

// A wrapper such as valgrind runs the program with a command line of its
// own, so the most the kernel accepts is then the wrapper's business.
bool underWrapper() {
  return std::getenv("MNEM_TEST_WRAPPER") != nullptr;
}

TEST(ArgumentList, MostArgumentsTheKernelAccepts) {
  if (underWrapper()) GTEST_SKIP() << "the limits are the wrapper's";
  const auto words = [](std::size_t n) { return std::vector<std::string>(n, "-h"); };
  std::size_t high = 1024;
  while (accepted(words(high))) high *= 2;
  const std::size_t most =
      largest(high / 2, high, [&](std::size_t n) { return accepted(words(n)); });
  std::cout << "most arguments accepted: " << most << "\n";
  ::testing::Test::RecordProperty("most_arguments", static_cast<int>(most));

  std::vector<std::string> args = words(most);
  Finished f = run(args);
  EXPECT_EQ(f.out, kHelp);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.exitStatus, 0);

  args.back() = "-x";  // the same size, and the last one fails
  f = run(args);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, report("unknown shorthand flag: 'x' in -x"));
  EXPECT_EQ(f.exitStatus, 1);
}

TEST(ArgumentList, MostBytesTheKernelAccepts) {
  if (underWrapper()) GTEST_SKIP() << "the limits are the wrapper's";
  // As many arguments at the cap as fit, then the longest last one.
  const std::string full = "--vault=" + std::string(kArgumentCap - 1 - 8, 'v');
  std::size_t count = 0;
  while (accepted(std::vector<std::string>(count + 1, full))) ++count;
  std::vector<std::string> args(count, full);
  const std::size_t last = largest(2, kArgumentCap - 1, [&](std::size_t size) {
    args.push_back("--" + std::string(size - 2, 'n'));
    const bool fits = accepted(args);
    args.pop_back();
    return fits;
  });
  std::size_t bytes = last + 1;
  for (const std::string& arg : args) bytes += arg.size() + 1;
  std::cout << "most argument bytes accepted: " << bytes << " in " << count + 1 << " arguments\n";
  ::testing::Test::RecordProperty("most_argument_bytes", static_cast<int>(bytes));

  const std::string name(last - 2, 'n');
  args.push_back("--" + name);
  const Finished f = run(args);
  ASSERT_EQ(f.execError, 0);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, report("unknown flag: --" + name));
  EXPECT_EQ(f.exitStatus, 1);
  args.back() += "n";
  EXPECT_FALSE(accepted(args));
}

const char* const kShapes[] = {
    "long-name",  "bad-syntax",     "shorthands", "shorthand-bytes",  "bool-value",
    "text-value", "quoted-default", "many-words", "many-typed-words", "partial-word"};

bool countsArguments(const std::string& shape) {
  return shape.starts_with("many-");
}

Finished drive(const std::string& shape, std::size_t n, std::vector<std::string> prefix = {},
               std::vector<std::string> env = {}) {
  prefix.insert(prefix.end(), {MNEM_LIMITS_DRIVER, shape, std::to_string(n)});
  const std::string program = prefix.front();
  prefix.erase(prefix.begin());
  return testing::launch(program.c_str(), {.args = prefix, .env = std::move(env)});
}

TEST(LargeArguments, ExactAnswersInProcess) {
  for (const std::string shape : kShapes) {
    const std::size_t n = countsArguments(shape) ? 500'000 : 4 * 1024 * 1024;
    const Finished f = drive(shape, n);
    EXPECT_EQ(f.exitStatus, 0) << shape << ": " << f.err;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Instructions the driver runs for `shape` at size n, counted by cachegrind.
// The C library copies and fills large blocks with string instructions,
// counted once however many bytes they move, and switches to them at sizes
// that depend on the machine's caches; the thresholds are set out of reach
// so that every size is counted the same way.
long long instructions(const std::string& shape, std::size_t n) {
  const std::string never = "1099511627776";
  const Finished f = drive(shape, n,
                           {"/usr/bin/valgrind", "--tool=cachegrind", "--cache-sim=no",
                            "--cachegrind-out-file=/dev/null"},
                           {"GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=" + never +
                            ":glibc.cpu.x86_rep_stosb_threshold=" + never +
                            ":glibc.cpu.x86_non_temporal_threshold=" + never});
  EXPECT_EQ(f.exitStatus, 0) << shape << " " << n << ": " << f.err;
  const std::size_t at = f.err.find("I   refs:");
  if (at == std::string::npos) return -1;
  std::string digits;
  for (std::size_t i = at + 9; i < f.err.size() && f.err[i] != '\n'; ++i) {
    if (f.err[i] >= '0' && f.err[i] <= '9') digits += f.err[i];
  }
  return std::stoll(digits);
}

TEST(LargeArguments, WorkGrowsLinearly) {
  if (::access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
  if (kSanitized) GTEST_SKIP() << "cachegrind cannot run sanitized programs";
  if (underWrapper()) GTEST_SKIP() << "already under a wrapper";
  for (const std::string shape : kShapes) {
    const std::size_t n = countsArguments(shape) ? 100'000 : 1024 * 1024;
    const long long once = instructions(shape, n);
    const long long twice = instructions(shape, 2 * n);
    ASSERT_GT(once, 0) << shape;
    const double ratio = static_cast<double>(twice) / static_cast<double>(once);
    std::cout << shape << ": " << once << " instructions at n, " << twice << " at 2n, ratio "
              << ratio << "\n";
    EXPECT_LE(ratio, 2.2) << shape;
  }
}

}  // namespace
}  // namespace mnem
