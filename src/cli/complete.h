// Completion requests: shell completion scripts run the program with the
// hidden command word __complete (or __completeNoDesc) and the words typed
// so far, the last being the word under the cursor. The answer is one
// candidate per line, then ":<directive>", on standard output, and a
// summary line on standard error.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/error.h"

namespace mnem::cli {

// Bits of the directive line that tells the script what to do with the
// candidates.
enum CompletionDirective : unsigned {
  kDirectiveDefault = 0,        // candidates, else the shell's own completion
  kDirectiveError = 1,          // offer nothing
  kDirectiveNoSpace = 2,        // no space after the completed word
  kDirectiveNoFileComp = 4,     // no file names when there is no candidate
  kDirectiveFilterFileExt = 8,  // the candidates are file extensions
  kDirectiveFilterDirs = 16,    // complete folder names only
  kDirectiveKeepOrder = 32,     // keep the candidates' order
};

// The printed names of the set bits, in ascending order, joined by ", ".
std::string directiveName(unsigned directive);

// The position of the request word when the first command word of `args`,
// scanned against the root's options as they are now, is __complete or
// __completeNoDesc.
std::optional<std::size_t> detectCompletionRequest(CommandNode& root, Arguments args);

// Fills `command` as the completion request command of `root`.
void setUpCompletionCommand(CommandNode& command, CommandNode& root);

// One candidate: the word offered, a prefix ("--", "-" or none) then a
// name, and its description. It views the texts of the command tree.
struct Candidate {
  std::string_view prefix;
  std::string_view name;
  std::string_view description;
};

struct Completions {
  std::vector<Candidate> candidates;
  unsigned directive = kDirectiveDefault;
  Status error;
};

// Candidates for the last of `words` (never empty) after the others, typed
// after the root's name. Detaches `request` from the root first.
Completions computeCompletions(CommandNode& root, CommandNode& request, Arguments words);

}  // namespace mnem::cli
