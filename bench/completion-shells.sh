#!/usr/bin/env bash
# How long TAB takes in bash, zsh, fish, elvish and nushell with mnem's
# completion scripts, against the smallest completer each shell allows over
# the same answer, printed as the tables of bench/README.md.
#
#   bench/completion-shells.sh [COMPLETIONS_DIR]
#
# COMPLETIONS_DIR (default: build/default/completions/, which the build
# writes from the templates in completions/) holds the five scripts
# (mnem.bash, _mnem, mnem.fish, mnem.elv, mnem.nu); they are copied
# into a scratch prefix where `cmake --install` puts them, and each shell
# finds them there as it finds an installed mnem's. A stand-in mnem, first on
# PATH, answers every request with N note names and their descriptions
# (directive 4), all beginning with "note-20".
#
# A run: a new interactive shell in tmux (tests/shell/tty.sh), `mnem note-`
# typed, then TAB pressed, timed until the screen shows "mnem note-20" (the
# prefix the candidates share, inserted) before the cursor (bench/tty_timer.c).
# It is the shell's first TAB: loading the script on demand, as bash-completion,
# zsh and fish do, is part of it. Runs alternate with those of the smallest
# completer (in the start-up files written below). The time is the median of
# REPS runs (default 5; 3 when one takes over 5 s, 1 over 20 s); a run that
# takes more than TIMEOUT seconds (default 60) counts as "timeout".
#
# Then bash with a 40,000-character line and with a 30,000-character
# candidate: TAB as above, and the completion function alone, called as bash
# calls it but outside readline (at most 3 runs of each).
#
# SHELLS (default "bash zsh fish elvish nu") and SIZES (default "1000 10000")
# narrow the run. Installs what is missing first (scripts/setup.sh).
# No `set -e`: tty.sh's functions let commands fail (tmux with no server).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
completions=$(realpath "${1:-$root/build/default/completions}")
for file in mnem.bash _mnem mnem.fish mnem.elv mnem.nu; do
  [[ -f $completions/$file ]] || {
    echo "completion-shells.sh: no $file in $completions (cmake --preset default writes them)" >&2
    exit 2
  }
done
source "$root/scripts/setup.sh" build test || exit 1
reps=${REPS:-5}
timeout=${TIMEOUT:-60}
read -ra shells <<<"${SHELLS:-bash zsh fish elvish nu}"
read -ra sizes <<<"${SIZES:-1000 10000}"

tmp=$(mktemp -d)
source "$root/tests/shell/tty.sh"
gcc -O2 -o "$tmp/tty_timer" "$root/bench/tty_timer.c" || exit 1
nu=$(nu -c 'print $nu.current-exe')
system_path=/usr/local/bin:/usr/bin:/bin

# The scripts where `cmake --install` puts them (cmake/install.cmake).
prefix=$tmp/prefix
install -D -m 644 "$completions/mnem.bash" "$prefix/share/bash-completion/completions/mnem"
install -D -m 644 "$completions/_mnem" "$prefix/share/zsh/site-functions/_mnem"
install -D -m 644 "$completions/mnem.fish" "$prefix/share/fish/vendor_completions.d/mnem.fish"
install -D -m 644 "$completions/mnem.elv" "$prefix/share/elvish/lib/mnem.elv"
install -D -m 644 "$completions/mnem.nu" "$prefix/share/nushell/vendor/autoload/mnem.nu"
mkdir -p "$tmp/empty"
cd "$tmp/empty"

# The stand-in: prints the answer file it is given, and a summary line on
# standard error as mnem does.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/mnem" <<'SH'
#!/bin/sh
echo 'mnem: completion answered' >&2
exec cat "$MNEM_BENCH_ANSWER"
SH
chmod +x "$tmp/bin/mnem"

