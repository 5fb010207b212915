import gzip
import os
import random
import subprocess
import sys

import pytest

from korvane import _isolated
from korvane.qzchem import (
    QZGraphMol,
    QZReadError,
    QZReadMoleculeFromString,
    QZWriteMoleculeToString,
    qzmolistream,
    qzmolostream,
)

CDK2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"  # rdkit-data: 47 real molecules
BENZOIC = "OC(=O)c1ccccc1 benzoic acid"
SMILES_FAILURE = "Problem parsing SMILES:\nUnclosed ring.\nC1CC bad\n    ^\n"


def summary(mol):
    return (mol.GetTitle(), mol.GetMolecularFormula(), mol.NumAtoms(), mol.NumBonds())


def cdk2_molecules():
    assert os.path.exists(CDK2), "rdkit-data is missing: run scripts/setup-debian.sh --test"
    with qzmolistream(CDK2) as molecules:
        return list(molecules)


def fail(error):
    raise AssertionError(str(error))


# ---- single molecules from and to text

# Formats whose records keep a small organic molecule whole: atoms, bonds, charges, title.
KEEPING_FORMATS = ["smi", "usm", "ism", "can", "cxsmiles", "sdf", "mol", "mol2", "mol2h", "mmod", "cdx", "inchi",
                   "csv", "json", "qzb", "qzz", "SDF", ".sdf", "sdf.gz", 8, 23]


@pytest.mark.parametrize("format", KEEPING_FORMATS)
def test_text_round_trip(format):
    m = QZGraphMol(BENZOIC)
    back = QZReadMoleculeFromString(QZWriteMoleculeToString(m, format), format)
    assert type(back) is QZGraphMol
    assert summary(back)[:2] == ("benzoic acid", "C7H6O2")  # MOL2 and MacroModel add hydrogens as atoms
    assert sorted(back.GetAtomicNum(i) for i in range(back.NumAtoms()) if back.GetAtomicNum(i) > 1) == [6] * 7 + [8] * 2


def test_smiles_is_the_default_and_canonical_smiles_are_among_the_formats():
    ethanol = QZReadMoleculeFromString("OCC ethanol")
    assert summary(ethanol) == ("ethanol", "C2H6O", 3, 2)
    assert QZWriteMoleculeToString(ethanol) == "CCO ethanol\n"
    # Canonical: the same text whatever the atom order read; "can" drops stereo.
    alanine = [QZGraphMol("C[C@H](N)C(=O)O"), QZGraphMol("N[C@@H](C)C(=O)O")]  # L-alanine twice
    assert len({QZWriteMoleculeToString(m) for m in alanine}) == 1
    assert "@" in QZWriteMoleculeToString(alanine[0], "smi")
    assert {QZWriteMoleculeToString(m, "can") for m in alanine} == {"CC(C(=O)O)N\n"}
    assert QZWriteMoleculeToString(alanine[1], "usm") == "NC(C)C(=O)O\n"  # as read


def test_text_keeps_bytes_that_are_not_utf8():
    m = QZReadMoleculeFromString(b"CCO caf\xe9")
    assert m.GetTitle() == "caf\udce9"
    text = QZWriteMoleculeToString(m)
    assert text.encode("utf-8", "surrogateescape") == b"CCO caf\xe9\n"
    assert summary(QZReadMoleculeFromString(text)) == summary(m)  # a str with surrogates reads as its bytes
    binary = QZWriteMoleculeToString(m, "qzb")
    assert summary(QZReadMoleculeFromString(binary.encode("utf-8", "surrogateescape"), "qzb")) == summary(m)


@pytest.mark.parametrize(
    "text, format, message",
    [
        ("C1CC bad", "smi", "cannot read a molecule in Canonical stereo SMILES format:\n" + SMILES_FAILURE
         + 'Error reading molecule "bad" in Canonical stereo SMILES format.'),
        # The first record must read: a good one after it is not taken instead.
        ("C1CC bad\nCCO good\n", "smi", "cannot read a molecule in Canonical stereo SMILES format:\n" + SMILES_FAILURE
         + 'Error reading molecule "bad" in Canonical stereo SMILES format.'),
        ("", "smi", "cannot read a molecule in Canonical stereo SMILES format: the text holds none"),
        ("\n", "sdf", "cannot read a molecule in MDL SDF format: the text holds none"),
        ("{", "json", "cannot read a molecule in JavaScript Object Notation format:\n"
         "JSON: parse error offset 1: Missing a name for object member."),
    ],
)
def test_text_that_does_not_read(capfd, text, format, message):
    with pytest.raises(ValueError) as e:
        QZReadMoleculeFromString(text, format)
    assert str(e.value) == message
    assert capfd.readouterr().err == ""


