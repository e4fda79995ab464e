/*
 * Stores the pointers that a compiled command's code passes in as arguments.
 */
#include "cli/compile.h"

namespace mnem::cli::compiled {

void setOptionHooks(OptionHooks& hooks, const ValueKind* kind, void* target, CheckValue validate,
                    CompleteValue complete, ComputeDefault defaultFrom) {
  hooks = {kind, target, validate, complete, defaultFrom};
}

// Leaves the two spans of options alone; HookSet sets them once `describe` returns.
void setCommandHooks(CommandHooks& hooks, const void* block, Action action,
                     CompleteValue completeArgs) {
  hooks.block = static_cast<const unsigned char*>(block);
  hooks.action = action;
  hooks.completeArgs = completeArgs;
}

}  // namespace mnem::cli::compiled
