/*
 * Turns a compiled command tree into manual pages and writes them to a folder. manualMain hands
 * its words to writeManual, which loads the hand-written fragments, has renderManualPages make the
 * pages in memory and then writes one file per page, so a failure while rendering writes no file.
 * Writer walks the tree depth-first; for each command it builds a list of titled sections, merges
 * the fragment into it and puts the header in front. The header comes last because it defines
 * fallbacks for the glyphs that the header and the sections have named. A set Status means failure
 * and stops the work at once.
 */
#include "cli/manual.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <set>
#include <utility>

#include "cli/option.h"
#include "cli/text.h"

namespace mnem::cli {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The roff text of one page as it is written, and the characters outside
// ASCII it names, which its header gives fallbacks.
class Page {
 public:
  // Roff as it is: requests, font changes.
  Page& raw(std::string_view roff) {
    // Neither escapes nor records glyphs: a character outside ASCII passed here would get no
    // fallback in the header.
    out_ += roff;
    return *this;
  }
  // A request on a line of its own.
  Page& request(std::string_view roff) {
    // Roff sees a request only at the start of a line, so an open line of text is closed first.
    if (!atLineStart()) out_ += '\n';
    out_ += roff;
    out_ += '\n';
    return *this;
  }
  // A text of the tree, escaped; its line breaks stay (a blank line is an
  // empty line of output), or with `oneLine` become spaces.
  Page& text(std::string_view text, bool oneLine = false);
  // One line of text in a font; nothing when empty.
  Page& bold(std::string_view text) { return inFont("\\fB", text); }
  Page& italic(std::string_view text) { return inFont("\\fI", text); }
  // The start of a request whose arguments follow.
  Page& startRequest(std::string_view roff) {
    if (!atLineStart()) out_ += '\n';
    out_ += roff;
    return *this;
  }
  // A request's argument: escaped as a text, but its hyphens kept (a date
  // reads as written), in double quotes when it holds a blank.
  Page& argument(std::string_view text) {
    // An empty argument needs the quotes too: without them it would vanish and the arguments after
    // it would move one place forward. A line break in the text cannot split the request, since
    // appendLine writes it as U+FFFD.
    const bool quoted = text.empty() || text.find(' ') != std::string_view::npos;
    out_ += quoted ? " \"" : " ";
    appendLine(text, true);
    if (quoted) out_ += '"';
    return *this;
  }
  // Ends the current line, if one is open.
  Page& endLine() {
    if (!atLineStart()) out_ += '\n';
    return *this;
  }

  [[nodiscard]] const std::string& roff() const { return out_; }
  [[nodiscard]] const std::set<char32_t>& glyphs() const { return glyphs_; }

 private:
  // Derived from the text itself, so raw() may append line breaks freely without any state to keep
  // in step.
  [[nodiscard]] bool atLineStart() const { return out_.empty() || out_.back() == '\n'; }
  Page& inFont(std::string_view font, std::string_view text) {
    if (text.empty()) return *this;
    // Ends in roman, not in the font that was active before, so font changes do not nest. The text
    // is folded to one line to keep the font from running across lines.
    return raw(font).text(text, true).raw("\\fR");
  }
  void glyph(char32_t c);
  void appendLine(std::string_view line, bool keepHyphens = false);

