// The texts the root command answers with, kept once, as the program writes
// them with HOME=/home/u. Tests of other defaults put theirs in with
// `withDefaults`.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace mnem::testing {

// The help text: the long description and an empty line, no usage text.
inline const std::string kRootHelp = "mnem-cli: 知识库搜索与管理工具，支持知识图谱搜索\n\n";

inline const std::string kRootUsage = R"(Usage:

Flags:
      --db string      索引数据库路径 (default "/home/u/.cache/mnem-cli/mnem.db")
  -h, --help           help for mnem
      --vault string   知识库根目录 (default "/home/u/orvel/note/001/笔记001")
)";

// The usage text of the completion request command, the same for both of
// its words.
inline const std::string kRequestUsage = R"(Usage:
  mnem __complete [command-line]

Aliases:
  __complete, __completeNoDesc

Flags:
  -h, --help   help for __complete

Global Flags:
      --db string      索引数据库路径 (default "/home/u/.cache/mnem-cli/mnem.db")
      --vault string   知识库根目录 (default "/home/u/orvel/note/001/笔记001")
)";

inline const std::string kVaultDefault = R"("/home/u/orvel/note/001/笔记001")";
inline const std::string kDbDefault = R"("/home/u/.cache/mnem-cli/mnem.db")";

// `usage` with other default notes: `vault` and `db` as they are shown,
// quoted and escaped.
inline std::string withDefaults(std::string_view usage, std::string_view vault,
                                std::string_view db = kDbDefault) {
  std::string text(usage);
  for (const auto& [from, to] :
       {std::pair<std::string_view, std::string_view>{kVaultDefault, vault},
        std::pair<std::string_view, std::string_view>{kDbDefault, db}}) {
    text.replace(text.find(from), from.size(), to);
  }
  return text;
}

// The error report of a command line that failed with `message`, then the
// message alone on the last line.
inline std::string errorReport(std::string_view message, std::string_view usage = kRootUsage) {
  std::string report = "Error: ";
  ((((report += message) += '\n') += usage) += '\n') += message;
  return report += '\n';
}

// The completion answers' parts: candidates, summary lines, error lines.
inline const std::string kDbCandidate = "--db\t索引数据库路径\n";
inline const std::string kHelpCandidate = "--help\thelp for mnem\n";
inline const std::string kShortHelpCandidate = "-h\thelp for mnem\n";
inline const std::string kVaultCandidate = "--vault\t知识库根目录\n";
inline const std::string kDefaultSummary =
    "Completion ended with directive: ShellCompDirectiveDefault\n";
inline const std::string kNoFileSummary =
    "Completion ended with directive: ShellCompDirectiveNoFileComp\n";

// The answer to completing the first word, `mnem __complete ''`, at the
// root alone: file names.
inline const std::string kFirstWordAnswer = ":0\n";
inline const std::string& kFirstWordSummary = kDefaultSummary;

// What mnem itself answers where its commands show: the texts a command
// added under the root changes, and the only ones (Program.AnswersWithItsCommands).
// Its help: the description line, then, once it has commands, the usage
// text listing them.
inline const std::string kProgramHelp = kRootHelp;
// The usage text of its error reports: with commands, "Usage:\n  mnem
// [command]\n\nAvailable Commands:\n  name   description\n..." first.
inline const std::string kProgramUsage = kRootUsage;
// `mnem __complete ''`: a line for each command with its description, then
// ":4" (no file names); ":0" and file names while it has none.
inline const std::string kProgramFirstWords = kFirstWordAnswer;
inline const std::string& kProgramFirstWordsSummary = kFirstWordSummary;

inline std::string debugLine(std::string_view text) {
  return (std::string("[Debug] [Error] ") += text) += '\n';
}

}  // namespace mnem::testing
