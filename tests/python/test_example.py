import os
import subprocess
import sys


def test_desalt_sample_runs_on_the_bundled_file():
    source = os.environ["QZ_SOURCE_DIR"]
    sample = os.path.join(source, "examples", "data", "sample.txt")
    proc = subprocess.run(
        [sys.executable, os.path.join(source, "examples", "desalt_sample.py")],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stderr == ""
    with open(sample, encoding="utf-8") as f:
        titles = [line.split(" ", 1)[1].strip() for line in f if line.strip() and not line.startswith("#")]
    assert len(titles) >= 36
    lines = proc.stdout.splitlines()
    assert [line.split(":")[0] for line in lines[::2]] == titles
    assert all(line.startswith("    removed: ") for line in lines[1::2])
    assert "sertraline hydrochloride: C17H18Cl3N -> C17H17Cl2N\n    removed: Halides\n" in proc.stdout
    assert (
        "lithium carbonate: CLi2O3 -> (nothing left)\n"
        "    removed: Alkali metals, Alkali metals, Carbonate / bicarbonate / carbonic\n"
    ) in proc.stdout
    # Every sample is a real salt form: each loses something.
    assert "removed: nothing" not in proc.stdout


def test_desalt_sample_reports_unreadable_lines(tmp_path):
    source = os.environ["QZ_SOURCE_DIR"]
    path = tmp_path / "mine.smi"
    path.write_text("C1CC broken\n\n# comment\nCCCCN.Cl butylamine hydrochloride\n", encoding="utf-8")
    proc = subprocess.run(
        [sys.executable, os.path.join(source, "examples", "desalt_sample.py"), str(path)],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert proc.returncode == 0, proc.stderr
    assert "cannot read SMILES 'C1CC broken'" in proc.stderr
    assert proc.stdout == "butylamine hydrochloride: C4H12ClN -> C4H11N\n    removed: Halides\n"
