// A tree of the tests' own with an option of every value kind and the
// completion hooks: `notes`, whose action writes one line with the values
// its options' variables hold and the words it received, and both lines when
// the values the run keeps differ from the variables'.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/compile.h"
#include "cli/text.h"

namespace mnem::testing {

// The variables the options of `notes` are bound to.
struct NotesValues {
  long long limit = 0;
  long long offset = 0;
  std::string format;
  std::vector<std::string> tags;
  std::vector<std::string> labels;
  std::string title;
};
inline NotesValues notesValues;

inline cli::Status checkTitle(const std::string& text, const cli::Run&) {
  if (text.find('/') != std::string_view::npos) return cli::Error("a title holds no slash");
  return {};
}

// The tags that begin with the word typed, described.
inline unsigned completeTag(const cli::CompletionQuery& query, std::vector<cli::Candidate>& out) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTags = {
      {{"work", "at work"}, {"home", "at home"}, {"hobby", "for fun"}}};
  for (const auto& [tag, description] : kTags) {
    if (tag.starts_with(query.partial)) out.push_back({std::string(tag), std::string(description)});
  }
  return cli::kDirectiveNoSpace | cli::kDirectiveNoFileComp;
}

// The name of the next note, numbered after the positional words typed,
// described with the word it was asked for.
inline unsigned completeName(const cli::CompletionQuery& query, std::vector<cli::Candidate>& out) {
  out.push_back({"note" + std::to_string(query.positionals.size() + 1),
                 "for " + cli::quoteText(query.partial)});
  return cli::kDirectiveKeepOrder;
}

inline std::string quotedList(const auto& words) {
  std::string text = "[";
  for (const std::string_view word : words) {
    if (text.size() > 1) text += ' ';
    text += cli::quoteText(word);
  }
  return text + "]";
}

inline std::string notesLine(long long limit, long long offset, std::string_view format,
                             const std::vector<std::string>& tags,
                             const std::vector<std::string>& labels, std::string_view title,
                             cli::Arguments args) {
  return "limit=" + std::to_string(limit) + " offset=" + std::to_string(offset) +
         " format=" + std::string(format) + " tag=" + quotedList(tags) +
         " label=" + quotedList(labels) + " title=" + cli::quoteText(title) +
         " args=" + quotedList(args) + "\n";
}

inline cli::Status writeNotes(const cli::Run& run, cli::Arguments args, cli::Io& io);

inline constexpr cli::IntOption limit{.target = &notesValues.limit,
                                      .longName = "limit",
                                      .shorthand = "n",
                                      .usage = "at most `count` notes",
                                      .defaultValue = 10,
                                      .min = 1,
                                      .max = 100};
inline constexpr cli::IntOption offset{
    .target = &notesValues.offset, .longName = "offset", .usage = "notes to skip"};
inline constexpr cli::ChoiceOption format{.target = &notesValues.format,
                                          .longName = "format",
                                          .usage = "the output format",
                                          .defaultValue = "text",
                                          .choices = "text json"};
inline constexpr cli::RepeatedOption tag{.target = &notesValues.tags,
                                         .longName = "tag",
                                         .shorthand = "t",
                                         .usage = "the `tag` to add",
                                         .complete = completeTag};
inline constexpr cli::RepeatedOption label{.target = &notesValues.labels,
                                           .longName = "label",
                                           .usage = "labels of the note",
                                           .defaultValue = "inbox,todo"};
inline constexpr cli::TextOption title{.target = &notesValues.title,
                                       .longName = "title",
                                       .usage = "the note's title",
                                       .validate = checkTitle};

inline constexpr cli::Command kNotes{
    .use = "notes [name...]",
    .shortDescription = "Keeps notes",
    .options = cli::options<limit, offset, format, tag, label, title>,
    .action = writeNotes,
    .completeArgs = completeName,
};

// The values as the variables hold them, which the run's own must match.
inline cli::Status writeNotes(const cli::Run& run, cli::Arguments args, cli::Io& io) {
  const NotesValues& v = notesValues;
  const std::string line = notesLine(v.limit, v.offset, v.format, v.tags, v.labels, v.title, args);
  const std::string fromRun =
      notesLine(run[limit], run[offset], run[format], run[tag], run[label], run[title], args);
  return io.out.write(line == fromRun ? line : "variables: " + line + "run: " + fromRun);
}

inline const cli::Tree& notesTree() {
  return cli::CompiledTree<kNotes>::tree();
}

// The line `notes` writes when every option has its default.
inline const std::string kNotesDefaults =
    R"(limit=10 offset=0 format=text tag=[] label=["inbox" "todo"] title="" args=[])"
    "\n";

}  // namespace mnem::testing
