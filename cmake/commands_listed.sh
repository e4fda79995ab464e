#!/bin/bash
# Every command declared in a header of src/cmd/ is in a list of commands
# there (the root's, or a command's children): one declared and not listed
# would be compiled and never reachable. The build runs this and stops on a
# failure, naming the command and its file.
set -u
dir=$1
status=0
# Declared with its type before its name, or as `auto name = cli::Command{...}`:
# "file:name" each.
declared=$( (grep -Ho 'cli::Command [A-Za-z0-9_]\+ *[{=]' "$dir"/*.h "$dir"/*.cpp | sed 's/:cli::Command / /'
             grep -Ho 'auto [A-Za-z0-9_]\+ *= *\(mnem::\)\?cli::Command *{' "$dir"/*.h "$dir"/*.cpp | sed 's/:auto / /') |
           awk '{print $1 ":" $2}' | tr -d '{= ')
for entry in $declared; do
    file=${entry%:*} name=${entry##*:}
    case $name in kRoot) continue ;; esac
    # A comment that names it lists nothing.
    if ! sed 's|//.*||' "$dir"/*.h "$dir"/*.cpp | grep -q "cli::commands<[^>]*\b$name\b"; then
        echo "FAIL: $name (${file##*/}) is declared but in no list of commands (add it to the root's cli::commands<...> in src/cmd/commands.cpp, or to its parent's children)"
        status=1
    fi
done
((status)) || echo "all listed"
exit $status
