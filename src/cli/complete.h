// Completion requests: shell completion scripts run the program with the
// hidden command word __complete (or __completeNoDesc) and the words typed
// so far, the last being the word under the cursor. The answer is one
// candidate per line, then ":<directive>", on standard output, and a
// summary line on standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/error.h"

namespace mnem::cli {

// The printed names of the set bits, in ascending order, joined by ", ".
std::string directiveName(unsigned directive);

// The position of the request word when the first command word of `args`,
// scanned against the root's options, is __complete or __completeNoDesc.
std::optional<std::size_t> detectCompletionRequest(const Tree& tree, Arguments args);

// The completion request command, a child of the program's root for the run
// that it answers.
const Tree& completionCommandTree();

struct Completions {
  std::vector<Candidate> candidates;
  unsigned directive = kDirectiveDefault;
  Status error;
};

// Candidates for the last of `words` (never empty) after the others, typed
// after the root's name, in `env`.
Completions computeCompletions(const Tree& tree, Arguments words, const Environment& env);

}  // namespace mnem::cli
