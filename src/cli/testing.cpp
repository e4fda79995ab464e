#include "cli/testing.h"

#include <string_view>

namespace mnem::cli::testing {
namespace {

class MemorySink final : public Sink {
 public:
  MemorySink(std::string& own, std::string& merged) : own_(own), merged_(merged) {}

  Status write(std::string_view bytes) override {
    own_ += bytes;
    merged_ += bytes;
    return {};
  }

 private:
  std::string& own_;
  std::string& merged_;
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
  MemorySink out(answer.out, answer.merged);
  MemorySink err(answer.err, answer.merged);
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
