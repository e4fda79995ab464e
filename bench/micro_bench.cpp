// In-process micro-benchmarks of the pieces a run of mnem goes through: the
// option parser, the quoted display form, the usage text, completion
// requests, and whole command lines with the streams discarded.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/complete.h"
#include "cli/help.h"
#include "cli/option.h"
#include "cli/parse.h"
#include "cli/text.h"
#include "cmd/root.h"

namespace {

// Discards what is written and keeps the byte count, so that the cost of
// the output is that of producing it.
class DiscardSink final : public mnem::cli::Sink {
 public:
  mnem::cli::Status write(std::string_view bytes) override {
    written += bytes.size();
    return {};
  }
  std::size_t written = 0;
};

// The environment of the whole-process measurements: HOME and nothing else.
const char* homeOnly(const char* name) {
  return std::string_view(name) == "HOME" ? "/home/u" : nullptr;
}

// `count` command-line words cycling through positional words, long options
// with attached and separate values and, when `withHelp`, the help option
// in both forms.
std::vector<std::string> mixedArguments(std::size_t count, bool withHelp) {
  static const std::vector<std::string> kCycle = {
      "notes", "--vault", "/srv/vault", "--db=/tmp/index.db", "-h", "graph", "--help", "query"};
  std::vector<std::string> args;
  args.reserve(count);
  for (std::size_t i = 0; args.size() < count; ++i) {
    const std::string& word = kCycle[i % kCycle.size()];
    if (withHelp || (word != "-h" && word != "--help")) args.push_back(word);
  }
  // A separate value must not be left without its option at the end.
  if (!args.empty() && args.back() == "--vault") args.back() = "notes";
  return args;
}

// The texts as the program receives its arguments: C strings.
std::vector<const char*> arguments(const std::vector<std::string>& texts) {
  std::vector<const char*> list;
  list.reserve(texts.size());
  for (const std::string& text : texts) list.push_back(text.c_str());
  return list;
}

// The run of the program's root as it starts, before its parse: its
// options with their defaults resolved and the help option added.
struct RootRun {
  RootRun() {
    mnem::cli::findCommand(mnem::cmd::programTree(), {}, run);
    failure = mnem::cli::collectOptions(run.path, run, &env);
  }
  // Whether the set-up failed, which stops the benchmark with its message.
  bool failed(benchmark::State& state) const {
    if (failure) state.SkipWithError(failure->message().c_str());
    return failure.has_value();
  }
  mnem::cli::Environment env = homeOnly;
  mnem::cli::Run run;
  mnem::cli::Status failure;
};

void BM_ParseOptions(benchmark::State& state) {
  RootRun root;
  if (root.failed(state)) return;
  mnem::cli::OptionSet& options = root.run.options;
  const std::vector<std::string> texts =
      mixedArguments(static_cast<std::size_t>(state.range(0)), true);
  const std::vector<const char*> args = arguments(texts);
  for (auto _ : state) {
    mnem::cli::Status status = mnem::cli::parseOptions(options, args);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(options.positionals.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["positionals"] = static_cast<double>(options.positionals.size());
}
BENCHMARK(BM_ParseOptions)->Arg(10)->Arg(1000)->Arg(100000);

// Text of `size` bytes made by repeating `unit`; a partial unit at the end is
// left out so that valid inputs stay valid.
std::string repeated(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() + unit.size() <= size) text += unit;
  return text;
}

enum class Input { kAscii, kCjk, kInvalid };

std::string quoteInput(Input kind, std::size_t size) {
  switch (kind) {
    case Input::kAscii:
      return repeated("/home/u/orvel/note \"draft\" C:\\path\t", size);
    case Input::kCjk:
      return repeated("知识库搜索与管理工具，支持知识图谱搜索。", size);
    case Input::kInvalid:
      // Stray continuation bytes, truncated sequences, overlong forms and
      // surrogates: every byte is escaped on its own.
      return repeated("\x80\xbf\xe4\xb8\xc0\xaf\xed\xa0\x80\xff", size);
  }
  return {};
}

void BM_QuoteText(benchmark::State& state, Input kind) {
  const std::string input = quoteInput(kind, static_cast<std::size_t>(state.range(0)));
  std::size_t quotedSize = 0;
  for (auto _ : state) {
    const std::string quoted = mnem::cli::quoteText(input);
    quotedSize = quoted.size();
    benchmark::DoNotOptimize(quoted.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["quoted_bytes"] = static_cast<double>(quotedSize);
}
BENCHMARK_CAPTURE(BM_QuoteText, ascii, Input::kAscii)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_QuoteText, cjk, Input::kCjk)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK_CAPTURE(BM_QuoteText, invalid_utf8, Input::kInvalid)->Arg(1 << 10)->Arg(1 << 20);

void BM_RenderUsage(benchmark::State& state) {
  const RootRun root;
  if (root.failed(state)) return;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string usage = mnem::cli::renderUsage(root.run);
    bytes += usage.size();
    benchmark::DoNotOptimize(usage.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RenderUsage);

// Candidates for "-" after `range(0)` typed words, on the program's tree.
void BM_ComputeCompletions(benchmark::State& state) {
  const mnem::cli::Environment env = homeOnly;
  std::vector<std::string> texts = mixedArguments(static_cast<std::size_t>(state.range(0)), false);
  texts.emplace_back("-");
  const std::vector<const char*> words = arguments(texts);
  std::size_t candidates = 0;
  for (auto _ : state) {
    const mnem::cli::Completions completions =
        mnem::cli::computeCompletions(mnem::cmd::programTree(), words, env);
    candidates = completions.candidates.size();
    benchmark::DoNotOptimize(completions.directive);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.size()));
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_ComputeCompletions)->Arg(0)->Arg(1000)->Arg(100000);

// The whole in-process work of one invocation on the program's tree: the
// run started from the environment, then the command line answered with
// the streams discarded.
void BM_RunLine(benchmark::State& state, std::vector<std::string> texts) {
  const std::vector<const char*> args = arguments(texts);
  DiscardSink out;
  DiscardSink err;
  mnem::cli::Io io{out, err, homeOnly};
  for (auto _ : state) {
    benchmark::DoNotOptimize(mnem::cmd::answer(mnem::cmd::programTree(), args, io));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(out.written + err.written));
}
BENCHMARK_CAPTURE(BM_RunLine, help, std::vector<std::string>{});
BENCHMARK_CAPTURE(BM_RunLine, unknown_flag, std::vector<std::string>{"--nosuch"});
BENCHMARK_CAPTURE(BM_RunLine, complete, std::vector<std::string>{"__complete", "-"});

}  // namespace

BENCHMARK_MAIN();
