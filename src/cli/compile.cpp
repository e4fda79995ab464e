#include "cli/compile.h"

namespace mnem::cli::compiled {

void setOptionHooks(OptionHooks& hooks, const ValueKind* kind, void* target, CheckValue validate,
                    CompleteValue complete, ComputeDefault defaultFrom) {
  hooks = {kind, target, validate, complete, defaultFrom};
}

void setCommandHooks(CommandHooks& hooks, std::span<const std::uint32_t> block, const char* texts,
                     Action action, CompleteValue completeArgs) {
  hooks.block = block;
  hooks.texts = texts;
  hooks.action = action;
  hooks.completeArgs = completeArgs;
}

}  // namespace mnem::cli::compiled