  std::string out_;
  std::set<char32_t> glyphs_;
};

// "7B14" for U+7B14: upper-case hex digits, at least four, as groff names
// Unicode glyphs.
std::string hexDigits(char32_t c) {
  static constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string reversed;
  // Digits come out lowest first and are padded with zeros until there are four: 0xE9 gives '9',
  // 'E', '0', '0', which reads backwards as "00E9". Larger code points keep all their digits.
  do {
    reversed += kDigits[c % 16];
    c /= 16;
  } while (c != 0 || reversed.size() < 4);
  return {reversed.rbegin(), reversed.rend()};
}

void Page::glyph(char32_t c) {
  // Recording the character along with writing it is what lets writePage define a fallback for
  // each glyph named in a text.
  glyphs_.insert(c);
  out_ += concat({"\\[u", hexDigits(c), "]"});
}

// Expects a single line; text() splits at line breaks before it calls this.
void Page::appendLine(std::string_view line, bool keepHyphens) {
  // A line that would begin with a control character of roff is text.
  if (atLineStart() && (line.starts_with('.') || line.starts_with('\''))) out_ += "\\&";
  for (std::size_t at = 0; at < line.size();) {
    // A plain char may be signed, which would make bytes from 0x80 on negative and let them miss
    // the test below.
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte >= 0x80) {
      const Decoded d = decodeUtf8(line.substr(at));
      // A C1 control (below U+00A0) or a byte outside UTF-8 shows as U+FFFD.
      const bool shown = d.codePoint >= 0xA0 && d.codePoint != Decoded::kInvalid;
      glyph(shown ? d.codePoint : kReplacement);
      at += d.length;
      continue;
    }
    ++at;
    if (byte == '\\') {
      // Prints a backslash instead of starting an escape, so "\fB" in a usage text shows as
      // written and changes no font.
      out_ += "\\e";
    } else if (byte == '-' && !keepHyphens) {
      // A bare hyphen may be typeset as a typographic hyphen; the escaped one is a minus sign,
      // which suits option names that readers copy.
      out_ += "\\-";
    } else if (byte == '"') {
      out_ += "\\(dq";  // also safe in a request's argument
    } else if (byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      out_ += static_cast<char>(byte);
    } else {
      glyph(kReplacement);
    }
  }
}

// Takes one line per pass and stops after the one without a line break. "a\n\nb" becomes "a",
// ".sp" and "b" on three lines, or "a  b" with `oneLine`. A line break at the end would leave a
// closing ".sp", which is why descriptions arrive trimmed on the right. The last line stays open
// for the caller to continue or end.
Page& Page::text(std::string_view text, bool oneLine) {
  bool first = true;
  for (;;) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    if (first) {
      appendLine(line);
    } else if (oneLine) {
      out_ += ' ';
      appendLine(line);
    } else if (trimSpace(line).empty()) {
      out_ += "\n.sp";  // a blank line as roff spaces it, kept inside an indented entry
    } else {
      out_ += '\n';
      appendLine(line);
    }
    first = false;
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
  return *this;
}

// The names of the commands from the root to the page's, joined by
// `separator`: '-' for the page's name, ' ' for its command line.
std::string joinedNames(std::span<const CommandRef> path, char separator) {
  // An empty path gives an empty text; synopsisSection relies on this for the root, which has no
  // parents.
  std::string names;
  for (const CommandRef& command : path) {
    if (!names.empty()) names += separator;
    names += command.name();
  }
  return names;
}

std::string pageName(std::span<const CommandRef> path) {
  return joinedNames(path, '-');
}

std::string commandLine(std::span<const CommandRef> path) {
  return joinedNames(path, ' ');
}

// A page reference, "notes-list(1)", as a line of its own; `after` follows
// it in roman.
void appendReference(Page& page, std::string_view name, std::string_view after) {
  // The request .BR sets its arguments in bold and roman by turns and joins them without a space.
  // `after` is glued to "(1)" so that it stays in the roman argument, as in ".BR notes\-list
  // (1),".
  page.startRequest(".BR ").text(name, true).raw(" (1)").raw(after).endLine();
}

bool anyVisible(std::span<const OptionSpec* const> options) {
  return std::any_of(options.begin(), options.end(),
                     [](const OptionSpec* option) { return !option->hidden; });
}

