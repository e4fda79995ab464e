#include "cli/compile.h"

namespace mnem::cli::compiled {

void setOptionHooks(OptionHooks& hooks, void* target, Validator validate, Completer complete,
                    DefaultFrom defaultFrom) {
  hooks = {target, validate, complete, defaultFrom};
}

void setCommandHooks(CommandHooks& hooks, Action action, Completer completeArgs) {
  hooks.action = action;
  hooks.completeArgs = completeArgs;
}

}  // namespace mnem::cli::compiled
