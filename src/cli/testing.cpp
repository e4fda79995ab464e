#include "cli/testing.h"

#include <string_view>

namespace mnem::cli::testing {
namespace {

// One stream of an answer: its text, also added to the answer's merged one.
class MemorySink final : public Sink {
 public:
  MemorySink(Answer& answer, std::string Answer::*own) : answer_(answer), own_(own) {}

  Status write(std::string_view bytes) override {
    answer_.*own_ += bytes;
    answer_.merged += bytes;
    return {};
  }

 private:
  Answer& answer_;
  std::string Answer::*own_;
};

// Resolves the options of the last command of `path`, which stores their
// defaults in their variables, then those of the commands below it.
void reset(std::vector<CommandRef>& path, const Environment& env) {
  {
    Run run;
    (void)collectOptions(path, run, &env);
  }
  const CommandRef command = path.back();
  for (std::size_t i = 0; i < command.childCount(); ++i) {
    path.push_back(command.child(i));
    reset(path, env);
    path.pop_back();
  }
}

}  // namespace

void resetBoundVariables(const Tree& tree, const Environment& env) {
  std::vector<CommandRef> path{CommandRef(tree, 0)};
  reset(path, env);
}

Answer answerLine(const Tree& tree, const std::vector<std::string>& args, const Variables& env,
                  Answerer answerer) {
  Answer answer;
  MemorySink out(answer, &Answer::out);
  MemorySink err(answer, &Answer::err);
  Io io{out, err, [&env](const char* name) -> const char* {
          const auto found = env.find(name);
          return found == env.end() ? nullptr : found->second.c_str();
        }};
  resetBoundVariables(tree, io.env);
  std::vector<const char*> words;
  words.reserve(args.size());
  for (const std::string& arg : args) words.push_back(arg.c_str());
  if (answerer != nullptr) {
    answer.status = answerer(tree, words, io);
  } else {
    answer.status = answerCommandLine(tree, words, io) ? 1 : 0;
  }
  return answer;
}

}  // namespace mnem::cli::testing