// One option's entry: its names and value, its usage text, and what it
// takes: its default, its choices, its range. A new fact of an option is
// one more line here.
void appendOptionEntry(Page& page, const OptionSpec& option) {
  const ShownUsage usage = showUsage(option);
  // The request .TP takes the next line as the entry's label and indents what follows. Names and
  // value must therefore stay on one line, and the usage text must start on a new one.
  page.request(".TP");
  if (!option.shorthand.empty()) page.bold(concat({"-", option.shorthand})).raw(", ");
  page.bold(concat({"--", option.negatable ? "[no-]" : "", option.longName}));
  if (!usage.valueName.empty()) page.raw(" ").italic(usage.valueName);
  // Puts the usage text together again with the value's name in italics: "at most `count` notes"
  // gives "at most ", "count" and " notes". Without back quotes the head holds the whole text and
  // the other two parts add nothing.
  page.endLine().text(usage.head).italic(usage.name).text(trimRightSpace(usage.tail));
  // Starts a new output line inside the entry and leaves it open for the value; the next request
  // or the closing endLine() ends it.
  const auto fact = [&page](std::string_view label) -> Page& {
    return page.request(".br").raw(label).raw(" ");
  };
  // An empty result means the default is not worth showing, such as "false" for a boolean or "0"
  // for a number.
  if (const std::string shown = option.kind->format(option, option.defaultText); !shown.empty()) {
    // The roff escape \% in front of a word keeps it from being hyphenated, so a default such as a
    // long path is not broken with a false hyphen.
    fact("Default:").raw("\\%").bold(shown);
  }
  if (!option.choices.empty()) {
    fact("One of:");
    std::string_view separator;
    for (const std::string_view choice : option.choices) {
      page.raw(separator).bold(choice);
      separator = ", ";
    }
  }
  // The extreme values are the fields' initial ones and stand for a missing bound. A min of 1 with
  // a max of 500 reads "From 1 to 500"; the min alone reads "At least 1".
  if (option.min != LLONG_MIN && option.max != LLONG_MAX) {
    // The views point into temporary NumberText objects, which live until the end of this
    // statement; bold() copies the digits before that.
    fact("From")
        .bold(NumberText(option.min).view())
        .raw(" to ")
        .bold(NumberText(option.max).view());
  } else if (option.min != LLONG_MIN) {
    fact("At least").bold(NumberText(option.min).view());
  } else if (option.max != LLONG_MAX) {
    fact("At most").bold(NumberText(option.max).view());
  }
  if (!option.env.empty()) fact("Environment:").bold(concat({"$", option.env}));
  if (option.required) page.request(".br").raw("Required.");
  page.endLine();
}

// Takes its own copy of the list, so sorting leaves the caller's order alone. When all options are
// hidden it writes nothing, and an empty section is later dropped from the page.
void appendOptionEntries(Page& page, std::vector<const OptionSpec*> options) {
  std::sort(options.begin(), options.end(), longNameLess);
  for (const OptionSpec* option : options) {
    if (!option->hidden) appendOptionEntry(page, *option);
  }
}

struct Section {
  std::string title;
  std::string roff;  // without its ".SH" line
};

// The hand-written fragment of a page, split at its ".SH" lines.
struct Fragment {
  std::string preamble;
  std::vector<Section> sections;
};

// Each stored line gets a line break, even a last one that lacked it, so preamble and sections can
// be joined without running two lines together.
Fragment splitFragment(std::string_view roff) {
  Fragment fragment;
  std::string* into = &fragment.preamble;
  while (!roff.empty()) {
    const std::size_t newline = roff.find('\n');
    const std::string_view line = roff.substr(0, newline);
    roff.remove_prefix(newline == std::string_view::npos ? roff.size() : newline + 1);
    // The title must be separated by a space, so a longer request name that merely begins with
    // ".SH" stays ordinary content.
    if (line == ".SH" || line.starts_with(".SH ")) {
      std::string_view title = trimSpace(line.substr(3));
      // Without its quotes, a heading such as .SH "SEE ALSO" compares equal to the generated
      // title. The size test keeps a lone quote from being taken for both ends.
      if (title.size() >= 2 && title.front() == '"' && title.back() == '"') {
        title = title.substr(1, title.size() - 2);
      }
      fragment.sections.push_back({std::string(title), {}});
      // push_back may move the earlier sections, so the pointer is taken anew after each one. The
      // heading line itself is not stored; writePage writes it again from the title.
      into = &fragment.sections.back().roff;
      continue;
    }
    *into += line;
    *into += '\n';
  }
  return fragment;
}

