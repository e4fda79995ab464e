// The executable is built without exceptions. The standard library still
// calls its throwing helpers on a size no program of sane input reaches (a
// string or vector beyond the address space, an empty std::function called);
// these definitions end the process with a message instead. Defining them
// here also leaves the exception runtime out of the executable, whose start-up
// would otherwise allocate an emergency pool for exceptions never thrown.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what) {
  static constexpr char kPrefix[] = "mnem: fatal: ";
  (void)::write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  (void)::write(STDERR_FILENO, what, std::strlen(what));
  (void)::write(STDERR_FILENO, "\n", 1);
  std::abort();
}

}  // namespace

// NOLINTBEGIN(cert-dcl58-cpp,bugprone-reserved-identifier,readability-identifier-naming,cert-dcl50-cpp)
// The library's own hooks, replaced on purpose.
namespace std {

void __throw_bad_alloc() {
  fail("out of memory");
}
void __throw_bad_array_new_length() {
  fail("array length out of range");
}
void __throw_bad_function_call() {
  fail("empty function called");
}
void __throw_length_error(const char* what) {
  fail(what);
}
void __throw_logic_error(const char* what) {
  fail(what);
}
void __throw_out_of_range(const char* what) {
  fail(what);
}
void __throw_out_of_range_fmt(const char* format, ...) {
  fail(format);
}
void __throw_invalid_argument(const char* what) {
  fail(what);
}

}  // namespace std
// NOLINTEND(cert-dcl58-cpp,bugprone-reserved-identifier,readability-identifier-naming,cert-dcl50-cpp)
