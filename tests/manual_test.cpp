/*
 * Checks the roff pages made from a command tree, first in memory and then as files. The in-memory
 * cases render the `app` tree with a fixed version and date, pick a page by name and look for runs
 * of lines in it, so text around those runs may change freely. Some add hand-written fragments and
 * check where their sections end up. The last cases call the generator's entry point with an
 * argument list and look at its status and at the files in a temporary folder.
 */
#include "cli/manual.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/compile.h"
#include "temp_folder.h"

namespace mnem::cli {
namespace {

// The default is computed from the environment passed in, and a missing HOME gives `/app` rather
// than a string built from null. With the environment for manuals the page reads `$HOME/app`, so
// no real home folder gets into it.
std::string homeFolder(const Environment& env) {
  const char* home = env("HOME");
  return std::string(home != nullptr ? home : "") + "/app";
}

// A small tree with one of each thing a page shows: the root only groups
// its commands and has a long description that needs escaping; `list` has
// aliases and options with a range, a lower bound, choices and defaults;
// `secret` is hidden, with a command of its own; `tag add` is two levels
// down.
constexpr TextOption homeDir{
    .longName = "home-dir", .usage = "the `folder` of the app", .defaultFrom = homeFolder};
constexpr IntOption limit{.longName = "limit",
                          .shorthand = "n",
                          .usage = "at most `count` rows",
                          .defaultValue = 10,
                          .min = 1,
                          .max = 100};
// A default of 0 gets no Default line, but a bound of 0 is still a bound: the page says `At least
// 0`.
constexpr IntOption depth{.longName = "depth", .usage = "how deep", .min = 0};
// The choices are one string split at spaces; the page lists them as `name` and `size`.
constexpr ChoiceOption sort{
    .longName = "sort", .usage = "sort by `key`", .defaultValue = "name", .choices = "name size"};
// The control byte and the byte that is not UTF-8 each become U+FFFD on the page. The space after
// `\x01` is needed: without it, the `b` of `byte` would be read as another hex digit.
constexpr TextOption separator{
    .longName = "sep", .usage = "bad \x01 byte \xff here", .defaultValue = "a\\b"};
constexpr BoolOption hiddenOption{.longName = "trace", .usage = "trace it", .hidden = true};

Status run(const Run&, Arguments, Io&) {
  return {};
}

constexpr Command kList{.use = "list [pattern]",
                        .shortDescription = "List - things",
                        .aliases = "ls l",
                        .options = options<limit, depth, sort, separator, hiddenOption>,
                        .action = run};
constexpr Command kInner{.use = "inner", .shortDescription = "Inside", .action = run};
// Only the parent is marked hidden. Its child `inner` is not, so the tests can tell that hiding a
// command takes everything below it along.
constexpr Command kSecret{.use = "secret",
                          .shortDescription = "Not for you",
                          .children = commands<kInner>,
                          .hidden = true};
constexpr Command kTagAdd{.use = "add NAME", .shortDescription = "Tag it", .action = run};
constexpr Command kTag{.use = "tag", .shortDescription = "Tags", .children = commands<kTagAdd>};
// Each line of the long description needs care in roff. A dot or a quote at the start of a line
// would make it a request, so `\&` goes before it; a backslash becomes `\e`, a hyphen `\-`, the
// empty line `.sp`, and the last line starts with a character outside ASCII.
constexpr Command kApp{
    .use = "app",
    .shortDescription = "Does things",
    .longDescription = ".starts with a dot\n'quoted line\nback\\slash and a-hyphen\n\n知 at last",
    .persistentOptions = options<homeDir>,
    .children = commands<kList, kSecret, kTag>};

const Tree& appTree() {
  return CompiledTree<kApp>::tree();
}

// An EXPECT is used because an ASSERT returns without a value and so does not compile in a
// function that returns pages.
std::vector<ManualPage> pagesOf(std::span<const ManualFragment> fragments = {}) {
  std::vector<ManualPage> pages;
  const ManualInfo info{"1.2.3", "2024-05-01", manualEnvironment, fragments};
  const Status error = renderManualPages(appTree(), info, pages);
  EXPECT_FALSE(error) << error->message();
  return pages;
}

// The result refers into `pages`, so the caller must keep that vector in a variable. When no page
// has the name, the failure is recorded and an empty text returned, since the end iterator must
// not be dereferenced.
const std::string& roffOf(const std::vector<ManualPage>& pages, std::string_view name) {
  const auto found = std::find_if(pages.begin(), pages.end(),
                                  [&](const ManualPage& page) { return page.name == name; });
  EXPECT_NE(found, pages.end()) << name;
  static const std::string kNone;
  return found == pages.end() ? kNone : found->roff;
}

// A parent comes before its children, and a command's children before its next sibling. Neither
// `secret` nor the command below it has a page.
TEST(ManualPages, OneForEachVisibleCommandDepthFirst) {
  std::vector<std::string> names;
  for (const ManualPage& page : pagesOf()) names.push_back(page.name);
  EXPECT_EQ(names, (std::vector<std::string>{"app", "app-list", "app-tag", "app-tag-add"}));
}

struct PageCase {
  std::string_view what;
  std::string_view page;
  std::string_view roff;  // a run of lines the page holds
};

TEST(ManualPages, Contents) {
  // The size must match the rows: one row too many does not compile, and one too few leaves an
  // entry without a page name, which roffOf reports as a failure.
  static constexpr std::array<PageCase, 17> kCases = {{
      {"header, hyphens kept in the date", "app-tag-add",
       ".TH APP-TAG-ADD 1 2024-05-01 \"app 1.2.3\" \"User Commands\"\n"},
      {"name", "app-list", ".SH NAME\napp\\-list \\- List \\- things\n.SH SYNOPSIS\n"},
      {"a root of commands", "app", ".SH SYNOPSIS\n\\fBapp\\fR [command]\n.SH DESCRIPTION\n"},
      {"synopsis with the use line", "app-list", "\\fBapp list\\fR [pattern] [flags]\n"},
      {"description escaped", "app",
       ".SH DESCRIPTION\n\\&.starts with a dot\n\\&'quoted line\n"
       "back\\eslash and a\\-hyphen\n.sp\n\\[u77E5] at last\n.SH OPTIONS\n"},
      {"a glyph's fallback", "app", ".if !c \\[u77E5] .char \\[u77E5] <U+77E5>\n"},
      {"aliases", "app-list", ".PP\nAliases: \\fBls\\fR, \\fBl\\fR\n"},
      {"a range and a default", "app-list",
       ".TP\n\\fB\\-n\\fR, \\fB\\-\\-limit\\fR \\fIcount\\fR\nat most \\fIcount\\fR rows\n"
       ".br\nDefault: \\%\\fB10\\fR\n.br\nFrom \\fB1\\fR to \\fB100\\fR\n"},
      {"a lower bound, no default", "app-list",
       ".TP\n\\fB\\-\\-depth\\fR \\fIint\\fR\nhow deep\n.br\nAt least \\fB0\\fR\n"},
      {"a choice", "app-list",
       "sort by \\fIkey\\fR\n.br\nDefault: \\%\\fB\\(dqname\\(dq\\fR\n"
       ".br\nOne of: \\fBname\\fR, \\fBsize\\fR\n"},
      {"control and invalid bytes, a backslash in a default", "app-list",
       "bad \\[uFFFD] byte \\[uFFFD] here\n.br\nDefault: \\%\\fB\\(dqa\\e\\eb\\(dq\\fR\n"},
      {"inherited options, the default from HOME", "app-list",
       ".SS \"Inherited options\"\n.TP\n\\fB\\-\\-home\\-dir\\fR \\fIfolder\\fR\n"
       "the \\fIfolder\\fR of the app\n.br\nDefault: \\%\\fB\\(dq$HOME/app\\(dq\\fR\n"},
      {"the help option, a root's own", "app",
       ".SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nhelp for app\n"
       ".TP\n\\fB\\-\\-home\\-dir\\fR"},
      {"commands, each a reference", "app",
       ".SH COMMANDS\n.TP\n\\fBlist\\fR\nList \\- things\n.RB ( app\\-list (1))\n"
       ".br\nAliases: \\fBls\\fR, \\fBl\\fR\n.TP\n\\fBtag\\fR\nTags\n.RB ( app\\-tag (1))\n.SH "
       "\"SEE ALSO\"\n"},
      {"see also the children", "app",
       ".SH \"SEE ALSO\"\n.BR app\\-list (1),\n.BR app\\-tag (1)\n"},
      {"see also the parent and the children", "app-tag",
       ".SH \"SEE ALSO\"\n.BR app (1),\n.BR app\\-tag\\-add (1)\n"},
      {"a leaf's see also", "app-tag-add", ".SH \"SEE ALSO\"\n.BR app\\-tag (1)\n"},
  }};
  const std::vector<ManualPage> pages = pagesOf();
  for (const PageCase& c : kCases) {
    const std::string& roff = roffOf(pages, c.page);
    EXPECT_NE(roff.find(c.roff), std::string::npos) << c.what << ": " << c.page << " lacks\n"
                                                    << c.roff << "\nin\n"
                                                    << roff;
  }
}

TEST(ManualPages, HiddenThingsAreLeftOut) {
  const std::vector<ManualPage> pages = pagesOf();
  // The words are searched for anywhere in each page, so no visible name or text of the tree may
  // contain one of them.
  for (const std::string_view word : {"secret", "inner", "trace"}) {
    for (const ManualPage& page : pages) {
      EXPECT_EQ(page.roff.find(word), std::string::npos) << word << " in " << page.name;
    }
  }
}

TEST(ManualPages, FragmentsReplaceFollowAndAdd) {
  // The fragment has four parts with different fates: the lines before its first section go near
  // the top of the page, NAME takes the place of the generated section, EXIT STATUS is new and
  // lands just before SEE ALSO, and OPTIONS follows the generated options.
  const std::array<ManualFragment, 1> fragments = {{{"app",
                                                     ".\\\" hand-written\n"
                                                     ".SH NAME\napp \\- by hand\n"
                                                     ".SH \"EXIT STATUS\"\nZero.\n"
                                                     ".SH OPTIONS\nMore on options.\n"}}};
  const std::vector<ManualPage> pages = pagesOf(fragments);
  const std::string& roff = roffOf(pages, "app");
  // A missing text gives npos, the largest value, so a less-than check fails when its left-hand
  // text is absent.
  const auto at = [&](std::string_view text) { return roff.find(text); };
  EXPECT_NE(at(".ad l\n"), std::string::npos);
  EXPECT_LT(at(".ad l\n"), at(".\\\" hand-written\n"));
  EXPECT_LT(at(".\\\" hand-written\n"), at(".SH NAME\napp \\- by hand\n.SH SYNOPSIS\n"));
  // The root has a long description, so its short one would appear only in the generated NAME
  // section, which must be gone.
  EXPECT_EQ(at("Does things"), std::string::npos);
  EXPECT_LT(at(".RB ( app\\-list (1))"), at(".SH \"EXIT STATUS\"\nZero.\n.SH \"SEE ALSO\"\n"));
  EXPECT_LT(at("\\fB\\-\\-home\\-dir\\fR"), at("More on options.\n.SH COMMANDS\n"));
  // The check before this one would also hold if its right-hand text were missing, so its presence
  // is checked separately.
  EXPECT_NE(at("More on options.\n.SH COMMANDS\n"), std::string::npos);
}

TEST(ManualPages, AFragmentForNoPageIsAnError) {
  // This is the name the hidden command's page would have. A fragment for it must be reported, not
  // silently dropped.
  const std::array<ManualFragment, 1> fragments = {{{"app-secret", ".SH NAME\nx\n"}}};
  std::vector<ManualPage> pages;
  const Status error =
      renderManualPages(appTree(), {"1", "2024-05-01", manualEnvironment, fragments}, pages);
  // A Status that tests true holds an error. The ASSERT stops here otherwise, as the next line
  // dereferences it.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "manual fragment of \"app-secret\": no such page");
}

class ManualMain : public testing::TempFolderTest {
 protected:
  // The pointers refer to `words`, which outlives the call. The first entry is the program's name,
  // and no null pointer ends the array, so the count alone marks its end.
  int generate(const std::vector<std::string>& words) {
    std::vector<const char*> argv{"app-manual"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    return manualMain(appTree(), static_cast<int>(argv.size()), argv.data());
  }
  bool exists(const std::string& name) {
    struct stat info {};
    return ::stat((dir_ + "/" + name).c_str(), &info) == 0;
  }
};

TEST_F(ManualMain, WritesAPageForEachCommand) {
  ASSERT_EQ(generate({dir_, "1.2.3", "2024-05-01"}), 0);
  for (const char* page : {"app.1", "app-list.1", "app-tag.1", "app-tag-add.1"}) {
    EXPECT_TRUE(exists(page)) << page;
  }
  EXPECT_FALSE(exists("app-secret.1"));
}

// The fragment files named here do not exist, the third folder is missing, and the last call lacks
// the date; each must end with status 1.
TEST_F(ManualMain, FailsOnAMissingFragmentOrFolder) {
  EXPECT_EQ(generate({dir_, "1.2.3", "2024-05-01", dir_ + "/app.roff"}), 1);
  EXPECT_EQ(generate({dir_, "1.2.3", "2024-05-01", dir_ + "/app.txt"}), 1);
  EXPECT_EQ(generate({dir_ + "/missing", "1.2.3", "2024-05-01"}), 1);
  EXPECT_EQ(generate({dir_, "1.2.3"}), 1);
  // The folder itself was usable in some of these calls, so this shows that they failed before the
  // root's page was written.
  EXPECT_FALSE(exists("app.1"));
}

}  // namespace
}  // namespace mnem::cli