// Puts the fragment's sections among the generated ones (see ManualFragment).
void mergeFragment(std::vector<Section>& sections, const Fragment& fragment) {
  static constexpr std::array<std::string_view, 2> kReplaced = {"NAME", "DESCRIPTION"};
  // Sections are looked up afresh for each entry, so a title the fragment uses twice meets its own
  // first occurrence: a new section grows, while a second DESCRIPTION replaces the first.
  for (const Section& extra : fragment.sections) {
    const auto same = std::find_if(sections.begin(), sections.end(),
                                   [&](const Section& s) { return s.title == extra.title; });
    if (same == sections.end()) {
      const auto seeAlso = std::find_if(sections.begin(), sections.end(),
                                        [](const Section& s) { return s.title == "SEE ALSO"; });
      // Inserting right before SEE ALSO each time keeps the fragment's order: EXAMPLES and then
      // FILES end up as EXAMPLES, FILES, SEE ALSO.
      sections.insert(seeAlso, extra);
    } else if (std::find(kReplaced.begin(), kReplaced.end(), extra.title) != kReplaced.end()) {
      // Replacing DESCRIPTION also drops the generated list of aliases, which is part of that
      // section. Glyphs gathered from the replaced text keep their fallbacks in the header.
      same->roff = extra.roff;
    } else {
      same->roff += extra.roff;
    }
  }
}

// Keeps references only, so the tree, the info and the output list must outlive it.
class Writer {
 public:
  Writer(const Tree& tree, const ManualInfo& info, std::vector<ManualPage>& out)
      : tree_(tree), info_(info), out_(out) {}

  // The page of the last command of `path`, then its visible children's.
  Status visit(std::vector<CommandRef>& path) {
    if (auto error = writePage(path)) return error;
    // A copy, not a reference: push_back below may move the path's elements while the loop still
    // uses the command.
    const CommandRef command = path.back();
    for (std::size_t i = 0; i < command.childCount(); ++i) {
      const CommandRef child = command.child(i);
      // Skipping the child skips everything below it as well, even commands not marked hidden
      // themselves.
      if (child.hidden()) continue;
      path.push_back(child);
      Status error = visit(path);
      // Popped before the error is looked at, so the caller gets its path back unchanged on
      // failure too.
      path.pop_back();
      if (error) return error;
    }
    return {};
  }

 private:
  Status writePage(std::span<const CommandRef> path);

  const Tree& tree_;
  const ManualInfo& info_;
  std::vector<ManualPage>& out_;
};

std::vector<CommandRef> visibleChildren(const CommandRef& command) {
  std::vector<CommandRef> children;
  for (std::size_t i = 0; i < command.childCount(); ++i) {
    if (!command.child(i).hidden()) children.push_back(command.child(i));
  }
  return children;
}

// Writes the single line "name \- summary" that manual indexers such as whatis read, hence the
// folding of line breaks to spaces. The long description steps in when there is no short one.
void nameSection(std::span<const CommandRef> path, Page& page) {
  const CommandRef& command = path.back();
  std::string_view summary = trimSpace(command.shortDescription());
  if (summary.empty()) summary = trimSpace(command.longDescription());
  page.text(pageName(path), true).raw(" \\- ").text(summary, true).endLine();
}