def test_successful_reads_still_print_their_warnings(capfd, tmp_path):
    warning = "Warning: Problem parsing SMILES:\nWarning: Inconsistent cis/trans bond stereo.\nWarning: F/C=C(/F)/F\n"
    assert QZReadMoleculeFromString("F/C=C(/F)/F").NumAtoms() == 5
    assert capfd.readouterr().err == warning
    path = tmp_path / "warned.smi"
    path.write_text("C1CC bad\nF/C=C(/F)/F\n")
    errors = []
    with qzmolistream(path, onerror=errors.append) as molecules:
        assert [m.NumAtoms() for m in molecules] == [5]
    assert [e.record for e in errors] == [1]
    assert capfd.readouterr().err == warning  # the failure's reasons went into its error only


@pytest.mark.parametrize(
    "mol, format, error, message",
    [
        (QZGraphMol(BENZOIC), "cif", ValueError,
         "cannot write molecule 'benzoic acid' in Crystallographic Information File (CIF) format:\n"
         "Unable to write benzoic acid to a Crystallographic Information File (CIF)"),
        (QZGraphMol(), "smi", ValueError,
         "cannot write molecule '' in Canonical stereo SMILES format: the format wrote nothing for it"),
        (None, "smi", TypeError, "in method 'QZWriteMoleculeToString', argument 1 of type 'QZChem::QZMolBase const &'"),
        # Molecules of a module on another wrapper runtime are not this module's.
        (_isolated.QZGraphMol("CC"), "smi", TypeError,
         "in method 'QZWriteMoleculeToString', argument 1 of type 'QZChem::QZMolBase const &'"),
    ],
)
def test_text_that_cannot_be_written(capfd, mol, format, error, message):
    with pytest.raises(error) as e:
        QZWriteMoleculeToString(mol, format)
    assert str(e.value) == message
    assert capfd.readouterr().err == ""


def test_writing_leaves_the_molecule_as_it_was(tmp_path):
    m = QZGraphMol("OC(=O)c1ccccc1.[Na+] sodium benzoate")
    before = summary(m), QZWriteMoleculeToString(m, "usm"), [m.GetFormalCharge(i) for i in range(m.NumAtoms())]
    for format in ["sdf", "mol2", "pdb", "cdx", "inchi", "qzb"]:  # writers that lay out, type, kekulize, order
        QZWriteMoleculeToString(m, format)
    with qzmolostream(tmp_path / "out.sdf") as out:
        out.WriteMolecule(m)
    assert (summary(m), QZWriteMoleculeToString(m, "usm"), [m.GetFormalCharge(i) for i in range(m.NumAtoms())]) == before


@pytest.mark.parametrize(
    "format, error, message",
    [
        (99, ValueError, "no molecule format has the code 99"),
        (0, ValueError, "no molecule format has the code 0"),
        (-1, ValueError, "no molecule format has the code -1"),
        (2**70, ValueError, "no molecule format has the code 1180591620717411303424"),
        ("foo", ValueError, "no molecule format has the extension 'foo'"),
        ("", ValueError, "no molecule format has the extension ''"),
        ("sdf.foo", ValueError, "no molecule format has the extension 'sdf.foo'"),
        ("sd\0f", ValueError, "no molecule format has the extension 'sd\\x00f'"),
        ("\udcff", ValueError, "no molecule format has the extension '\\udcff'"),
        (True, TypeError, "a molecule format is an extension such as 'sdf' or a format code, not True"),
        (3.0, TypeError, "a molecule format is an extension such as 'sdf' or a format code, not 3.0"),
        (b"sdf", TypeError, "a molecule format is an extension such as 'sdf' or a format code, not b'sdf'"),
    ],
)
def test_formats_that_do_not_exist(tmp_path, format, error, message):
    path = tmp_path / "x.smi"
    path.write_text("CC\n")
    for call in [
        lambda: QZReadMoleculeFromString("CC", format),
        lambda: QZWriteMoleculeToString(QZGraphMol("CC"), format),
        lambda: qzmolistream(path, format),
        lambda: qzmolostream(tmp_path / "y.smi", format),
    ]:
        with pytest.raises(error) as e:
            call()
        assert str(e.value) == message


