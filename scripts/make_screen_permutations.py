#!/usr/bin/env python3
"""Makes the permutation tables of the three screen types.

A screen creator registers its features in a fixed order, and the k-th feature gets the bit
at entry k of its type's permutation table. The tables are therefore a stored format: a
changed entry moves a feature's bit in every screen stored before. They are made once by
this script, committed, and checked against it:

- some entries are fixed (FIXED below); the rest are a shuffle of the remaining values
  under a fixed seed, by a generator written out here (splitmix64 and Fisher-Yates), so
  that no library or interpreter version changes the result;
- where a table must have no entry equal to its index, the shuffle is repeated with the
  generator's next values until none is;
- the script version and the seed are written into the output, and a checksum of each
  table is pinned below, so a change to the generator is caught before it moves bits.

Usage:
  make_screen_permutations.py [--output FILE]   write the C++ source (stdout by default)
  make_screen_permutations.py --check FILE      exit 1 unless FILE is exactly what the
                                                script writes
  make_screen_permutations.py --self-test       check every table and the pinned checksums
"""
import hashlib
import sys

SCRIPT_VERSION = 1
SEED = 0x5C12EE4B17

MASK64 = (1 << 64) - 1


def _fixed(pairs):
    table = {}
    for start, values in pairs:
        for offset, value in enumerate(values):
            table[start + offset] = value
    return table


# name, size, fixed entries {index: value}, whether no entry may equal its index.
TABLES = [
    (
        "QZMoleculeScreenBitPermutation",
        768,
        _fixed([
            (0, [300, 233, 118, 245, 372, 318, 19, 265]),
            (25, [767]),
            (49, [666]),
            (348, [538]),
            (523, [0]),
            (764, [716, 720, 726, 727]),
        ]),
        True,
    ),
    (
        "QZMDLScreenBitPermutation",
        896,
        _fixed([
            (0, [289, 28, 221, 378, 513, 352, 100, 397]),
            (46, [797]),
            (892, [730, 889, 888, 890]),
        ]),
        True,
    ),
    (
        "QZSMARTSScreenBitPermutation",
        896,
        _fixed([
            (0, [441, 19, 194, 345, 482, 575, 78, 362]),
            (876, [893, 892, 891, 890, 889, 888, 887, 886, 873, 884,
                   883, 882, 881, 880, 879, 878, 877, 876, 875, 874]),
        ]),
        False,
    ),
]

# SHA-256 of each table's entries written as decimal text, one per line.
PINNED = {
    "QZMoleculeScreenBitPermutation": "c11b2310533892315a771a8375902ff398cb69e987da20cabb88822c632cbe2a",
    "QZMDLScreenBitPermutation": "a5b285dfcffd7f680617b96e7aafefd541b06a3e0d8c228a228ae98b3957d4a5",
    "QZSMARTSScreenBitPermutation": "30b2316ac7922bc81bdf94256654d499edce5083f765b7b1fc44f11835415ebf",
}


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def below(self, n):
        """A value in 0 .. n - 1, without modulo bias."""
        limit = (1 << 64) - ((1 << 64) % n)
        while True:
            value = self.next()
            if value < limit:
                return value % n


def make_table(index, size, fixed, derangement):
    rng = SplitMix64(SEED + index)
    used = set(fixed.values())
    free_slots = [i for i in range(size) if i not in fixed]
    while True:
        values = [v for v in range(size) if v not in used]
        for i in range(len(values) - 1, 0, -1):
            j = rng.below(i + 1)
            values[i], values[j] = values[j], values[i]
        if not derangement or all(slot != value for slot, value in zip(free_slots, values)):
            break
    table = [0] * size
    for slot, value in fixed.items():
        table[slot] = value
    for slot, value in zip(free_slots, values):
        table[slot] = value
    return table


def checksum(table):
    return hashlib.sha256("".join(f"{v}\n" for v in table).encode()).hexdigest()


def tables():
    return [(name, make_table(i, size, fixed, derangement))
            for i, (name, size, fixed, derangement) in enumerate(TABLES)]


def render():
    out = [
        f"// Made by scripts/make_screen_permutations.py version {SCRIPT_VERSION}, seed {SEED:#x}.",
        "// Do not edit: the tables fix the bit of every screen feature, and stored screens",
        "// hold their bits there.",
        "",
        "#include \"chem/screen/screen_permutations.h\"",
        "",
        "namespace QZChem {",
    ]
    for name, table in tables():
        out.append("")
        out.append(f"// sha256 {checksum(table)}")
        out.append(f"extern const std::int32_t {name}[{len(table)}] = {{")
        for row in range(0, len(table), 12):
            out.append("    " + ", ".join(str(v) for v in table[row:row + 12]) + ",")
        out.append("};")
    out.append("")
    out.append("}  // namespace QZChem")
    return "\n".join(out) + "\n"


def self_test():
    faults = []
    for (name, size, fixed, derangement), (_, table) in zip(TABLES, tables()):
        if sorted(table) != list(range(size)):
            faults.append(f"{name}: not a permutation of 0..{size - 1}")
        for slot, value in fixed.items():
            if table[slot] != value:
                faults.append(f"{name}: entry {slot} is {table[slot]}, not {value}")
        if derangement and any(v == i for i, v in enumerate(table)):
            faults.append(f"{name}: an entry equals its index")
        pinned = PINNED[name]
        if checksum(table) != pinned:
            faults.append(f"{name}: checksum {checksum(table)} differs from the pinned {pinned}")
    if render() != render():
        faults.append("two runs differ")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) == 2 and argv[0] == "--check":
        with open(argv[1], encoding="utf-8", newline="") as f:
            if f.read() != render():
                print(f"{argv[1]} differs from what the script makes", file=sys.stderr)
                return 1
        return 0
    if len(argv) == 2 and argv[0] == "--output":
        with open(argv[1], "w", encoding="utf-8", newline="") as f:
            f.write(render())
        return 0
    if not argv:
        sys.stdout.write(render())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