void synopsisSection(std::span<const CommandRef> path, const std::vector<CommandRef>& children,
                     bool anyOption, Page& page) {
  const CommandRef& command = path.back();
  const CommandRecord record = command.record();
  const std::string parents = commandLine(path.first(path.size() - 1));
  // A command with no action and no visible children still gets its own line, so the synopsis is
  // never empty. A mere group of commands shows only the "[command]" form.
  const bool runs = record.hasAction || children.empty();
  if (runs) {
    const std::string_view use = command.use();
    // Relies on the use text beginning with the command's name. For "list [dir]" the rest is "
    // [dir]", its leading space included, which follows the bold name in roman.
    const std::string_view rest = use.substr(command.name().size());
    page.bold(parents.empty() ? std::string(command.name())
                              : concat({parents, " ", command.name()}))
        .text(rest, true);
    // The marker is added only when a visible option exists and the use text does not already
    // place it.
    if (anyOption && !record.omitOptionsMarker && use.find("[flags]") == std::string_view::npos) {
      page.raw(" [flags]");
    }
    page.endLine();
  }
  if (!children.empty()) {
    // Needed only between two forms; without it roff would fill both into one line.
    if (runs) page.request(".br");
    page.bold(commandLine(path)).raw(" [command]").endLine();
  }
}

// "Aliases: ls, l" in a paragraph that `request` begins; nothing when the
// command has none.
void appendAliases(Page& page, const CommandRef& command, std::string_view request) {
  // The caller picks the request because the surroundings differ: ".PP" opens a paragraph in
  // DESCRIPTION, but would end the indentation of an entry in COMMANDS, where ".br" is used.
  if (command.aliasCount() == 0) return;
  page.request(request).raw("Aliases: ");
  for (std::size_t i = 0; i < command.aliasCount(); ++i) {
    page.raw(i > 0 ? ", " : "").bold(command.alias(i));
  }
  page.endLine();
}

void descriptionSection(const CommandRef& command, Page& page) {
  std::string_view description = trimRightSpace(command.longDescription());
  // If both descriptions are empty and there are no aliases, nothing is written and the section is
  // dropped.
  if (description.empty()) description = trimRightSpace(command.shortDescription());
  page.text(description).endLine();
  appendAliases(page, command, ".PP");
}

void commandsSection(std::span<const CommandRef> path, const std::vector<CommandRef>& children,
                     Page& page) {
  // The span cannot grow, so a copy takes each child in turn to form the name of its page.
  std::vector<CommandRef> childPath(path.begin(), path.end());
  for (const CommandRef& child : children) {
    page.request(".TP").bold(child.name()).endLine();
    page.text(trimRightSpace(child.shortDescription())).endLine();
    childPath.push_back(child);
    // The request .RB alternates roman and bold, which gives "(notes-list(1))" with only the name
    // in bold.
    page.startRequest(".RB ( ").text(pageName(childPath), true).raw(" (1))").endLine();
    childPath.pop_back();
    appendAliases(page, child, ".br");
  }
}

void seeAlsoSection(std::span<const CommandRef> path, const std::vector<CommandRef>& children,
                    Page& page) {
  std::vector<std::string> names;
  // The parent comes first, then the children; the root has no parent, and without visible
  // children it gets no SEE ALSO section at all.
  if (path.size() > 1) names.push_back(pageName(path.first(path.size() - 1)));
  std::vector<CommandRef> childPath(path.begin(), path.end());
  for (const CommandRef& child : children) {
    childPath.push_back(child);
    names.push_back(pageName(childPath));
    childPath.pop_back();
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    appendReference(page, names[i], i + 1 < names.size() ? "," : "");
  }
}

