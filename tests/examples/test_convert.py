"""The convert example: SMILES to SD and back, standard streams with gzip, and the
reports of records that fail and of files that cannot be opened."""
import gzip
import os
import subprocess

import pytest

CONVERT = os.environ["QZ_CONVERT"]
SMILES = "CCO ethanol\nC1CC broken\nOC(=O)c1ccccc1 benzoic acid\n"


def convert(*args, stdin=None):
    return subprocess.run([CONVERT, *map(str, args)], input=stdin, capture_output=True, timeout=120)


def test_smiles_to_sd_and_back_skips_and_names_the_broken_record(tmp_path):
    (tmp_path / "in.smi").write_text(SMILES)
    sd = tmp_path / "out.sdf"
    proc = convert(tmp_path / "in.smi", sd)
    err = proc.stderr.decode()
    assert proc.returncode == 1, err
    assert "input record skipped:\n    Problem parsing SMILES:\n    Unclosed ring." in err
    assert 'Error reading molecule "broken"' in err
    assert err.endswith("convert: 2 molecules read, 2 written, 1 record failed\n")
    text = sd.read_text()
    assert text.count("$$$$\n") == 2
    assert text.startswith("ethanol\n")

    back = tmp_path / "back.smi"
    proc = convert(sd, back)
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr.decode() == "convert: 2 molecules read, 2 written, 0 records failed\n"
    assert back.read_text() == "CCO ethanol\nc1ccc(cc1)C(=O)O benzoic acid\n"


def test_standard_streams_take_their_format_and_gzip_from_the_options(tmp_path):
    proc = convert("-i", "smi", "-o", "sdf.gz", "-", "-", stdin=SMILES.encode())
    assert proc.returncode == 1
    assert gzip.decompress(proc.stdout).decode().count("$$$$\n") == 2
    (tmp_path / "in.sdf.gz").write_bytes(proc.stdout)
    proc = convert(tmp_path / "in.sdf.gz", "-")  # SMILES when -o is not given
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout == b"CCO ethanol\nc1ccc(cc1)C(=O)O benzoic acid\n"


def test_formats_given_for_named_files_replace_their_extensions(tmp_path):
    (tmp_path / "molecules.txt").write_text(SMILES)
    packed = tmp_path / "packed.bin"
    proc = convert("-i", "smi", "-o", "sdf.gz", tmp_path / "molecules.txt", packed)
    assert proc.returncode == 1, proc.stderr
    assert "extension" not in proc.stderr.decode()
    assert gzip.decompress(packed.read_bytes()).decode().count("$$$$\n") == 2

    # A format given wins over the file's own extension, gzip included.
    (tmp_path / "looks_like.smi").write_bytes(packed.read_bytes())
    proc = convert("-i", "sdf.gz", "-o", "smi", tmp_path / "looks_like.smi", tmp_path / "back.sdf")
    assert proc.returncode == 0, proc.stderr
    assert (tmp_path / "back.sdf").read_text() == "CCO ethanol\nc1ccc(cc1)C(=O)O benzoic acid\n"

    # ... and a plain format written to a name ending in .gz gets no gzip header.
    plain = tmp_path / "plain.smi.gz"
    proc = convert("-i", "sdf.gz", "-o", "smi", packed, plain)
    assert proc.returncode == 0, proc.stderr
    assert plain.read_bytes() == b"CCO ethanol\nc1ccc(cc1)C(=O)O benzoic acid\n"


def test_a_molecule_too_large_for_pdb_is_reported_once_with_what_the_code_means(tmp_path):
    (tmp_path / "big.smi").write_text("C" * 100000 + " big\n")
    proc = convert(tmp_path / "big.smi", tmp_path / "big.pdb")
    err = proc.stderr.decode()
    message = 'Molecule "big" has too many atoms (100000) for PDB format.'
    assert err.count(message) == 1, err
    assert "convert: molecule 1 too large for the format (more atoms than the format's atom numbers hold):" in err
    assert "(code 12)" not in err


@pytest.mark.parametrize(
    "args, message",
    [
        (
            ["{tmp}/missing.sdf", "{tmp}/out.smi"],
            "cannot read '{tmp}/missing.sdf' (No such file or directory):\n    Unable to open",
        ),
        (["{tmp}", "{tmp}/out.smi"], "the extension of '{tmp}' names no format the toolkit can read"),
        (["-i", "sdf", "{tmp}", "{tmp}/out.smi"], "cannot read '{tmp}' (Is a directory)\n"),
        (
            ["{tmp}/in.smi", "{tmp}/no/such/dir/out.sdf"],
            "cannot write '{tmp}/no/such/dir/out.sdf' (No such file or directory):\n    Unable to open",
        ),
        (["{tmp}/in.smi", "{tmp}/out.txt"], "the extension of '{tmp}/out.txt' names no format"),
        (
            ["{tmp}/in.smi", "{tmp}/out.rdf"],
            "the extension of '{tmp}/out.rdf' names a read-only format: the toolkit reads it but cannot write it",
        ),
        (["-o", "skc", "{tmp}/in.smi", "{tmp}/out.smi"], "'skc' is a read-only format"),
        (["-i", "sln", "{tmp}/in.smi", "{tmp}/out.smi"], "'sln' is a write-only format"),
        (["-i", "nonsense", "-", "{tmp}/out.smi"], "'nonsense' is no format the toolkit can read"),
        (["{tmp}/in.smi"], "an input and an output are needed"),
        (["-x", "{tmp}/in.smi", "{tmp}/out.smi"], "unknown option -x"),
    ],
)
def test_files_that_cannot_be_used_are_refused_before_anything_is_written(tmp_path, args, message):
    (tmp_path / "in.smi").write_text(SMILES)
    proc = convert(*[a.format(tmp=tmp_path) for a in args])
    assert proc.returncode == 2
    assert "convert: " + message.format(tmp=tmp_path) in proc.stderr.decode()
    assert proc.stdout == b""
    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.smi"]