# answer N FILE: N candidates as a vault's notes would be named, dated from
# 2015 to 2024 (so that "note-20" is what they all share), some names and
# descriptions not ASCII, descriptions of mixed length.
answer() {
  awk -v n="$1" 'BEGIN {
    split("meeting-notes reading-list über-planung 笔记-索引 project-alpha café-recipes " \
      "weekly-review ideas journal retrospective", slug, " ")
    split("Weekly sync with the design team|Notes on the paper about graph search|" \
      "Überlegungen zur Planung des Quartals|关于知识图谱的读书笔记|Recipes collected in Lyon, " \
      "with variations and the shopping list for each|Todo|Retrospective of the release, what " \
      "went well and what did not|Journal", title, "|")
    for (i = 1; i <= n; i++)
      printf "note-%d-%02d-%02d-%s-%05d\t%s (%d links)\n", 2015 + i % 10, 1 + i * 7 % 12,
        1 + i * 13 % 28, slug[1 + i % 10], i, title[1 + i % 8], i % 17
    print ":4"
  }' >"$2"
}

# The start-up files of each shell, under home/SHELL.script for mnem's script
# as installed and home/SHELL.smallest for the smallest completer: one
# process of mnem, its lines handed to the shell's own filtering. Both have
# the prompt "$ " and nothing else of the user's.
home=$tmp/home

# rc SHELL FILE: writes FILE (a path in a home) in both homes of SHELL:
# standard input, then $rc_script in the script's home and $rc_smallest in
# the smallest completer's; empties both variables.
rc() {
  local common variant
  common=$(cat)
  for variant in script smallest; do
    mkdir -p "$(dirname "$home/$1.$variant/$2")"
    printf '%s\n' "$common" >"$home/$1.$variant/$2"
  done
  if [[ -n ${rc_script-} ]]; then printf '%s\n' "$rc_script" >>"$home/$1.script/$2"; fi
  if [[ -n ${rc_smallest-} ]]; then printf '%s\n' "$rc_smallest" >>"$home/$1.smallest/$2"; fi
  rc_script='' rc_smallest=''
}

# bash: bash-completion loaded, as Debian's ~/.bashrc does; it finds the
# script in $prefix on the first TAB (XDG_DATA_DIRS).
rc_smallest=$(cat <<'RC'
__mnem_smallest() {
  local out IFS=$'\n'
  local -a lines
  { out=$(mnem __complete "${COMP_WORDS[@]:1:COMP_CWORD}"); } 2>/dev/null
  mapfile -t lines <<<"$out"
  unset 'lines[-1]'
  COMPREPLY=($(compgen -W "${lines[*]%%$'\t'*}" -- "$2"))
}
complete -F __mnem_smallest mnem
RC
)
# Also sourced alone, for the completion functions timed outside readline.
printf '%s\n' "$rc_smallest" >"$tmp/smallest.bash"
rc_smallest=". $tmp/smallest.bash"
rc bash .bashrc <<'RC'
PS1='$ '
. /usr/share/bash-completion/bash_completion
RC

# zsh: compinit, which finds _mnem in $fpath.
echo 'setopt no_global_rcs' | rc zsh .zshenv
rc_script="fpath=($prefix/share/zsh/site-functions \$fpath)"
rc_smallest=$(cat <<'RC'
_mnem_smallest() {
  local -a lines
  lines=("${(@f)$(mnem __complete "${(@Q)words[2,CURRENT-1]}" "${(Q)PREFIX}" 2>/dev/null)}")
  compadd -- "${(@)lines[1,-2]%%$'\t'*}"
}
RC
)
rc zsh .zshrc <<'RC'
PS1='$ '
RC
# compinit after fpath is set, compdef after compinit.
cat >>"$home/zsh.script/.zshrc" <<'RC'
autoload -Uz compinit && compinit -d $HOME/.zcompdump
RC
cat >>"$home/zsh.smallest/.zshrc" <<'RC'
autoload -Uz compinit && compinit -d $HOME/.zcompdump
compdef _mnem_smallest mnem
RC

# fish: the script found in vendor_completions.d (XDG_DATA_DIRS). No
# autosuggestions, which would complete as the line is typed.
rc_smallest=$(cat <<'RC'
function __mnem_smallest
    mnem __complete (commandline -opc)[2..] (commandline -ct) 2>/dev/null | string match -rv '^:[0-9]+$'
end
complete -c mnem -f -a '(__mnem_smallest)'
RC
)
rc fish .config/fish/config.fish <<'RC'
function fish_prompt; echo -n '$ '; end
function fish_title; end
set -g fish_greeting
set -g fish_autosuggestion_enabled 0
RC
# The folder keeps fish from generating completions from man pages at start.
mkdir -p "$home"/fish.{script,smallest}/.local/share/fish/generated_completions

