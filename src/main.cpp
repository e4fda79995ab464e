#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "cmd/root.h"

namespace {

int runWithArguments(int argc, char** argv) {
  std::vector<std::string_view> args;
  if (argc > 1) {
    args.reserve(static_cast<std::size_t>(argc) - 1);
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], std::strlen(argv[i]));
  }
  return mnem::cmd::Execute(args);
}

}  // namespace

int main(int argc, char** argv) {
  mnem::cmd::init();
  const int status = runWithArguments(argc, argv);
  // Every byte has been written by now (nothing is buffered), and nothing
  // registered for exit needs to run: ending here skips the C library's
  // teardown, which would only flush empty buffers.
#ifdef MNEM_SANITIZED
  return status;  // the leak checker runs at exit
#else
  ::_exit(status);
#endif
}