@pytest.mark.parametrize(
    "format, direction, name",
    [
        ("mf", "read", "'mf' (Molecular Formula)"),
        (21, "read", "21 (IUPAC InChI Key)"),
        ("sln", "read", "'sln' (Tripos SLN)"),
        ("rdf", "written", "'rdf' (MDL RDF)"),
        ("skc.gz", "written", "'skc.gz' (MDL ISIS Sketch File)"),
    ],
)
def test_formats_of_one_direction(tmp_path, format, direction, name):
    calls = (
        [lambda: QZReadMoleculeFromString("CC", format), lambda: qzmolistream(tmp_path / "x.smi", format)]
        if direction == "read"
        else [lambda: QZWriteMoleculeToString(QZGraphMol("CC"), format), lambda: qzmolostream(tmp_path / "y", format)]
    )
    for call in calls:
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == f"format {name} cannot be {direction}"
    assert not (tmp_path / "y").exists()


# ---- files


def test_reading_a_real_sd_file_plain_gzipped_and_by_format(tmp_path):
    molecules = cdk2_molecules()
    assert len(molecules) == 47
    assert all(m.GetTitle() and m.NumAtoms() > 10 for m in molecules)
    expected = [summary(m) for m in molecules]
    with open(CDK2, "rb") as f:
        data = f.read()
    (tmp_path / "cdk2.sdf.gz").write_bytes(gzip.compress(data))
    (tmp_path / "cdk2.txt").write_bytes(data)
    (tmp_path / "cdk2.bin").write_bytes(gzip.compress(data))
    for path, format in [
        (tmp_path / "cdk2.sdf.gz", None),  # a pathlib path
        (str(tmp_path / "cdk2.txt"), "sdf"),
        (os.fsencode(tmp_path / "cdk2.bin"), "sdf.gz"),
        (str(tmp_path / "cdk2.sdf.gz"), 8),  # the name's ".gz" stays with a code
    ]:
        with qzmolistream(path, format, onerror=fail) as again:
            assert [summary(m) for m in again] == expected, (path, format)


def test_written_files_read_back(tmp_path):
    molecules = cdk2_molecules()
    for name, format in [("out.smi", None), ("out.sdf.gz", None), ("out.txt", "mol2"), ("out.bin", "qzb.gz"),
                         ("out.json", None), ("out.cdx", None)]:
        path = tmp_path / name
        with qzmolostream(path, format) as out:
            assert (out.name, out.closed) == (str(path), False)
            for m in molecules:
                out.WriteMolecule(m)
        assert out.closed
        with qzmolistream(path, format, onerror=fail) as back:
            got = [summary(m) for m in back]
        assert [g[:2] for g in got] == [summary(m)[:2] for m in molecules], name
    text = (tmp_path / "out.smi").read_text()
    assert text.splitlines() == [QZWriteMoleculeToString(m).rstrip("\n") for m in molecules]


