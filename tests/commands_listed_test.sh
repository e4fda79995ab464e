#!/bin/bash
# Every command declared in a header of src/cmd/ is in a list of commands
# there (the root's, or a command's children): one declared and not listed
# would be compiled and never reachable.
set -u
dir=$1
status=0
# Declared with its type before its name, or as `auto name = cli::Command{...}`.
declared=$( (grep -ho 'cli::Command [A-Za-z0-9_]\+ *[{=]' "$dir"/*.h "$dir"/*.cpp | awk '{print $2}'
             grep -ho 'auto [A-Za-z0-9_]\+ *= *\(mnem::\)\?cli::Command *{' "$dir"/*.h "$dir"/*.cpp | awk '{print $2}') |
           tr -d '{= ')
for name in $declared; do
    case $name in kRoot) continue ;; esac
    # A comment that names it lists nothing.
    if ! sed 's|//.*||' "$dir"/*.h "$dir"/*.cpp | grep -q "cli::commands<[^>]*\b$name\b"; then
        echo "FAIL: $name is declared but in no list of commands (add it to the root's cli::commands<...> in src/cmd/commands.cpp, or to its parent's children)"
        status=1
    fi
done
((status)) || echo "all listed"
exit $status
