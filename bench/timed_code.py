#!/usr/bin/env python3
"""Compares the timed routines' machine code in two sortbench programs.

    bench/timed_code.py BEFORE AFTER

BEFORE and AFTER are two linked sortbench programs (say, Release builds of two
commits). Each routine, its cold part and the shuffle are disassembled with
objdump and compared instruction by instruction, with addresses replaced by the
names they point at, so that code which only moved compares equal. The
padding after a routine's last instruction, which never runs, is told apart.
Exits 1 when any routine's code differs.
"""
import re
import subprocess
import sys

ROUTINES = [
    "BubbleSort", "ShakerSort", "SelectionSort", "InsertSort", "ShellSort", "ShellSort2",
    "QuickSort", "RapidSort", "FastSort", "BubbleSort2", "QuickSort2", "KelbrinQSort",
    "ShuffleArray", "FillArray",
]
# An entry point that is its template's instantiation shows under either name.
INSTANTIATION = re.compile(
    r"void sortbench::generic::\(anonymous namespace\)::(\w+)<sortbench::ArrayView>\(")
PADDING = re.compile(r"^(nop|xchg +%ax,%ax|data16|cs nop|int3)")


def canonical(text):
    return INSTANTIATION.sub(r"sortbench::\1(", text)


def functions(program):
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", program],
                             capture_output=True, text=True, check=True).stdout
    code = {}
    current = None
    for line in listing.splitlines():
        start = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if start:
            current = code.setdefault(canonical(start.group(1)), [])
            continue
        if current is None or not line.strip():
            continue
        instruction = canonical(re.sub(r"^\s*[0-9a-f]+:\s*", "", line))
        instruction = re.sub(r"\b[0-9a-f]+ <([^>+]*(?:<[^>]*>[^>+]*)*)(\+0x[0-9a-f]+)?>",
                             r"<\1>", instruction)
        instruction = re.sub(r"0x[0-9a-f]+\(%rip\)", "DATA(%rip)", instruction)
        current.append(re.sub(r"#.*", "", instruction).strip())
    return code


def without_trailing_padding(instructions):
    end = len(instructions)
    while end > 0 and PADDING.match(instructions[end - 1]):
        end -= 1
    return instructions[:end]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    before, after = functions(sys.argv[1]), functions(sys.argv[2])
    differs = False
    for routine in ROUTINES:
        names = [n for n in before if n.startswith(f"sortbench::{routine}(") and "clone" not in n]
        if not names:
            print(f"{routine}: not in {sys.argv[1]}")
            differs = True
            continue
        for name in (names[0], names[0] + " [clone .cold]"):
            old, new = before.get(name), after.get(name)
            if old is None and new is None:
                continue
            shown = routine + (" (cold part)" if "clone" in name else "")
            if old == new:
                print(f"{shown}: the same, {len(old)} instructions")
            elif old and new and without_trailing_padding(old) == without_trailing_padding(new):
                print(f"{shown}: the same, {len(without_trailing_padding(old))} instructions; "
                      "only the padding after its end differs")
            else:
                print(f"{shown}: DIFFERS ({len(old or [])} against {len(new or [])} instructions)")
                differs = True
    sys.exit(1 if differs else 0)


if __name__ == "__main__":
    main()
