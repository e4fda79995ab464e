#include <string_view>
#include <vector>

#include "cmd/root.h"

int main(int argc, char** argv) {
  mnem::cmd::init();
  // The arguments after the program name; none when even that is missing.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return mnem::cmd::Execute(args);
}