Status Writer::writePage(std::span<const CommandRef> path) {
  const CommandRef& command = path.back();
  Run run;
  run.path.assign(path.begin(), path.end());
  if (auto error = collectOptions(run.path, run, &info_.env)) {
    return Error(concat({"manual page of ", quoteText(commandLine(path)), ": ", error->message()}));
  }
  // Both lists point into run.options.options, so `run` must stay alive and its options unmoved
  // until the sections are written.
  std::vector<const OptionSpec*> own;
  std::vector<const OptionSpec*> inherited;
  for (const OptionSpec& option : run.options.options) {
    (option.inherited ? inherited : own).push_back(&option);
  }
  const std::vector<CommandRef> children = visibleChildren(command);

  // Each section is written on its own, the characters it names gathered.
  std::set<char32_t> glyphs;
  std::vector<Section> sections;
  // Each section starts with an empty Page, so its first line counts as a line start and gets the
  // guard against control characters. The calls below fix the order of sections on the page.
  const auto section = [&](std::string title, auto&& write) {
    Page page;
    write(page);
    glyphs.insert(page.glyphs().begin(), page.glyphs().end());
    sections.push_back({std::move(title), page.roff()});
  };
  section("NAME", [&](Page& page) { nameSection(path, page); });
  section("SYNOPSIS", [&](Page& page) {
    synopsisSection(path, children, anyVisible(own) || anyVisible(inherited), page);
  });
  section("DESCRIPTION", [&](Page& page) { descriptionSection(command, page); });
  section("OPTIONS", [&](Page& page) {
    appendOptionEntries(page, own);
    // Without this test, inherited options that are all hidden would leave a subheading with
    // nothing under it.
    if (anyVisible(inherited)) {
      page.request(".SS \"Inherited options\"");
      appendOptionEntries(page, inherited);
    }
  });
  section("COMMANDS", [&](Page& page) { commandsSection(path, children, page); });
  section("SEE ALSO", [&](Page& page) { seeAlsoSection(path, children, page); });

  // The reference stays valid because the list does not grow again before this function returns;
  // the children's pages are added later.
  ManualPage& written = out_.emplace_back();
  written.name = pageName(path);
  Fragment fragment;
  for (const ManualFragment& given : info_.fragments) {
    // If several fragments name the same page, the last one given is used and the others are not
    // merged.
    if (given.page == written.name) fragment = splitFragment(given.roff);
  }
  mergeFragment(sections, fragment);

  Page head;
  std::string title;
  for (const char c : written.name) {
    // Changes ASCII letters only and ignores the locale: "notes-list" becomes "NOTES-LIST", and
    // bytes of other characters pass through unharmed.
    title += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  head.raw(".TH")
      .argument(title)
      .argument("1")
      .argument(info_.date)
      .argument(concat({CommandRef(tree_, 0).name(), " ", info_.version}))
      .argument("User Commands")
      .endLine()
      .request(".\\\" Made from the program's command tree by its manual generator.")
      .request(".\\\" Paragraphs are left-aligned: justified, long words stretch the lines.")
      .request(".ad l");
  // Title, date and version may name glyphs as well, so they must join the set before the
  // fallbacks are written.
  glyphs.insert(head.glyphs().begin(), head.glyphs().end());
  if (!glyphs.empty()) {
    head.request(".\\\" Devices without these characters show their code points.");
  }
  // The set is sorted by code point, so the fallback lines come in the same order in each build.
  for (const char32_t c : glyphs) {
    const std::string name = concat({"\\[u", hexDigits(c), "]"});
    // Defines the character as its code point only if the output device lacks it; without the
    // condition the text would replace glyphs that the device can show.
    head.request(concat({".if !c ", name, " .char ", name, " <U+", hexDigits(c), ">"}));
  }
  written.roff = head.roff() + fragment.preamble;
  for (const Section& s : sections) {
    // Drops sections nobody filled, such as COMMANDS for a command without children. Since this
    // runs after the merge, a fragment can still give such a section its content.
    if (s.roff.empty()) continue;
    const bool blank = s.title.find(' ') != std::string::npos;
    written.roff += concat({".SH ", blank ? "\"" : "", s.title, blank ? "\"" : "", "\n", s.roff});
  }
  return {};
}

// Adds to `out` without clearing it, and may have added part of the file when it fails.
Status readFile(const char* path, std::string& out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(concat({"open ", path, ": ", describeErrno(errno)}));
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the call before any data came; that is no failure, so the read is
      // repeated.
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      return Error(concat({"read ", path, ": ", describeErrno(error)}));
    }
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return {};
}