def test_unreadable_records_are_named_and_reading_goes_on(tmp_path):
    path = tmp_path / "mixed.smi"
    path.write_bytes(b"CCO ethanol\nC1CC bad\n\nC\xff\xfeC junk\nc1ccccc1 benzene\nCCN caf\xe9\n")
    expected_errors = [
        (2, "cannot read record 2 of %r:\n%sError reading molecule \"bad\" in Canonical stereo SMILES format."
         % (str(path), SMILES_FAILURE)),
        (3, "cannot read record 3 of %r:\nError reading molecule \"\" in Canonical stereo SMILES format." % str(path)),
        (4, None),  # the reader's report quotes the line; its bytes arrive as U+FFFD
    ]
    titles = ["ethanol", "benzene", "caf\udce9"]

    # Raised: next() goes on after each error.
    got, errors = [], []
    with qzmolistream(str(path)) as molecules:
        while True:
            try:
                got.append(next(molecules).GetTitle())
            except QZReadError as error:
                errors.append(error)
            except StopIteration:
                break
        with pytest.raises(StopIteration):
            next(molecules)  # the end stays the end
    assert got == titles
    # Passed to onerror: a for loop reads everything.
    passed = []
    with qzmolistream(str(path), onerror=passed.append) as molecules:
        assert [m.GetTitle() for m in molecules] == titles
    for found in (errors, passed):
        assert [e.record for e in found] == [2, 3, 4]
        assert all(isinstance(e, ValueError) and e.name == str(path) for e in found)
        for e, (record, message) in zip(found, expected_errors):
            if message is not None:
                assert str(e) == message
        assert str(found[2]).startswith("cannot read record 4 of %r:\n" % str(path))
        assert "C\ufffd\ufffdC junk" in str(found[2])


def test_standard_input_and_output(run_python):
    code = """
        import sys
        from korvane.qzchem import qzmolistream, qzmolostream
        with qzmolistream("-", sys.argv[1]) as molecules, qzmolostream("-", sys.argv[2]) as out:
            for mol in molecules:
                out.WriteMolecule(mol)
    """
    sd = QZWriteMoleculeToString(QZGraphMol("OCC ethanol"), "sdf") + QZWriteMoleculeToString(QZGraphMol("CN methylamine"), "sdf")
    for stdin, formats, stdout in [
        ("OCC ethanol\nCN methylamine\n", ["smi", "can"], "CCO ethanol\nCN methylamine\n"),
        (sd, ["sdf", "smi"], "CCO ethanol\nCN methylamine\n"),
    ]:
        proc = subprocess.run([sys.executable, "-c", __import__("textwrap").dedent(code)] + formats, input=stdin,
                              capture_output=True, text=True, env=dict(os.environ), timeout=120)
        assert (proc.returncode, proc.stdout, proc.stderr) == (0, stdout, "")


def test_stream_life(tmp_path):
    path = tmp_path / "two.smi"
    path.write_text("CC a\nCCC b\n")
    with qzmolistream(path) as molecules:
        assert next(molecules).GetTitle() == "a"
        with pytest.raises(TypeError):
            molecules.__init__(path)  # would leave the open stream behind
    assert molecules.closed
    molecules.close()
    with pytest.raises(ValueError) as e:
        next(molecules)
    assert str(e.value) == "I/O operation on a closed qzmolistream"
    out = qzmolostream(tmp_path / "out.smi")
    out.close()
    out.close()
    with pytest.raises(ValueError) as e:
        out.WriteMolecule(QZGraphMol("C"))
    assert str(e.value) == "I/O operation on a closed qzmolostream"
    # A stream that goes away unclosed finishes its file.
    out = qzmolostream(tmp_path / "dropped.smi.gz")
    out.WriteMolecule(QZGraphMol("CCO ethanol"))
    del out
    assert gzip.decompress((tmp_path / "dropped.smi.gz").read_bytes()) == b"CCO ethanol\n"


def test_files_that_cannot_be_opened(tmp_path):
    existing = tmp_path / "keep.txt"
    existing.write_text("precious\n")
    for call, error, message in [
        (lambda: qzmolistream(tmp_path / "missing.smi"), OSError,
         'Unable to open "%s" for reading molecules.' % (tmp_path / "missing.smi")),
        (lambda: qzmolistream(tmp_path), ValueError,
         "the extension of '%s' names no molecule format: give the format" % tmp_path),
        (lambda: qzmolistream(tmp_path, "smi"), OSError, 'Unable to open "%s" for reading molecules.' % tmp_path),
        (lambda: qzmolistream(existing), ValueError,
         "the extension of '%s' names no molecule format: give the format" % existing),
        (lambda: qzmolistream(tmp_path / "x.mf"), ValueError, "format 'mf' (Molecular Formula) cannot be read"),
        (lambda: qzmolistream("a\0b.smi"), ValueError, "embedded null byte"),
        (lambda: qzmolostream(tmp_path / "no" / "out.smi"), OSError,
         'Unable to open "%s" for writing molecules.' % (tmp_path / "no" / "out.smi")),
        # Refused before the file is made: an existing one keeps its content.
        (lambda: qzmolostream(existing), ValueError,
         "the extension of '%s' names no molecule format: give the format" % existing),
        (lambda: qzmolostream(tmp_path / "out.rdf"), ValueError, "format 'rdf' (MDL RDF) cannot be written"),
    ]:
        with pytest.raises(error) as e:
            call()
        assert str(e.value) == message
    assert existing.read_text() == "precious\n"
    assert not (tmp_path / "out.rdf").exists()


