// Must not compile: a declaration's text built at run time would be a view
// of a string that is gone by the time the tree is read.
#include <string>

#include "cli/compile.h"

namespace {

const long long kMax = 1000;
const std::string kUsage = "at most " + std::to_string(kMax) + " notes";

constexpr mnem::cli::IntOption kLimit{.longName = "limit", .usage = kUsage, .max = kMax};
constexpr mnem::cli::Command kRoot{
    .use = "app", .shortDescription = "App", .options = mnem::cli::options<kLimit>};

}  // namespace

const mnem::cli::Tree& tree() {
  return mnem::cli::CompiledTree<kRoot>::tree();
}
