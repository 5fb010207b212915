"""The layer check itself: it must fail on an include against the order and on a foreign
include of an internal header, and pass on a clean tree."""
import os
import pathlib
import subprocess
import sys

SCRIPT = pathlib.Path(os.environ.get("QZ_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2])) / "scripts/check_layers.py"


def make_tree(root, files):
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True, timeout=60)


CLEAN = {
    "src/system/a.h": '#include "platform/p.h"\n',
    "src/platform/p.h": "",
    "src/chem/search/internal/step.h": '#include "chem/model/m.h"\n',
    "src/chem/search/s.cpp": '#include "chem/search/internal/step.h"\n#include "system/a.h"\n',
    "src/chem/model/m.h": '#include "system/a.h"\n#include <vector>\n',
    "tests/chem/search/s_test.cpp": '#include "chem/search/internal/step.h"\n',
    "src/desalt/d.cpp": '#include "chem/search/s.cpp"\n',
    "src/qzchem/qzchem.h": '#include "desalt/d.cpp"\n#include "chem/model/m.h"\n',
}


def test_clean_tree_passes(tmp_path):
    make_tree(tmp_path, CLEAN)
    result = run(tmp_path)
    assert result.returncode == 0, result.stdout


def test_faults_are_named(tmp_path):
    make_tree(tmp_path, CLEAN)
    make_tree(tmp_path, {
        "src/chem/model/up.cpp": '#include "chem/search/s.cpp"\n',        # upward
        "src/platform/q.cpp": '#include "system/a.h"\n',                  # upward
        "src/chem/model/peek.cpp": '#include "chem/search/internal/step.h"\n',
        "tests/desalt/d_test.cpp": '#include "chem/search/internal/step.h"\n',
        "src/chem/unknown/u.cpp": '#include "system/a.h"\n',
        "src/desalt/up.cpp": '#include "qzchem/qzchem.h"\n',            # upward
    })
    result = run(tmp_path)
    assert result.returncode == 1
    out = result.stdout
    assert "src/chem/model/up.cpp:1: chem/model includes chem/search/s.cpp" in out
    assert "src/platform/q.cpp:1: platform includes system/a.h" in out
    assert "src/chem/model/peek.cpp:1: includes chem/search/internal/step.h, internal to chem/search" in out
    assert "tests/desalt/d_test.cpp:1: includes chem/search/internal/step.h, internal to chem/search" in out
    assert "chem/unknown has no place in the layer order" in out
    assert "src/desalt/up.cpp:1: desalt includes qzchem/qzchem.h" in out
    assert "7 fault(s)" in out  # peek.cpp is both upward and internal
