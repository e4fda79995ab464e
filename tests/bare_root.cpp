// The program `mnem-root`: mnem's root without the commands of src/cmd/,
// in place of src/cmd/commands.cpp. The tests of the root's grammar, texts,
// faults and limits run it, so that a command added to mnem changes none
// of what they check.
#include "cmd/root.h"
#include "root_run.h"

const mnem::cli::Tree& mnem::cmd::programTree() {
  return testing::bareRootTree();
}
