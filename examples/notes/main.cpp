/*
 * Binds the process's streams, environment and words to one run of the command tree, whose status
 * becomes the exit status.
 */
#include <unistd.h>

#include <cstdlib>

#include "cli/output.h"
#include "root.h"

int main(int argc, char** argv) {
  mnem::cli::prepareStandardStreams();
  mnem::cli::FdSink out(STDOUT_FILENO, "/dev/stdout");
  mnem::cli::FdSink err(STDERR_FILENO, "/dev/stderr");
  mnem::cli::Io io{out, err, [](const char* name) { return std::getenv(name); }};
  // With an argc of 0 the range of words is empty.
  const int first = argc > 0 ? 1 : 0;  // the words after the program's name
  return notes::answer(notes::tree(), {argv + first, argv + argc}, io);
}
