// Must not compile, whichever FAULT_... is defined: each is one fault of a
// declared tree that the compiler refuses, naming the command and the
// option (tests/CMakeLists.txt holds the message each one must give).
#include <string>

#include "cli/compile.h"

namespace cli = mnem::cli;

namespace {

bool verbose = false;
long long limit = 0;

cli::Status act(const cli::Run&, cli::Arguments, cli::Io&) {
  return {};
}

// A persistent option of kApp, so kList inherits it. The inherited-name, inherited-shorthand and
// shared-variable faults each clash with one part of it.
constexpr cli::BoolOption kVerbose{
    .target = &verbose, .longName = "verbose", .shorthand = "v", .usage = "talk more"};

#if defined(FAULT_choice_default)
// The default "xml" is not one of the two choices, title and created.
constexpr cli::ChoiceOption kBad{
    .longName = "sort", .usage = "order", .defaultValue = "xml", .choices = "title created"};
#elif defined(FAULT_int_default)
// The range is 1 to 500 and no default is written, so the default left in place is the fault.
constexpr cli::IntOption kBad{.longName = "limit", .usage = "at most", .min = 1, .max = 500};
#elif defined(FAULT_inherited_shorthand)
// Only the shorthand repeats the inherited option's; the long names differ.
constexpr cli::BoolOption kBad{.longName = "very", .shorthand = "v", .usage = "very"};
#elif defined(FAULT_inherited_long_name)
// The kinds differ, text against boolean, but the long name alone is enough to clash.
constexpr cli::TextOption kBad{.longName = "verbose", .usage = "again"};
#elif defined(FAULT_long_name_blank)
constexpr cli::BoolOption kBad{.longName = "dry run", .usage = "pretend"};
#elif defined(FAULT_long_name_dash)
constexpr cli::BoolOption kBad{.longName = "-x", .usage = "x"};
#elif defined(FAULT_shorthand_equals)
// An equals sign already separates a shorthand from its value, as in -o=x.
constexpr cli::BoolOption kBad{.longName = "equal", .shorthand = "=", .usage = "x"};
#elif defined(FAULT_duplicate_choice)
constexpr cli::ChoiceOption kBad{
    .longName = "sort", .usage = "order", .choices = "title date title"};
#elif defined(FAULT_empty_choice)
// The two blanks between title and date enclose an empty choice.
constexpr cli::ChoiceOption kBad{.longName = "sort", .usage = "order", .choices = "title  date"};
#elif defined(FAULT_no_choices)
constexpr cli::ChoiceOption kBad{.longName = "sort", .usage = "order"};
#elif defined(FAULT_shared_variable)
// Both names are new here; what is shared is the variable that the inherited option already writes
// to.
constexpr cli::BoolOption kBad{.target = &verbose, .longName = "loud", .usage = "louder"};
#elif defined(FAULT_negatable_int)
constexpr cli::IntOption kBad{.longName = "limit", .usage = "at most", .negatable = true};
#elif defined(FAULT_variable_name)
constexpr cli::IntOption kBad{.longName = "count", .usage = "how many", .env = "APP-COUNT"};
#elif defined(FAULT_no_usage)
constexpr cli::IntOption kBad{.target = &limit, .longName = "count"};
#else
// Used when the fault lies in a command, a group, the list of children or a call, so that the
// option adds no second fault.
constexpr cli::BoolOption kBad{.longName = "fine", .usage = "a sound option"};
#endif

#if defined(FAULT_alias_dash)
constexpr cli::Command kList{
    .use = "list", .shortDescription = "List", .aliases = "-l", .options = cli::options<kBad>};
#elif defined(FAULT_no_description)
constexpr cli::Command kList{.use = "list", .options = cli::options<kBad>, .action = act};
#elif defined(FAULT_group_unknown)
// Commas separate the groups. The first names kList's own option and the inherited one; the second
// names an option that neither command declares.
constexpr cli::Command kList{.use = "list",
                             .shortDescription = "List",
                             .options = cli::options<kBad>,
                             .action = act,
                             .exclusive = "fine verbose, fine nosuch"};
#elif defined(FAULT_group_of_one)
constexpr cli::Command kList{.use = "list",
                             .shortDescription = "List",
                             .options = cli::options<kBad>,
                             .action = act,
                             .oneRequired = "fine"};
#else
constexpr cli::Command kList{
    .use = "list", .shortDescription = "List", .options = cli::options<kBad>, .action = act};
#endif

#if defined(FAULT_listed_twice)
constexpr cli::Command kApp{.use = "app",
                            .shortDescription = "App",
                            .persistentOptions = cli::options<kVerbose>,
                            .children = cli::commands<kList, kList>};
#else
constexpr cli::Command kApp{.use = "app",
                            .shortDescription = "App",
                            .persistentOptions = cli::options<kVerbose>,
                            .children = cli::commands<kList>};
#endif

}  // namespace

// A template's members are instantiated only where they are used, so this function is what has the
// whole tree compiled, inherited options included.
const cli::Tree& tree() {
#if defined(FAULT_dropped_status)
  // The call stands as a statement of its own, and its unused Status is the fault.
  act({}, {}, *static_cast<cli::Io*>(nullptr));
#endif
  return cli::CompiledTree<kApp>::tree();
}
