import os
import subprocess
import sys

from korvane.qzchem import QZGraphMol, QZReadMoleculeFromString, QZWriteMoleculeToString, qzmolistream, qzmolostream

SOURCE = os.environ["QZ_SOURCE_DIR"]
SAMPLE = os.path.join(SOURCE, "examples", "data", "sample.smi")


def run_example(*args, stdin=None):
    return subprocess.run(
        [sys.executable, os.path.join(SOURCE, "examples", "desalt_sample.py"), *args],
        input=stdin,
        capture_output=True,
        timeout=300,
    )


def parents(text):
    """The molecules of SMILES lines, by title."""
    return {m.GetTitle(): m for m in (QZGraphMol(line) for line in text.decode("utf-8").splitlines())}


def test_desalt_sample_writes_the_parents_of_the_bundled_file():
    proc = run_example()
    assert proc.returncode == 0, proc.stderr
    with open(SAMPLE, encoding="utf-8") as f:
        titles = [line.split(" ", 1)[1].strip() for line in f]
    assert len(titles) >= 36
    got = parents(proc.stdout)
    # Every sample is a real salt form; of one nothing is left.
    assert list(got) == [t for t in titles if t != "lithium carbonate"]
    for title, formula in [
        ("sertraline hydrochloride", "C17H17Cl2N"),
        ("aspirin sodium", "C9H7O4-"),
        ("procaine benzylpenicillin monohydrate", "C16H18N2O4S"),
        ("celecoxib dichloromethane solvate", "C17H14F3N3O2S"),
    ]:
        assert got[title].GetMolecularFormula() == formula, title
    # Written as canonical SMILES with the title.
    line = QZWriteMoleculeToString(got["aspirin sodium"])
    assert line.encode() in proc.stdout.splitlines(keepends=True)
    report = proc.stderr.decode()
    assert report.startswith(
        "record %d (lithium carbonate): every component removed, no parent written\n" % (titles.index("lithium carbonate") + 1)
    )
    assert "\n%d records, 0 failed; components removed: " % len(titles) in report
    assert "\n       9  Halides\n" in report


def test_desalt_sample_names_the_records_it_cannot_read_and_goes_on(tmp_path):
    path = tmp_path / "mine.smi"
    path.write_bytes(b"C1CC broken\nCCCCN.Cl butylamine hydrochloride\nC\xffC junk\nCC(=O)[O-].[Na+] sodium acetate\n"
                     b"CC(C)NCC(O)c1ccc(O)c(O)c1.Cl isoprenaline caf\xe9\n")
    out = tmp_path / "parents.smi"
    proc = run_example(str(path), "-o", str(out))
    assert proc.returncode == 1
    assert proc.stdout == b""
    report = proc.stderr.decode("utf-8", "backslashreplace").splitlines()
    assert report[:2] == ["cannot read record 1 of %r:" % str(path), "Problem parsing SMILES:"]
    assert "cannot read record 3 of %r:" % str(path) in report
    assert "record 4 (sodium acetate): every component removed, no parent written" in report
    assert "5 records, 2 failed; components removed: 4" in report
    # The title's byte that is not UTF-8 goes through as it came.
    expected = [QZReadMoleculeFromString(b"CCCCN butylamine hydrochloride"),
                QZReadMoleculeFromString(b"CC(C)NCC(O)c1ccc(O)c(O)c1 isoprenaline caf\xe9")]
    assert out.read_bytes() == "".join(map(QZWriteMoleculeToString, expected)).encode("utf-8", "surrogateescape")


def test_desalt_sample_reads_any_format_and_writes_the_format_of_its_output(tmp_path):
    sd = tmp_path / "salts.sdf.gz"
    with qzmolostream(sd) as out:
        for smiles in ["CCCCN.Cl butylamine hydrochloride", "CN1CCC[C@H]1c1cccnc1.OS(=O)(=O)O nicotine sulfate"]:
            out.WriteMolecule(QZGraphMol(smiles))
    result = tmp_path / "parents.sdf"
    proc = run_example(str(sd), "-o", str(result))
    assert proc.returncode == 0, proc.stderr
    with qzmolistream(result) as back:
        assert [(m.GetTitle(), m.GetMolecularFormula()) for m in back] == [
            ("butylamine hydrochloride", "C4H11N"),
            ("nicotine sulfate", "C10H14N2"),
        ]
    # Standard input in the format given.
    proc = run_example("-", "-f", "sdf", stdin=result.read_bytes())
    with qzmolistream(result) as back:
        expected = "".join(map(QZWriteMoleculeToString, back)).encode()
    assert "@" in expected.decode()
    assert (proc.returncode, proc.stdout) == (0, expected)


def test_desalt_sample_says_why_it_cannot_start(tmp_path):
    for args, message in [
        ((str(tmp_path / "missing.smi"),), 'Unable to open "%s" for reading molecules.' % (tmp_path / "missing.smi")),
        ((SAMPLE, "-o", str(tmp_path / "out.txt")),
         "the extension of '%s' names no molecule format: give the format" % (tmp_path / "out.txt")),
        ((SAMPLE, "-f", "mf"), "format 'mf' (Molecular Formula) cannot be read"),
    ]:
        proc = run_example(*args)
        assert proc.returncode == 2
        assert proc.stderr.decode() == "desalt_sample.py: %s\n" % message
