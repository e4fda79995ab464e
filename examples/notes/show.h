// `notes show NAME`: one note, named as its file is without ".md".
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/compile.h"
#include "echo.h"
#include "global_options.h"

namespace notes::show {

// The names of the notes in the folder that --dir names on the line typed so
// far, else in its default. A folder that cannot be read offers nothing:
// the error_code overloads report instead of throwing.
inline unsigned completeName(const cli::CompletionQuery& query, std::vector<cli::Candidate>& out) {
  if (!query.positionals.empty()) return cli::kDirectiveNoFileComp;  // one name only
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(query.run[dir], error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& path = entry->path();
    if (path.extension() != ".md" || !entry->is_regular_file(error)) continue;
    std::string name = path.stem().string();
    if (name.starts_with(query.partial)) names.push_back(std::move(name));
  }
  // The folder's order is the file system's; the shell shows them as given.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) out.push_back({std::move(name), "a note"});
  return cli::kDirectiveNoFileComp;
}

inline cli::Status action(const cli::Run& run, cli::Arguments words, cli::Io& io) {
  return echo(io, words, {{"dir", run[dir]}, {"verbose", shown(run[verbose])}});
}

inline constexpr cli::Command command{
    .use = "show NAME",
    .shortDescription = "Show a note",
    .action = action,
    .args = cli::exactArgs(1),
    .completeArgs = completeName,
};

}  // namespace notes::show
