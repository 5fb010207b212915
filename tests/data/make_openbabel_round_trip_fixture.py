#!/usr/bin/python3
"""Writes the fixtures of the tests that give our MOL2, MOPAC and MacroModel files to Open
Babel (packages openbabel, python3-openbabel) and read what it writes of them again:
tests/chem/formats/openbabel_text_test.cpp and macromodel_openbabel_test.cpp.

Our files come from our writers: the script runs those tests with QZ_OPENBABEL_INPUTS set
to a temporary folder, where they write the files they would give Open Babel, and runs
obabel on them as below. The tests check that our writers still write the committed
copies of those inputs byte for byte, so the script is run again whenever a writer's
output changes on purpose. The *_ours files are ours, the *_ours_openbabel files Open
Babel's; all are gzipped without a time stamp:

mol2_openbabel_ours.mol2.gz: our MOL2 of the 975 records of mol2_openbabel.mol2.gz.
mol2_openbabel_ours_openbabel.mol2.gz: `obabel -imol2 ours -omol2` of it.
mol2_sources_ours.mol2.gz: our MOL2 of the 975 records of five rdkit-data SD files.
mol2_sources_ours_openbabel.sdf.gz: `obabel -imol2 ours -osdf` of it.
mopac_ours.mop.gz: our MOPAC decks of the 412 records of xyz_openbabel.xyz.gz, one after
  the other.
mopac_ours_openbabel.xyz.gz: `obabel -imopin deck -oxyz` of each deck in a file of its
  own (Open Babel reads one deck per file), one after the other.
macromodel_ours.mmod.gz: our MacroModel records of the 412 records of
  macromodel_openbabel.mmod.gz, one after the other.
macromodel_ours_openbabel.mmod.gz: `obabel -immod record... -ommod` of them, each record
  in a file of its own (Open Babel reads one record per MacroModel file).
openbabel_round_trip.txt: the Open Babel version that made them, and per file its records
  and the SHA-256 of its text.

Test-only: Open Babel serves as a peer; the toolkit never links it.
Run: /usr/bin/python3 tests/data/make_openbabel_round_trip_fixture.py build/rel   (a built test tree)
"""
import gzip
import hashlib
import os
import subprocess
import sys
import tempfile

from openbabel import openbabel

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = ":".join([
    "OpenBabelMOL2.RecordsReadAsOpenBabelReadsTheSources",
    "OpenBabelMOL2.OurMOL2OfTheSDSourcesReadsBackInOpenBabel",
    "OpenBabelMOPAC.DecksReadBackAsTheSourceGeometry",
    "OpenBabelMacroModel.FilesReadBothWays",
])
RECORDS = 412  # of the MOPAC decks and of the MacroModel records


def obabel(*args):
    """Open Babel's output; fails unless it converted every molecule it was given."""
    run = subprocess.run(["obabel", *args], check=True, capture_output=True)
    if b" molecule" not in run.stderr or b"0 molecules converted" in run.stderr:
        sys.exit(f"obabel {' '.join(args)}: {run.stderr.decode()}")
    return run.stdout


def xyz_records(text):
    """The number of XYZ records of the text; exits when it does not split into whole ones."""
    lines = text.decode().split("\n")
    if lines[-1] == "":
        lines.pop()
    count = 0
    at = 0
    while at < len(lines):
        at += int(lines[at]) + 2
        count += 1
    if at != len(lines):
        sys.exit("Open Babel's XYZ does not end with a whole record")
    return count


def main(build):
    openbabel.obErrorLog.SetOutputLevel(0)
    binary = os.path.join(build, "bin", "chem_formats_tests")
    made = []  # (name, records, text)
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([binary, f"--gtest_filter={TESTS}"], env=dict(os.environ, QZ_OPENBABEL_INPUTS=folder),
                       check=True, capture_output=True)

        def path(name):
            return os.path.join(folder, name)

        def read(name):
            with open(path(name), "rb") as f:
                return f.read()

        for name, out in [("mol2_openbabel_ours", "mol2"), ("mol2_sources_ours", "sdf")]:
            ours = read(f"{name}.mol2")
            theirs = obabel("-imol2", path(f"{name}.mol2"), f"-o{out}")
            records = ours.count(b"@<TRIPOS>MOLECULE")
            if records != 975:
                sys.exit(f"{name}.mol2 has {records} records, not 975")
            made.append((f"{name}.mol2.gz", records, ours))
            made.append((f"{name}_openbabel.{out}.gz", records, theirs))

        decks = [read(f"mopac_ours_{i}.mop") for i in range(RECORDS)]
        xyz = []
        for i in range(RECORDS):
            text = obabel("-imopin", path(f"mopac_ours_{i}.mop"), "-oxyz")
            if xyz_records(text) != 1:
                sys.exit(f"Open Babel's XYZ of deck {i} is not one record")
            xyz.append(text)
        made.append(("mopac_ours.mop.gz", RECORDS, b"".join(decks)))
        made.append(("mopac_ours_openbabel.xyz.gz", RECORDS, b"".join(xyz)))

        mmod = [path(f"macromodel_ours_{i}.mmod") for i in range(RECORDS)]
        made.append(("macromodel_ours.mmod.gz", RECORDS, b"".join(read(p) for p in mmod)))
        made.append(("macromodel_ours_openbabel.mmod.gz", RECORDS, obabel("-immod", *mmod, "-ommod")))

    for name, _, text in made:
        with gzip.GzipFile(os.path.join(HERE, name), "wb", mtime=0) as f:
            f.write(text)
    with open(os.path.join(HERE, "openbabel_round_trip.txt"), "w") as out:
        out.write("# made by tests/data/make_openbabel_round_trip_fixture.py with Open Babel %s\n"
                  % openbabel.OBReleaseVersion())
        out.write("# file\trecords\tSHA-256 of the text\n")
        for name, records, text in made:
            out.write(f"{name}\t{records}\t{hashlib.sha256(text).hexdigest()}\n")
    for name, _, text in made:
        print(f"{name}: {len(text)} bytes, {os.path.getsize(os.path.join(HERE, name))} gzipped")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "rel"))
