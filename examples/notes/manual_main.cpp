// Writes the manual pages of `notes` at build time (CMakeLists.txt).
#include "cli/manual.h"
#include "root.h"

int main(int argc, char** argv) {
  return mnem::cli::manualMain(notes::tree(), argc, argv);
}