# elvish: `use mnem` finds the module in elvish/lib (XDG_DATA_DIRS). Only
# the words are taken: a tab in a candidate would be quoted, and TAB would
# then insert no prefix.
rc_script='use mnem'
rc_smallest=$(cat <<'RC'
use str
set edit:completion:arg-completer[mnem] = {|@w|
  mnem __complete $@w[1..] 2>/dev/null | from-lines | each {|l| str:split &max=2 "\t" $l | take 1 }
}
RC
)
rc elvish .config/elvish/rc.elv <<'RC'
set edit:prompt = { put '$ ' }
set edit:rprompt = { put '' }
RC
mkdir -p "$home"/elvish.{script,smallest}/run
chmod 700 "$home"/elvish.{script,smallest}/run

# nushell: the script run from nushell/vendor/autoload (XDG_DATA_DIRS).
rc_smallest=$(cat <<'RC'
$env.config.completions.external.completer = {|spans|
    ^mnem __complete ...($spans | skip 1) | complete | get stdout | lines | drop 1
    | parse "{value}\t{description}"
}
RC
)
rc nu .config/nushell/config.nu <<'RC'
$env.config.show_banner = false
$env.config.shell_integration.osc2 = false
$env.PROMPT_COMMAND = {|| '' }
$env.PROMPT_COMMAND_RIGHT = {|| '' }
$env.PROMPT_INDICATOR = '$ '
RC
rc nu .config/nushell/env.nu </dev/null

# start_shell SHELL VARIANT ANSWER_FILE: the shell, interactive in tmux, in
# $tmp/empty, with mnem's scripts found in $prefix for the variant "script".
start_shell() {
  local data=$tmp/empty
  [[ $2 == script ]] && data=$prefix/share
  local -a env=(HOME="$home/$1.$2" PATH="$tmp/bin:$system_path" XDG_DATA_DIRS="$data"
    MNEM_BENCH_ANSWER="$3")
  local -a command
  case $1 in
    bash) command=(bash --noprofile -i) ;;
    zsh) command=(zsh -i) env+=(ZDOTDIR="$home/$1.$2") ;;
    fish) command=(fish -i) ;;
    elvish) command=(elvish) env+=(XDG_RUNTIME_DIR="$home/$1.$2/run") ;;
    nu) command=("$nu" --no-history) ;;
  esac
  tty_start "${env[@]}" -- "${command[@]}"
}

# tab VARIANT SHELL ANSWER_FILE STEP...: the milliseconds that the
# tty_timer STEPs time in a new shell, or "timeout" (or "failed").
tab() {
  local shell_pid
  start_shell "$2" "$1" "$3"
  shell_pid=$(tty display-message -p -t tty '#{pane_pid}')
  "$tmp/tty_timer" "$tty_socket" "$timeout" wait '$' "${@:4}" || echo failed
  # A bash still in a completion function outlives the hang-up of tty_stop.
  kill -KILL "$shell_pid" 2>/dev/null
  tty_stop
}

