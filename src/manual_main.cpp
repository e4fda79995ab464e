// Writes mnem's manual pages at build time (cmake/install.cmake); mnem
// itself has no command for it.
#include "cli/manual.h"
#include "cmd/root.h"

int main(int argc, char** argv) {
  return mnem::cli::manualMain(mnem::cmd::programTree(), argc, argv);
}