def test_molecules_a_format_refuses(tmp_path):
    path = tmp_path / "out.smi"
    with qzmolostream(path) as out:
        out.WriteMolecule(QZGraphMol("CC first"))
        with pytest.raises(ValueError) as e:
            out.WriteMolecule(QZGraphMol())
        assert str(e.value) == "cannot write molecule '' in Canonical stereo SMILES format: the format wrote nothing for it"
        with pytest.raises(TypeError):
            out.WriteMolecule("CC")
        out.WriteMolecule(QZGraphMol("CCC third"))
    assert path.read_text() == "CC first\nCCC third\n"


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_a_full_device_is_an_error():
    with pytest.raises(OSError) as e:
        with qzmolostream("/dev/full", "smi") as out:
            for i in range(5000):  # more than the stream holds back
                out.WriteMolecule(QZGraphMol("CCCCCCCCCCCCCCCCCCCC m%d" % i))
    assert str(e.value).startswith("cannot write to '/dev/full'")


# ---- robustness: random and damaged input ends in exceptions, never in a crash

READ_FORMATS = ["smi", "cxsmiles", "sdf", "mol2", "pdb", "xyz", "json", "cdx", "qzb", "qzz", "inchi", "csv", "cif",
                26, "mmod", "fasta", "skc", "rdf"]
SMILES_ALPHABET = "CNOSPFIcnosp()[]=#$:@+-/\\.%*0123456789Hlrab ~&!,;{}|"


def test_random_text_raises_clear_errors():
    rng = random.Random(94)
    for _ in range(300):
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(300)))
        for format in READ_FORMATS:
            try:
                assert type(QZReadMoleculeFromString(data, format)) is QZGraphMol
            except ValueError as error:
                assert str(error).startswith("cannot read a molecule in ")
    for _ in range(3000):
        text = "".join(rng.choice(SMILES_ALPHABET) for _ in range(rng.randrange(1, 40)))
        for format in ("smi", "cxsmiles"):
            try:
                mol = QZReadMoleculeFromString(text, format)
                QZWriteMoleculeToString(mol, "smi")
            except ValueError as error:
                assert str(error).startswith(("cannot read a molecule in ", "cannot write molecule "))


def read_all(path, format=None):
    """Reads every molecule of the file; each record is a molecule or a QZReadError."""
    errors = []
    with qzmolistream(path, format, onerror=errors.append) as molecules:
        for mol in molecules:
            assert type(mol) is QZGraphMol
    assert all(isinstance(e, QZReadError) and e.record >= 1 for e in errors)


def test_random_and_damaged_files_raise_clear_errors(tmp_path):
    rng = random.Random(94)
    path = tmp_path / "random"
    for _ in range(20):
        path.write_bytes(bytes(rng.randrange(256) for _ in range(rng.randrange(2000))))
        for format in READ_FORMATS:
            read_all(path, format)
        lines = ("".join(rng.choice(SMILES_ALPHABET) for _ in range(rng.randrange(40))) for _ in range(200))
        path.write_text("\n".join(lines))
        read_all(path, "smi")
    molecules = cdk2_molecules()[:8]
    for format in ["sdf", "smi", "mol2", "json", "qzb", "cdx", "pdb", "sdf.gz"]:
        clean = b"".join(QZWriteMoleculeToString(m, format).encode("utf-8", "surrogateescape") for m in molecules)
        path = tmp_path / ("damaged.%s" % format)
        for trial in range(25):
            data = bytearray(clean)
            for _ in range(rng.randrange(1, 12)):
                data[rng.randrange(len(data))] = rng.randrange(256)
            if trial % 5 == 0:
                del data[rng.randrange(len(data)):]
            path.write_bytes(bytes(data))
            read_all(path)
