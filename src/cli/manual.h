// Manual pages made from a compiled tree: one for the root and one for each
// visible command below it, in roff for man(7). A program's build runs a
// small program of its own that calls `manualMain` with its tree; the
// program itself answers no command line differently for it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/error.h"
#include "cli/output.h"

namespace mnem::cli {

// Hand-written roff for one page, added to what the tree gives. Lines before
// its first ".SH" go after the page's header (requests, comments). A section
// NAME or DESCRIPTION takes the place of the generated one; a section
// SYNOPSIS, OPTIONS, COMMANDS or SEE ALSO follows the generated entries of
// that section; any other section comes after COMMANDS, before SEE ALSO, in
// the order written.
struct ManualFragment {
  std::string_view page;  // the page's name: "notes-list"
  std::string_view roff;
};

struct ManualInfo {
  std::string_view version;  // the footer reads "<program> <version>"
  std::string_view date;     // the header's date, e.g. the release's "2024-05-01"
  // What option defaults computed from the environment are computed in.
  Environment env;
  std::span<const ManualFragment> fragments{};
};

struct ManualPage {
  std::string name;  // the commands' names from the root, joined by '-'
  std::string roff;
};

// The pages of the root and of every visible command, depth-first in the
// tree's order; a hidden command's page and its commands' are left out. The
// same tree and info give the same bytes. Texts of the tree are escaped for
// roff; a character outside ASCII is written as a named glyph, with a
// fallback for output devices that lack it ("<U+7B14>"), and a control
// character or a byte outside a valid UTF-8 sequence as U+FFFD. Fails when
// a default cannot be computed or a fragment names no page.
Status renderManualPages(const Tree& tree, const ManualInfo& info, std::vector<ManualPage>& out);

// The environment of a manual: HOME reads "$HOME", every other variable is
// unset, so that a default computed from HOME shows as "$HOME/...".
const char* manualEnvironment(const char* name);

// The entry of a program that writes the pages of `tree`:
//   PROGRAM FOLDER VERSION DATE [FRAGMENT...]
// writes FOLDER/<page>.1 for each page; FRAGMENT is a file of hand-written
// roff named <page>.roff. Failures go to standard error; returns the exit
// status.
int manualMain(const Tree& tree, int argc, const char* const* argv);

}  // namespace mnem::cli