Status writeFile(const std::string& path, std::string_view bytes) {
  // An existing page is emptied at once, so a write that fails later leaves a partial file behind.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error(concat({"open ", path, ": ", describeErrno(errno)}));
  Status error = FdSink(fd, path).write(bytes);
  // Some file systems report a failed write only on close. An earlier write error is kept, as it
  // is nearer to the cause.
  if (::close(fd) != 0 && !error)
    error = Error(concat({"close ", path, ": ", describeErrno(errno)}));
  return error;
}

Status writeManual(const Tree& tree, std::span<const char* const> args) {
  if (args.size() < 3) return Error("usage: FOLDER VERSION DATE [FRAGMENT.roff...]");
  const std::string_view folder = args[0];
  // Sized once and never grown: the fragments hold views into these strings, and moving a short
  // string would move its bytes and leave the view dangling.
  std::vector<std::string> texts(args.size() - 3);
  std::vector<ManualFragment> fragments;
  for (std::size_t i = 3; i < args.size(); ++i) {
    std::string_view name = args[i];
    // "man/notes-list.roff" becomes "notes-list.roff". Without a slash rfind gives npos, and npos
    // + 1 wraps to 0, which keeps the whole word.
    name = name.substr(name.rfind('/') + 1);
    if (!name.ends_with(".roff")) {
      return Error(concat({"fragment ", args[i], ": not named <page>.roff"}));
    }
    if (auto error = readFile(args[i], texts[i - 3])) return error;
    fragments.push_back({name.substr(0, name.size() - 5), texts[i - 3]});
  }
  const ManualInfo info{args[1], args[2], manualEnvironment, fragments};
  std::vector<ManualPage> pages;
  if (auto error = renderManualPages(tree, info, pages)) return error;
  for (const ManualPage& page : pages) {
    // The folder must exist already, since opening a file does not create it. Pages written before
    // a failure stay in place.
    if (auto error = writeFile(concat({folder, "/", page.name, ".1"}), page.roff)) return error;
  }
  return {};
}

}  // namespace

Status renderManualPages(const Tree& tree, const ManualInfo& info, std::vector<ManualPage>& out) {
  out.clear();
  std::vector<CommandRef> path{CommandRef(tree, 0)};
  if (auto error = Writer(tree, info, out).visit(path)) return error;
  // Can be checked only once all names are known. A fragment for a hidden command fails here too,
  // because that command has no page.
  for (const ManualFragment& fragment : info.fragments) {
    if (std::none_of(out.begin(), out.end(),
                     [&](const ManualPage& page) { return page.name == fragment.page; })) {
      return Error(concat({"manual fragment of ", quoteText(fragment.page), ": no such page"}));
    }
  }
  return {};
}

const char* manualEnvironment(const char* name) {
  // A fixed answer in place of the real environment keeps the pages independent of the machine
  // that builds them.
  return std::string_view(name) == "HOME" ? "$HOME" : nullptr;
}

int manualMain(const Tree& tree, int argc, const char* const* argv) {
  // A negative count would turn into a huge size when cast.
  const std::span<const char* const> args(argv, static_cast<std::size_t>(std::max(argc, 0)));
  const std::string_view program = args.empty() ? "manual" : args[0];
  // A process can be started without even its own name, and subspan(1) of an empty span is
  // undefined.
  Status error = writeManual(tree, args.empty() ? args : args.subspan(1));
  if (!error) return 0;
  // The result of this write is ignored, as there is nowhere left to report it; the exit status
  // still tells of the failure.
  FdSink err(STDERR_FILENO, "/dev/stderr");
  (void)err.write(concat({program, ": ", error->message(), "\n"}));
  return 1;
}

}  // namespace mnem::cli