# call VARIANT ANSWER_FILE LINE_FILE: the milliseconds that the completion
# function of the bash script (the installed one, or the smallest completer)
# takes for the line in LINE_FILE, cursor at its end, called as bash calls it
# on TAB but without readline, in a new bash; "timeout" (or "failed").
cat >"$tmp/call.bash" <<'SH'
. /usr/share/bash-completion/bash_completion
source "$1" || exit 1
line=$(<"$2")
read -ra COMP_WORDS <<<"$line"
COMP_LINE=$line COMP_POINT=${#line} COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_TYPE=9 COMP_KEY=9
registration=$(complete -p mnem) || exit 1
function=${registration#* -F } function=${function%% *}
start=${EPOCHREALTIME/./}
"$function" mnem "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
end=${EPOCHREALTIME/./}
((${#COMPREPLY[@]} > 0)) && awk -v us=$((end - start)) 'BEGIN { printf "%.1f\n", us / 1000 }'
SH
call() {
  local script=$prefix/share/bash-completion/completions/mnem
  [[ $1 == smallest ]] && script=$tmp/smallest.bash
  env -i HOME="$home/bash.$1" PATH="$tmp/bin:$system_path" LANG=C.UTF-8 MNEM_BENCH_ANSWER="$2" \
    timeout "$timeout" bash --norc --noprofile "$tmp/call.bash" "$script" "$3" 2>/dev/null
  case $? in
    0) ;;
    124) echo timeout ;;
    *) echo failed ;;
  esac
}

# median NUMBER...
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

number() { [[ $1 =~ ^[0-9.]+$ ]]; }

# compare KIND ARG...: runs `KIND script ARG...` and `KIND smallest ARG...`
# (tab or call) in turn, $reps times each, so that both meet the same load
# of the machine; sets the medians `script_ms` and `smallest_ms`, and
# `pair_ratio`, the median of the ratios of the pairs. A variant's first run
# that is no number ("timeout") ends its runs and is its result.
compare() {
  local kind=$1 i time
  shift
  local -a script=() smallest=() ratios=()
  script_ms='' smallest_ms='' pair_ratio=–
  for ((i = 0; i < reps; i++)); do
    if [[ -z $script_ms ]]; then
      time=$("$kind" script "$@")
      if number "$time"; then script+=("$time"); else script_ms=${time:-failed}; fi
    fi
    if [[ -z $smallest_ms ]]; then
      time=$("$kind" smallest "$@")
      if number "$time"; then smallest+=("$time"); else smallest_ms=${time:-failed}; fi
    fi
    # Slow runs tell enough in fewer pairs: 3 over 5 s, 1 over 20 s.
    if ((i == 0)) && [[ -z $script_ms ]]; then
      if at_most 20000 "${script[0]}"; then
        local reps=1
      elif ((reps > 3)) && at_most 5000 "${script[0]}"; then
        local reps=3
      fi
    fi
    if [[ -z $script_ms$smallest_ms ]]; then
      ratios+=("$(awk -v a="${script[-1]}" -v b="${smallest[-1]}" 'BEGIN { print a / b }')")
    fi
  done
  [[ -n $script_ms ]] || script_ms=$(median "${script[@]}")
  [[ -n $smallest_ms ]] || smallest_ms=$(median "${smallest[@]}")
  if ((${#ratios[@]} == reps)); then
    pair_ratio=$(median "${ratios[@]}" | awk '{ printf "%.2f", $1 }')
  fi
}

# seconds MS: "0.215 s", or MS itself when it is no number.
seconds() {
  if [[ $1 =~ ^[0-9.]+$ ]]; then
    awk -v ms="$1" 'BEGIN { printf "%.3f s", ms / 1000 }'
  else
    echo "$1"
  fi
}

# took MS: "takes 0.215 s", or "timed out" (after $timeout s).
took() {
  if [[ $1 == timeout ]]; then
    echo "timed out (${timeout} s)"
  elif [[ $1 =~ ^[0-9.]+$ ]]; then
    echo "takes $(seconds "$1")"
  else
    echo "$1"
  fi
}

# ratio A B: A / B to two decimals, or "–" when either is no number.
ratio() {
  if [[ $1 =~ ^[0-9.]+$ && $2 =~ ^[0-9.]+$ ]]; then
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
  else
    echo –
  fi
}

# Whether a <= b, for decimal numbers; false when a is no number.
at_most() { [[ $1 =~ ^[0-9.]+$ ]] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

# 10000 -> 10,000
thousands() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

load_before=$(cut -d' ' -f1 /proc/loadavg)
misses=()
declare -A ms
complete_note=(type 'mnem note-' wait 'mnem note-' time Tab 'mnem note-20')
for n in "${sizes[@]}"; do
  answer "$n" "$tmp/answer.$n"
done

echo "| shell | candidates | mnem script | smallest completer | ratio |"
echo "|---|---:|---:|---:|---:|"
for shell in "${shells[@]}"; do
  for n in "${sizes[@]}"; do
    compare tab "$shell" "$tmp/answer.$n" "${complete_note[@]}"
    ms[$shell.script.$n]=$script_ms ms[$shell.smallest.$n]=$smallest_ms r=$pair_ratio
    printf '| %s | %s | %s | %s | %s |\n' "$shell" "$(thousands "$n")" \
      "$(seconds "${ms[$shell.script.$n]}")" "$(seconds "${ms[$shell.smallest.$n]}")" "$r"
    at_most "$r" 2.0 ||
      misses+=("$shell, $(thousands "$n") candidates: TAB $(took "${ms[$shell.script.$n]}"), ${r} times the smallest completer (at most 2.0)")
  done
done

# Ten times the candidates, when both sizes were measured.
if [[ " ${sizes[*]} " == *' 1000 '* && " ${sizes[*]} " == *' 10000 '* ]]; then
  echo
  echo "| shell | mnem script, 10,000 / 1,000 candidates | smallest completer, 10,000 / 1,000 |"
  echo "|---|---:|---:|"
  for shell in "${shells[@]}"; do
    r=$(ratio "${ms[$shell.script.10000]}" "${ms[$shell.script.1000]}")
    printf '| %s | %s | %s |\n' "$shell" "$r" \
      "$(ratio "${ms[$shell.smallest.10000]}" "${ms[$shell.smallest.1000]}")"
    at_most "$r" 11 || misses+=("$shell: 10 times the candidates, ${r} times the time (at most 11)")
  done
fi

# bash with a long line and a long candidate: a pasted word of mixed scripts
# (40,000 characters on the line in all) before the word completed, and one
# candidate of 30,000 characters, with blanks and parentheses to escape.
# TAB there takes bash itself long, whatever the completer: the target is the
# completion function's own time. At most 3 runs of each.
if [[ " ${shells[*]} " == *' bash '* ]]; then
  long_reps=$((reps < 3 ? reps : 3))
  printf -v word '%*s' 9997 ''
  printf '%sx note-' "${word// /ü笔a-}" >"$tmp/long.paste"
  echo "mnem $(<"$tmp/long.paste")" >"$tmp/long.line"
  echo 'mnem note-' >"$tmp/short.line"
  answer 10 "$tmp/answer.10"
  printf -v body '%*s' 1363 ''
  printf 'note-2024-%s-end\tA long note\n:4\n' "${body// /Notiz über 笔记 (draft) }" >"$tmp/answer.long"
  echo
  echo "| bash | mnem script | smallest completer | target |"
  echo "|---|---:|---:|---:|"
  for case in line candidate; do
    if [[ $case == line ]]; then
      what='40,000-character line' answer=$tmp/answer.10 line=$tmp/long.line
      steps=(type 'mnem ' paste "$tmp/long.paste" wait ' note-' time Tab ' note-20')
    else
      what='30,000-character candidate' answer=$tmp/answer.long line=$tmp/short.line
      steps=(type 'mnem note-' wait 'mnem note-' time Tab '-end')
    fi
    reps=$long_reps compare tab bash "$answer" "${steps[@]}"
    printf '| %s, TAB | %s | %s | |\n' "$what" "$(seconds "$script_ms")" "$(seconds "$smallest_ms")"
    reps=$long_reps compare call "$answer" "$line"
    printf '| %s, the completion function | %s | %s | under 0.1 s |\n' "$what" \
      "$(seconds "$script_ms")" "$(seconds "$smallest_ms")"
    at_most "$script_ms" 100 ||
      misses+=("bash, $what: the completion function $(took "$script_ms") (under 0.1 s)")
  done
fi

echo
echo "From TAB after \`mnem note-\` until the screen shows the prefix the candidates share"
echo "inserted; median of $reps runs (3 when one takes over 5 s, 1 over 20 s), each in a new shell,"
echo "alternating with the smallest completer; the ratio is the median of the ratios of those"
echo "pairs. Scripts: $completions."
echo "Shells: bash $(bash -c 'echo "${BASH_VERSION%%(*}"'), $(zsh --version | cut -d' ' -f1-2), $(fish --version | sed 's/, version//'),"
echo "elvish $(elvish -version), nushell $("$nu" --version); tmux $(tmux -V | cut -d' ' -f2)."
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1); load average"
echo "(1 minute) $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end."
if ((${#misses[@]} > 0)); then
  echo
  echo "Targets missed:"
  printf -- '- %s\n' "${misses[@]}"
fi
