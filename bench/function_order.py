# A gdb script that lists the functions a run of a program enters, in the
# order it first enters them. It steps through the whole run one instruction
# at a time (a few seconds for a run of mnem) and names each address from the
# executable's symbol table.
#
#   gdb -q -batch -nx -ex 'set $output = "FILE"' -x bench/function_order.py \
#     --args PROGRAM [ARG...]
#
# It writes one name a line to FILE. The program runs with HOME=/home/u as its
# whole environment and its standard streams on /dev/null.
import bisect
import subprocess

import gdb

gdb.execute("set pagination off")
gdb.execute("unset environment")
gdb.execute("set environment HOME=/home/u")
# The arguments of --args, quoted for the shell that starts the program.
shown = gdb.execute("show args", to_string=True)
arguments = shown[shown.index('"') + 1:shown.rindex('"')]
gdb.execute(f"starti {arguments} </dev/null >/dev/null 2>/dev/null", to_string=True)

program = gdb.current_progspace().filename
load_address = None
for line in gdb.execute("info proc mappings", to_string=True).splitlines():
    fields = line.split()
    if fields and fields[-1] == program:
        load_address = int(fields[0], 16)
        break

# Offsets from the load address, each the first time the run executes it.
offsets = []
seen = set()
while gdb.selected_inferior().pid != 0:
    try:
        pc = int(gdb.parse_and_eval("$pc"))
        if pc not in seen:
            seen.add(pc)
            offsets.append(pc - load_address)
        gdb.execute("stepi", to_string=True)
    except gdb.error:
        break

# The function symbols (local ones too), sorted by address. A symbol without
# a size (the C run-time's own functions, written in assembly) reaches to the
# next one, and names its address only when no sized symbol does: the
# linker's own symbols (__preinit_array_end, say) have no size either.
sized = []
sizeless = []
nm = subprocess.run(["nm", "--defined-only", "--print-size", program],
                    capture_output=True, text=True, check=True)
for line in nm.stdout.splitlines():
    fields = line.split()
    if len(fields) == 4 and fields[2] in "tTwWiI":
        sized.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    elif len(fields) == 3 and fields[1] in "tT":
        sizeless.append((int(fields[0], 16), fields[2]))
sized_starts = {start for start, _, _ in sized}
all_starts = sorted(sized_starts | {start for start, _ in sizeless})
for start, name in sizeless:
    if start not in sized_starts:
        following = bisect.bisect_right(all_starts, start)
        end = all_starts[following] if following < len(all_starts) else start + 1
        sized.append((start, end - start, name))
functions = sorted(sized)
starts = [start for start, _, _ in functions]

names = {}  # ordered, as a set
for offset in offsets:
    # The nearest start at or below the offset; aliases share it, and any of
    # them that spans the offset names the function.
    last = bisect.bisect_right(starts, offset) - 1
    first = bisect.bisect_left(starts, starts[last]) if last >= 0 else 0
    for start, size, name in functions[first:last + 1]:
        if offset < start + size:
            names.setdefault(name)
            break

with open(gdb.convenience_variable("output").string(), "w", encoding="utf-8") as output:
    output.writelines(name + "\n" for name in names)
