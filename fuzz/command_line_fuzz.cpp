// A whole command line run in process, with the streams kept in memory.
// The first input byte picks the setting: bits 0-1 put __complete (1) or
// __completeNoDesc (2) in front; bit 2 takes the first argument as
// MNEM_VAULT instead; bits 3 and 4 make every write to standard output or
// standard error fail; bits 5-6 set BASH_COMP_DEBUG_FILE to /dev/null (1),
// /dev/full (2) or the empty text (3). The rest, cut at NUL bytes, is the
// argument list. Every outcome must be one of the answers the program
// gives: the help text, the exact error report, or a completion answer.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parse.h"
#include "cli/text.h"
#include "fuzz_input.h"
#include "root_run.h"
#include "root_texts.h"

namespace mnem::fuzz {
namespace {

using Args = std::vector<const char*>;

const std::string& kHelp = testing::kRootHelp;
const std::string kFullStdout = "write /dev/stdout: no space left on device\n";

std::string rootUsage(const std::string& vault) {
  return testing::withDefaults(testing::kRootUsage, cli::quoteText(vault));
}

std::string requestUsage(const std::string& vault) {
  return testing::withDefaults(testing::kRequestUsage, cli::quoteText(vault));
}

// The position of the first command word, as the pre-scan finds it before
// the help option exists: every option without "=" that is "--name" or a
// single "-x" is taken to have a value.
std::size_t firstCommandWord(const Args& args) {
  for (std::size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    if (arg == "--") break;
    const bool hasEquals = arg.find('=') != std::string_view::npos;
    if ((arg.starts_with("--") || arg.size() == 2) && arg[0] == '-' && !hasEquals) {
      ++at;
    } else if (!arg.empty() && arg[0] != '-') {
      return at;
    }
  }
  return args.size();
}

// Checks "Error: <m>\n" + usage + "\n" + "<m>\n" and returns <m>.
std::string checkErrorReport(std::string_view err, const std::string& usage) {
  const std::size_t fixed = 7 + 1 + usage.size() + 1 + 1;
  check(err.size() >= fixed && (err.size() - fixed) % 2 == 0, "error report length");
  const std::size_t length = (err.size() - fixed) / 2;
  const std::string message(err.substr(7, length));
  checkEqual(err, testing::errorReport(message, usage), "error report");
  return message;
}

void checkCandidates(std::string_view out, bool descriptions, unsigned directive) {
  // The candidate lines without their newlines, in order.
  static const std::vector<std::string_view> kAll = [] {
    std::vector<std::string_view> lines;
    for (const std::string* line : {&testing::kDbCandidate, &testing::kHelpCandidate,
                                    &testing::kShortHelpCandidate, &testing::kVaultCandidate}) {
      lines.emplace_back(line->data(), line->size() - 1);
    }
    return lines;
  }();
  std::size_t next = 0;
  std::size_t count = 0;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    const std::string_view line = out.substr(start, end - start);
    while (next < kAll.size() &&
           line != (descriptions ? kAll[next] : kAll[next].substr(0, kAll[next].find('\t')))) {
      ++next;
    }
    check(next < kAll.size(), "candidates are option names, in order, each once");
    ++next, ++count;
    start = end + 1;
  }
  check(directive == 4 || count == 0, "directive 0 comes without candidates");
}

}  // namespace
}  // namespace mnem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mnem;
  using namespace mnem::fuzz;
  if (size == 0) return 0;
  const unsigned setting = data[0];
  const CommandLine line(asText(data + 1, size - 1));
  Args args = line.args();

  std::map<std::string, std::string> env = {{"HOME", "/home/u"}};
  std::string vault = "/home/u/orvel/note/001/笔记001";
  if ((setting & 4) != 0 && !args.empty()) {
    if (*args[0] != '\0') vault = args[0];
    env["MNEM_VAULT"] = std::string(args[0]);
    args.erase(args.begin());
  }
  static constexpr const char* kDebugFiles[] = {nullptr, "/dev/null", "/dev/full", ""};
  const char* debugFile = kDebugFiles[(setting >> 5) & 3];
  if (debugFile != nullptr) env["BASH_COMP_DEBUG_FILE"] = debugFile;
  if ((setting & 3) == 1) args.insert(args.begin(), "__complete");
  if ((setting & 3) == 2) args.insert(args.begin(), "__completeNoDesc");

  testing::RootRun run(env, testing::bareRootTree());
  const bool outFails = (setting & 8) != 0;
  const bool errFails = (setting & 16) != 0;
  if (outFails) run.memory.out.failFrom = 0;
  if (errFails) run.memory.err.failFrom = 0;
  const std::vector<std::string> owned(args.begin(), args.end());
  const testing::Outcome got = run.run(owned);
  check(got.status == 0 || got.status == 1, "status 0 or 1");

  const std::size_t word = firstCommandWord(args);
  const bool request = word < args.size() && (std::string_view(args[word]) == "__complete" ||
                                              std::string_view(args[word]) == "__completeNoDesc");

  if (!request) {
    // Help exactly when the option grammar accepts the line.
    cli::Run root;
    testing::startRun(testing::bareRootTree(), args, root, run.memory.io.env);
    const cli::Status parsed = cli::parseOptions(root.options, args);
    if (!parsed) {
      check(got.status == 0, "help: status 0");
      checkEqual(got.out, outFails ? "" : kHelp, "help text on standard output");
      checkEqual(got.err, outFails && !errFails ? kFullStdout : "",
                 "nothing else on standard error");
      return 0;
    }
    check(got.status == 1, "error report: status 1");
    checkEqual(got.out, "", "error report: nothing on standard output");
    if (errFails) {
      checkEqual(got.err, "", "error report: every write failed");
      return 0;
    }
    checkEqual(checkErrorReport(got.err, rootUsage(vault)), parsed->message(),
               "error report of the parse error");
    checkEqual(got.merged, got.err, "error report: merged order");
    return 0;
  }

  Args words = args;
  words.erase(words.begin() + static_cast<std::ptrdiff_t>(word));
  if (words.empty()) {
    check(got.status == 1, "request without words: status 1");
    checkEqual(got.out, "", "request without words: nothing on standard output");
    if (!errFails) {
      checkEqual(checkErrorReport(got.err, requestUsage(vault)),
                 "requires at least 1 arg(s), only received 0", "request without words: message");
    }
    return 0;
  }

  // A completion answer; its error line may go to a debug file first.
  const std::string_view summary0 = "Completion ended with directive: ShellCompDirectiveDefault\n";
  const std::string_view summary4 =
      "Completion ended with directive: ShellCompDirectiveNoFileComp\n";
  if (got.status == 1) {
    check(debugFile != nullptr && std::string_view(debugFile) == "/dev/full",
          "a request fails only on a failed debug write");
    checkEqual(got.out, "", "failed debug write: nothing on standard output");
    checkEqual(got.err, errFails ? "" : "Error: write /dev/full: no space left on device\n",
               "failed debug write: its description alone");
    return 0;
  }
  if (errFails) {
    checkEqual(got.err, "", "every write to standard error failed");
  }
  std::string_view out = got.out;
  if (outFails) {
    checkEqual(out, "", "every write to standard output failed");
  } else {
    check(out.ends_with(":0\n") || out.ends_with(":4\n"), "the answer ends with :0 or :4");
    check(out.size() == 3 || out[out.size() - 4] == '\n', "the directive is a line of its own");
  }
  if (errFails) return 0;
  const std::string_view err = got.err;
  const bool noFileComp = err.ends_with(summary4);
  check(noFileComp || err.ends_with(summary0), "standard error ends with the summary line");
  std::string_view errorLine =
      err.substr(0, err.size() - (noFileComp ? summary4 : summary0).size());
  if (outFails) {
    // The failed write of the answer is described before the summary.
    check(errorLine.ends_with(kFullStdout), "a failed answer write is described");
    errorLine.remove_suffix(kFullStdout.size());
  }
  const unsigned directive = noFileComp ? 4 : 0;
  if (!errorLine.empty()) {
    check(!noFileComp, "an error line comes with directive 0");
    check(errorLine.starts_with("[Debug] [Error] Error while parsing flags from args [") ||
              errorLine.starts_with("[Debug] [Error] Subcommand 'mnem' does not support flag '"),
          "the error line is one of the completion errors");
    check(errorLine.ends_with("\n"), "the error line ends with a newline");
    check(debugFile == nullptr || std::string_view(debugFile) != "/dev/full",
          "a failed debug write ends the run");
  }
  if (!outFails) {
    check(out.ends_with(directive == 4 ? ":4\n" : ":0\n"), "the directive matches the summary");
    checkCandidates(out.substr(0, out.size() - 3), std::string_view(args[word]) == "__complete",
                    directive);
    checkEqual(
        got.merged,
        std::string(errorLine) + std::string(out) + std::string(err.substr(errorLine.size())),
        "the error line, the answer, the summary");
  }
  return 0;
}
