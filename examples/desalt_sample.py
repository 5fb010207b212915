"""Desalts the molecules of a file and writes each parent as SMILES.

    PYTHONPATH=build/example/python /usr/bin/python3 examples/desalt_sample.py \
        [-f FORMAT] [-o OUTPUT] [INPUT]

INPUT holds molecules in any format the toolkit reads, known by its extension (in.smi,
in.sdf, in.sdf.gz, ...) or given with -f as an extension (smi, sdf, sdf.gz) or a format
code; "-" is standard input, as SMILES unless -f says otherwise. Without INPUT the bundled
sample of real salt forms, hydrates and solvates of drugs is read.

The parent of each molecule, what is left of it once its counter-ions, salt formers and
solvents are removed, goes to OUTPUT (standard output by default) as canonical SMILES and
its title, or in the format of OUTPUT's extension. Standard error names each record that
cannot be read or written, with the toolkit's reasons, and each molecule of which nothing
is left (no parent is written for it); reading goes on after them. A last report counts
the records and the components each pattern removed.

Exit status: 0 when every record was desalted and written, 1 when some failed, 2 when a
file cannot be opened or written.
"""

import argparse
import sys
from collections import Counter
from pathlib import Path

from korvane.qzchem import qzmolistream, qzmolostream
from qzdesalt import Desalter

SAMPLE = Path(__file__).resolve().parent / "data" / "sample.smi"


def format_argument(text):
    """A format code when the text is a number, else the extension as it stands."""
    return int(text) if text.isdigit() else text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("input", nargs="?", default=str(SAMPLE), help="molecules to desalt (default: the sample)")
    parser.add_argument("-f", "--format", type=format_argument, help="the format of INPUT when its name does not tell")
    parser.add_argument("-o", "--output", default="-", help="where the parents go (default: standard output)")
    args = parser.parse_args()

    # The compiled-in salt patterns, followed by the solvent patterns.
    desalter = Desalter.WithBundledPatterns(strip_solvents=True)

    records = 0  # molecules and unreadable records so far: the number of the current record
    failed = 0
    removed = Counter()

    def report(error):
        """Names a record that cannot be read; the reading goes on."""
        nonlocal records, failed
        records += 1
        failed += 1
        print(error, file=sys.stderr)

    try:
        with qzmolistream(args.input, args.format, onerror=report) as molecules, qzmolostream(args.output) as parents:
            for mol in molecules:
                records += 1
                names = desalter.DesaltInto(mol, mol)  # input and output may be the same molecule
                removed.update(names)
                if mol.NumAtoms() == 0:
                    print(f"record {records} ({mol.GetTitle()}): every component removed, no parent written",
                          file=sys.stderr)
                    continue
                try:
                    parents.WriteMolecule(mol)
                except ValueError as error:  # the format cannot hold this molecule
                    failed += 1
                    print(f"record {records} ({mol.GetTitle()}): {error}", file=sys.stderr)
    except (OSError, ValueError) as error:  # a file that cannot be opened or written
        print(f"{parser.prog}: {error}", file=sys.stderr)
        return 2

    print(f"{records} records, {failed} failed; components removed: {sum(removed.values())}", file=sys.stderr)
    for name, count in removed.most_common():
        print(f"{count:8d}  {name}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
