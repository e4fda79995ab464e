#include <cstring>
#include <string_view>
#include <vector>

#include "cmd/root.h"

int main(int argc, char** argv) {
  mnem::cmd::init();
  std::vector<std::string_view> args;
  if (argc > 1) {
    args.reserve(static_cast<std::size_t>(argc) - 1);
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], std::strlen(argv[i]));
  }
  return mnem::cmd::Execute(args);
}
