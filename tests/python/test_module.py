import importlib.util
import sys

import pytest

import qzdesalt
from qzdesalt import _qzdesalt


def test_version_constants():
    assert (
        _qzdesalt.QZDESALT_VERSION_MAJOR,
        _qzdesalt.QZDESALT_VERSION_MINOR,
        _qzdesalt.QZDESALT_VERSION_PATCH,
    ) == (0, 1, 3)
    assert (qzdesalt.QZDESALT_VERSION_MAJOR, qzdesalt.QZDESALT_VERSION_MINOR, qzdesalt.QZDESALT_VERSION_PATCH) == (
        0,
        1,
        3,
    )


def test_exception_classes():
    assert issubclass(qzdesalt.DesaltError, RuntimeError)
    assert issubclass(qzdesalt.PatternFileError, qzdesalt.DesaltError)
    assert issubclass(qzdesalt.InvalidPatternError, qzdesalt.DesaltError)
    assert not issubclass(qzdesalt.PatternFileError, qzdesalt.InvalidPatternError)


@pytest.fixture
def restore_exception_types():
    yield
    _qzdesalt._install_exception_types(qzdesalt.DesaltError, qzdesalt.PatternFileError, qzdesalt.InvalidPatternError)


@pytest.mark.parametrize("count", [0, 2, 4])
def test_install_exception_types_needs_three(count, restore_exception_types):
    with pytest.raises(TypeError) as e:
        _qzdesalt._install_exception_types(*([ValueError] * count))
    assert str(e.value) == "_install_exception_types expected 3 arguments, got %d" % count


def test_install_exception_types_returns_none(restore_exception_types):
    class A(Exception):
        pass

    assert _qzdesalt._install_exception_types(A, A, A) is None
    # The module does not check what it is given.
    assert _qzdesalt._install_exception_types(1, "two", None) is None


def test_module_functions_take_positional_arguments_only():
    with pytest.raises(TypeError):
        _qzdesalt._install_exception_types(a=1, b=2, c=3)


def test_runtime_data_module_holds_types_and_capsule():
    runtime = sys.modules["swig_runtime_data5"]
    expected = {
        "SwigPyObject": "Swig object holding a C/C++ pointer",
        "SwigPyPacked": "Swig object carries a C/C++ instance",
        "SwigVarLink": "Swig var link object",
    }
    for name, doc in expected.items():
        t = getattr(runtime, name)
        assert isinstance(t, type)
        assert t.__module__ == "swig_runtime_data5"
        assert t.__qualname__ == name
        assert t.__doc__ == doc
        with pytest.raises(TypeError):
            t()
    assert type(runtime.type_pointer_capsule).__name__ == "PyCapsule"
    assert "swig_runtime_data5.type_pointer_capsule" in repr(runtime.type_pointer_capsule)
    assert type(qzdesalt.StringVector().this) is runtime.SwigPyObject


def test_second_module_object_reuses_the_runtime():
    runtime = sys.modules["swig_runtime_data5"]
    object_type = runtime.SwigPyObject
    capsule = runtime.type_pointer_capsule
    spec = importlib.util.find_spec("qzdesalt._qzdesalt")
    again = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(again)
    assert again is not _qzdesalt
    assert again.QZDESALT_VERSION_PATCH == 3
    v = again.new_StringVector(["a"])
    assert type(v) is object_type
    assert runtime.SwigPyObject is object_type
    assert runtime.type_pointer_capsule is capsule
    # Objects of one module object are accepted by the other: one table, one type.
    assert _qzdesalt.StringVector_size(v) == 1


def test_failed_initialisation_raises_its_exception(run_python):
    proc = run_python(
        """
        import sys, types

        class Broken(types.ModuleType):
            def __getattribute__(self, name):
                if name == "SwigPyObject":
                    raise LookupError("runtime data unreadable")
                return super().__getattribute__(name)

        sys.modules["swig_runtime_data5"] = Broken("swig_runtime_data5")
        try:
            import qzdesalt
        except LookupError as e:
            print("raised:", e)
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "raised: runtime data unreadable"


def test_bare_module_without_proxy_classes(run_python):
    # Loaded on its own, with no proxy class bound, the module hands out bare wrapped
    # pointers, and still frees what they own.
    proc = run_python(
        """
        import gc, importlib.util, os, sys
        path = next(os.path.join(p, "qzdesalt", "_qzdesalt.abi3.so") for p in sys.path
                    if os.path.exists(os.path.join(p, "qzdesalt", "_qzdesalt.abi3.so")))
        spec = importlib.util.spec_from_file_location("_qzdesalt", path)
        m = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(m)
        assert "qzdesalt" not in sys.modules
        v = m.new_StringVector(3, "x")
        part = m.StringVector___getitem__(v, slice(0, 2))
        it = m.StringVector_begin(v)
        print(type(v).__name__, type(part).__name__, type(it).__name__,
              m.StringVector_size(part), m.SwigPyIterator_value(it))
        del v, part, it
        gc.collect()
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "SwigPyObject SwigPyObject SwigPyObject 2 x"
    assert "leaked" not in proc.stderr


def test_import_is_clean_with_warnings_as_errors():
    import subprocess

    proc = subprocess.run(
        [
            sys.executable,
            "-W",
            "error",
            "-c",
            "import qzdesalt, korvane.qzchem, korvane._isolated; qzdesalt.StringVector(['a'])",
        ],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert proc.returncode == 0, proc.stderr


SUBINTERPRETER = """
import os, sys

try:
    from _testcapi import run_in_subinterp
except ImportError:
    import _xxsubinterpreters as interpreters

    def run_in_subinterp(code):
        interp = interpreters.create()
        try:
            interpreters.run_string(interp, code)
        finally:
            interpreters.destroy(interp)

IMPORTS = '''
import os
for name in ("qzdesalt", "korvane.qzchem", "korvane._isolated"):
    try:
        __import__(name)
        os.write(1, ("imported " + name + chr(10)).encode())
    except ImportError as e:
        os.write(1, ("refused: " + str(e) + chr(10)).encode())
'''

run_in_subinterp(IMPORTS)  # before the main interpreter imports them
import qzdesalt
from korvane import qzchem
kept = qzdesalt.Desalter.WithBundledPatterns()
run_in_subinterp(IMPORTS)  # and after
m = qzchem.QZGraphMol("[Na+].CC(=O)[O-]")
print(type(qzdesalt.Desalter.WithBundledPatterns()).__name__, kept.DesaltInto(m, m), flush=True)
try:
    qzdesalt.Desalter.FromFiles(os.path.join(os.sep, "nonexistent", "salts.txt"))
except qzdesalt.PatternFileError as e:
    print("caught PatternFileError", flush=True)
"""


def test_subinterpreters_are_refused_and_leave_the_main_interpreter_whole(run_python):
    try:
        from _testcapi import run_in_subinterp  # noqa: F401
    except ImportError:
        pytest.importorskip("_xxsubinterpreters")
    proc = run_python(SUBINTERPRETER)
    assert proc.returncode == 0, proc.stderr
    refusals = [
        "refused: module 'qzdesalt._qzdesalt' does not support loading in subinterpreters",
        "refused: module 'korvane._qzchem' does not support loading in subinterpreters",
        "refused: module 'korvane._qzchem_isolated' does not support loading in subinterpreters",
    ]
    assert proc.stdout.splitlines() == refusals + refusals + [
        "Desalter ('Alkali metals', 'Acetate')",
        "caught PatternFileError",
    ]
