#include "cmd/root.h"

int main(int argc, char** argv) {
  mnem::cmd::init();
  // The arguments after the program name; none when even that is missing.
  const int first = argc > 0 ? 1 : 0;
  return mnem::cmd::Execute(mnem::cmd::programTree(), {argv + first, argv + argc});
}
