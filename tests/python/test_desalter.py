import gc
import os

import pytest

import qzdesalt
from korvane import _isolated, _qzchem, qzchem
from qzdesalt import Desalter, _qzdesalt

FROM_FILES_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'Desalter_FromFiles'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    QZDESALT::Desalter::FromFiles(std::string const &,std::string const &,bool)\n"
    "    QZDESALT::Desalter::FromFiles(std::string const &,std::string const &)\n"
    "    QZDESALT::Desalter::FromFiles(std::string const &)\n"
)

BUNDLED_OVERLOADS = (
    "Wrong number or type of arguments for overloaded function 'Desalter_WithBundledPatterns'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    QZDESALT::Desalter::WithBundledPatterns(bool,bool)\n"
    "    QZDESALT::Desalter::WithBundledPatterns(bool)\n"
    "    QZDESALT::Desalter::WithBundledPatterns()\n"
)


@pytest.fixture(scope="module")
def salts():
    return Desalter.WithBundledPatterns()


@pytest.fixture
def pattern_file(tmp_path):
    """Writes a pattern file and returns its path as str."""

    def write(text, name="patterns.txt"):
        path = tmp_path / name
        path.write_bytes(text.encode("utf-8") if isinstance(text, str) else text)
        return str(path)

    return write


@pytest.fixture
def restore_exception_types():
    yield
    _qzdesalt._install_exception_types(qzdesalt.DesaltError, qzdesalt.PatternFileError, qzdesalt.InvalidPatternError)


def formula(mol):
    return mol.GetMolecularFormula()


# ---- factories


@pytest.mark.parametrize(
    "args, count, aggressive",
    [
        ((), 103, False),
        ((False,), 103, False),
        ((True,), 148, False),
        ((False, True), 103, True),
        ((True, True), 148, True),
    ],
)
def test_bundled_patterns(args, count, aggressive):
    d = Desalter.WithBundledPatterns(*args)
    assert type(d) is Desalter
    assert d.PatternCount() == count
    assert d.IsAggressive() is aggressive
    assert d.thisown
    assert "QZDESALT::Desalter *" in repr(d)


@pytest.mark.parametrize("args", [(1,), (0, True), (True, None), ("yes",)])
def test_bundled_patterns_take_only_bools(args):
    with pytest.raises(TypeError) as e:
        Desalter.WithBundledPatterns(*args)
    assert str(e.value) == BUNDLED_OVERLOADS


def test_bundled_patterns_with_too_many_arguments():
    with pytest.raises(TypeError) as e:
        Desalter.WithBundledPatterns(True, True, True)
    assert str(e.value) == (
        "Desalter_WithBundledPatterns expected at most 2 arguments, got 3\nAdditional information:\n"
        + BUNDLED_OVERLOADS
    )


def test_from_files_forms(pattern_file):
    salt = pattern_file("[Na,K] Alkali\n# a comment\n\nCC(=O)O Acetate\n", "salts.txt")
    solvent = pattern_file("O Water\n", "solvents.txt")
    for args, count, aggressive in [
        ((salt,), 2, False),
        ((salt, ""), 2, False),
        ((salt, solvent), 3, False),
        ((salt, solvent, True), 3, True),
        ((salt, "", True), 2, True),
    ]:
        d = Desalter.FromFiles(*args)
        assert (d.PatternCount(), d.IsAggressive()) == (count, aggressive), args


def test_factories_take_keywords(pattern_file):
    salt = pattern_file("[Na,K] Alkali\nCC(=O)O Acetate\n", "salts.txt")
    solvent = pattern_file("O Water\n", "solvents.txt")
    for make, count, aggressive in [
        (lambda: Desalter.WithBundledPatterns(strip_solvents=False, aggressive=False), 103, False),
        (lambda: Desalter.WithBundledPatterns(strip_solvents=True), 148, False),
        (lambda: Desalter.WithBundledPatterns(aggressive=True), 103, True),
        (lambda: Desalter.WithBundledPatterns(True, aggressive=True), 148, True),
        (lambda: Desalter.FromFiles(salt_path=salt), 2, False),
        (lambda: Desalter.FromFiles(salt, aggressive=True), 2, True),
        (lambda: Desalter.FromFiles(salt, solvent_path=solvent), 3, False),
        (lambda: Desalter.FromFiles(aggressive=True, solvent_path=solvent, salt_path=salt), 3, True),
    ]:
        d = make()
        assert (type(d), d.PatternCount(), d.IsAggressive()) == (Desalter, count, aggressive)


@pytest.mark.parametrize(
    "call, message",
    [
        # Values given by keyword are checked as positional ones are.
        (lambda: Desalter.WithBundledPatterns(aggressive=1), BUNDLED_OVERLOADS),
        (lambda: Desalter.FromFiles("s", aggressive=0), FROM_FILES_OVERLOADS),
        (
            lambda: Desalter.FromFiles(salt_path=None),
            "invalid null reference in method 'Desalter_FromFiles', argument 1 of type 'std::string const &'",
        ),
        # Misused keywords get Python's own texts.
        (
            lambda: Desalter.WithBundledPatterns(solvents=True),
            "WithBundledPatterns() got an unexpected keyword argument 'solvents'",
        ),
        (
            lambda: Desalter.WithBundledPatterns(True, strip_solvents=True),
            "WithBundledPatterns() multiple values for argument 'strip_solvents'",
        ),
        (lambda: Desalter.FromFiles(aggressive=True), "FromFiles() missing a required argument: 'salt_path'"),
        (lambda: Desalter.FromFiles("a", "b", True, 4, solvents=""), "FromFiles() too many positional arguments"),
    ],
)
def test_factory_keyword_errors(call, message):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value) == message


def test_help_shows_signatures_and_texts():
    import inspect
    import pydoc

    assert str(inspect.signature(Desalter.FromFiles)) == "(salt_path, solvent_path='', aggressive=False)"
    assert str(inspect.signature(Desalter.WithBundledPatterns)) == "(strip_solvents=False, aggressive=False)"
    assert str(inspect.signature(Desalter.DesaltInto)) == "(self, input, output)"
    text = pydoc.render_doc(Desalter, renderer=pydoc.plaintext)
    assert "FromFiles(salt_path, solvent_path='', aggressive=False)" in text
    assert "WithBundledPatterns(strip_solvents=False, aggressive=False)" in text
    assert ":param solvent_path: Optional solvent pattern file; appended when non-empty." in text
    assert "Desalts input into output and returns the names of the removing patterns." in text
    assert "Number of loaded patterns." in text


def test_from_files_with_four_arguments():
    with pytest.raises(TypeError) as e:
        Desalter.FromFiles("a", "b", True, 4)
    assert str(e.value) == (
        "Desalter_FromFiles expected at most 3 arguments, got 4\nAdditional information:\n" + FROM_FILES_OVERLOADS
    )


@pytest.mark.parametrize(
    "args",
    [
        (),
        ("salts.txt", "", 1),  # an int is no bool
        ("salts.txt", "", 0),
        (b"salts.txt",),
        ("salts.txt", 5),
        ("\udcff",),  # a str that has no UTF-8 form
    ],
)
def test_from_files_overload_text(args):
    with pytest.raises(TypeError) as e:
        Desalter.FromFiles(*args)
    assert str(e.value) == FROM_FILES_OVERLOADS


@pytest.mark.parametrize(
    "args, position",
    [((None,), 1), ((None, ""), 1), (("salts.txt", None), 2), ((None, None, False), 1), (("s", None, True), 2)],
)
def test_from_files_null_paths(args, position):
    with pytest.raises(TypeError) as e:
        Desalter.FromFiles(*args)
    assert str(e.value) == (
        "invalid null reference in method 'Desalter_FromFiles', argument %d of type 'std::string const &'" % position
    )


def test_docstrings():
    from_files = (
        "\nBuild a desalter from a salt file and an optional solvent file.\n\n"
        ":type salt_path: string\n"
        ":param salt_path: Required salt pattern file.\n"
        ":type solvent_path: string, optional\n"
        ":param solvent_path: Optional solvent pattern file; appended when non-empty.\n"
        ":type aggressive: boolean, optional\n"
        ":param aggressive: When true, desalt single-component inputs too; when\n"
        "      false (default), single-component molecules are returned untouched.\n"
    )
    bundled = (
        "\nBuild a desalter from the compiled-in bundled SMARTS \u2014 no file\nneeded.\n\n"
        ":type strip_solvents: boolean, optional\n"
        ":param strip_solvents: When true, append the embedded solvent set.\n"
        ":type aggressive: boolean, optional\n"
        ":param aggressive: When true, desalt single-component inputs too.\n"
    )
    assert _qzdesalt.Desalter_FromFiles.__doc__ == Desalter.FromFiles.__doc__ == from_files
    assert _qzdesalt.Desalter_WithBundledPatterns.__doc__ == Desalter.WithBundledPatterns.__doc__ == bundled
    assert _qzdesalt.Desalter_PatternCount.__doc__ == Desalter.PatternCount.__doc__ == "Number of loaded patterns."
    assert (
        _qzdesalt.Desalter_IsAggressive.__doc__
        == Desalter.IsAggressive.__doc__
        == "Whether single-component inputs are desalted."
    )
    for name in ("Desalter_DesaltInto", "delete_Desalter", "Desalter_swigregister"):
        assert getattr(_qzdesalt, name).__doc__ is None


def test_no_constructor():
    with pytest.raises(AttributeError):
        Desalter()


# ---- errors of the desalter and their mapping


def test_missing_pattern_files(pattern_file, tmp_path):
    missing = str(tmp_path / "no such salts.txt")
    with pytest.raises(qzdesalt.PatternFileError) as e:
        Desalter.FromFiles(missing)
    assert str(e.value) == "failed to open salt pattern file: " + missing
    assert isinstance(e.value, qzdesalt.DesaltError) and isinstance(e.value, RuntimeError)
    # The solvent file is named in the message although the salt file loaded.
    salt = pattern_file("[Na] Sodium\n")
    with pytest.raises(qzdesalt.PatternFileError) as e:
        Desalter.FromFiles(salt, missing)
    assert str(e.value) == "failed to open salt pattern file: " + missing


def test_invalid_pattern(pattern_file):
    path = pattern_file("# one\n// two\n\n  # four\n  C1CC  broken ring \r\n[Na] Sodium\n")
    with pytest.raises(qzdesalt.InvalidPatternError) as e:
        Desalter.FromFiles(path)
    assert str(e.value) == "invalid salt SMARTS in %s:5: C1CC  broken ring" % path
    assert isinstance(e.value, qzdesalt.DesaltError)
    solvent = pattern_file("O Water\nC( oops\n", "solvents.txt")
    good = pattern_file("[Na] Sodium\n", "salts.txt")
    with pytest.raises(qzdesalt.InvalidPatternError) as e:
        Desalter.FromFiles(good, solvent)
    assert str(e.value) == "invalid salt SMARTS in %s:2: C( oops" % solvent


def test_failed_builds_print_nothing(pattern_file, tmp_path, capfd):
    # The parser's three warnings about the SMARTS stay out of standard error: the
    # exception names file, line and text.
    path = pattern_file("[Na] Sodium\nC%1CC%1 bad\n")
    with pytest.raises(qzdesalt.InvalidPatternError) as e:
        Desalter.FromFiles(path)
    assert str(e.value) == "invalid salt SMARTS in %s:2: C%%1CC%%1 bad" % path
    with pytest.raises(qzdesalt.PatternFileError):
        Desalter.FromFiles(str(tmp_path / "missing"))
    assert capfd.readouterr().err == ""


@pytest.mark.parametrize(
    "line, shown",
    [(b"C1CC \xff\xfe bad", "C1CC \ufffd\ufffd bad"), (b"\xe9[Na", "\ufffd[Na"), (b"C1CC caf\xc3\xa9", "C1CC caf\u00e9")],
)
def test_invalid_pattern_text_that_is_not_utf8(pattern_file, line, shown):
    # The text is decoded with replacement characters: file name and line number arrive.
    path = pattern_file(b"[Na] Sodium\n" + line + b"\n")
    with pytest.raises(qzdesalt.InvalidPatternError) as e:
        Desalter.FromFiles(path)
    assert e.value.args == ("invalid salt SMARTS in %s:2: %s" % (path, shown),)


def test_mapping_uses_the_installed_classes(pattern_file, tmp_path, restore_exception_types):
    class E1(Exception):
        pass

    class E2(E1):
        pass

    class E3(E1):
        pass

    _qzdesalt._install_exception_types(E1, E2, E3)
    with pytest.raises(E2) as e:
        Desalter.FromFiles(str(tmp_path / "missing"))
    assert str(e.value).startswith("failed to open salt pattern file: ")
    with pytest.raises(E3):
        Desalter.FromFiles(pattern_file("[Na\n"))
    # A failed installation leaves the classes as they were.
    with pytest.raises(TypeError):
        _qzdesalt._install_exception_types(ValueError, ValueError)
    with pytest.raises(E2):
        Desalter.FromFiles(str(tmp_path / "missing"))


def test_mapping_without_exception_classes(tmp_path, restore_exception_types):
    # Whatever the slots hold, the call fails with a Python exception carrying the text.
    _qzdesalt._install_exception_types(None, 42, "text")
    with pytest.raises(RuntimeError) as e:
        Desalter.FromFiles(str(tmp_path / "missing"))
    assert str(e.value) == "failed to open salt pattern file: " + str(tmp_path / "missing")


def test_mapping_before_installation(run_python, tmp_path):
    # The bare module, before the package installed its classes.
    proc = run_python(
        """
        import importlib.util, os, sys
        spec = importlib.util.find_spec("qzdesalt")
        path = os.path.join(os.path.dirname(spec.origin), "_qzdesalt.abi3.so")
        spec = importlib.util.spec_from_file_location("_qzdesalt", path)
        m = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(m)
        try:
            m.Desalter_FromFiles(%r)
        except Exception as e:
            print(type(e).__name__ + ": " + str(e))
        d = m.Desalter_WithBundledPatterns()
        print(type(d).__name__, m.Desalter_PatternCount(d))
        """
        % str(tmp_path / "missing")
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "RuntimeError: failed to open salt pattern file: " + str(tmp_path / "missing"),
        "SwigPyObject 103",
    ]


def test_pattern_names_cross_as_str(pattern_file):
    # Names are bytes in the file; ones that are not UTF-8 survive as surrogate escapes.
    path = pattern_file(b"[Na] Natrium \xc3\xa9\n[Cl] Bad \xff\n")
    d = Desalter.FromFiles(path)
    out = qzchem.QZGraphMol()
    assert d.DesaltInto(qzchem.QZGraphMol("[Na+].[Cl-]"), out) == ("Natrium \u00e9", "Bad \udcff")


def test_non_ascii_path(pattern_file):
    path = pattern_file("[Na] Sodium\n", "sels \u00e9\u00e8.txt")
    assert Desalter.FromFiles(path).PatternCount() == 1


# ---- queries and deletion


@pytest.mark.parametrize("function", ["Desalter_PatternCount", "Desalter_IsAggressive"])
@pytest.mark.parametrize("arg", [None, 5, "d", qzdesalt.StringVector()])
def test_queries_need_a_desalter(function, arg):
    with pytest.raises(TypeError) as e:
        getattr(_qzdesalt, function)(arg)
    assert str(e.value) == "in method '%s', argument 1 of type 'QZDESALT::Desalter const *'" % function


def test_delete():
    d = Desalter.WithBundledPatterns()
    assert _qzdesalt.delete_Desalter(None) is None
    assert _qzdesalt.delete_Desalter(d) is None
    assert not d.thisown
    # The object no longer holds the desalter: every later use fails cleanly.
    with pytest.raises(TypeError) as e:
        d.PatternCount()
    assert str(e.value) == "in method 'Desalter_PatternCount', argument 1 of type 'QZDESALT::Desalter const *'"
    with pytest.raises(TypeError):
        d.DesaltInto(qzchem.QZGraphMol("C.[Na]"), qzchem.QZGraphMol())
    with pytest.raises(TypeError) as e:
        _qzdesalt.delete_Desalter(d)
    assert str(e.value) == "in method 'delete_Desalter', argument 1 of type 'QZDESALT::Desalter *'"
    with pytest.raises(TypeError) as e:
        _qzdesalt.delete_Desalter(5)
    assert str(e.value) == "in method 'delete_Desalter', argument 1 of type 'QZDESALT::Desalter *'"
    del d
    gc.collect()


def test_swigregister_needs_one_class():
    with pytest.raises(TypeError):
        _qzdesalt.Desalter_swigregister()
    with pytest.raises(TypeError):
        _qzdesalt.Desalter_swigregister(5)
    assert _qzdesalt.Desalter_swigregister(Desalter) is None
    assert type(Desalter.WithBundledPatterns()) is Desalter


def test_collected_desalters_free_their_patterns(run_python):
    proc = run_python(
        """
        import gc
        from qzdesalt import Desalter
        for _ in range(50):
            d = Desalter.WithBundledPatterns(True)
            d2 = d
            del d, d2
        gc.collect()
        print("ok")
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.strip() == "ok"
    assert "leaked" not in proc.stderr


# ---- DesaltInto: arguments


def test_desalt_into_argument_count(salts):
    for args in [(), (salts,), (salts, None), (salts, None, None, None)]:
        with pytest.raises(TypeError) as e:
            _qzdesalt.Desalter_DesaltInto(*args)
        assert str(e.value) == "Desalter_DesaltInto expected 3 arguments, got %d" % len(args)


@pytest.mark.parametrize("first", [lambda m: None, lambda m: 3, lambda m: m])
def test_desalt_into_needs_a_desalter(first):
    m = qzchem.QZGraphMol("C")
    with pytest.raises(TypeError) as e:
        _qzdesalt.Desalter_DesaltInto(first(m), m, m)
    assert str(e.value) == "in method 'Desalter_DesaltInto', argument 1 of type 'QZDESALT::Desalter const *'"


def test_none_output_leaves_the_input_untouched(salts):
    m = qzchem.QZGraphMol("CC(=O)[O-].[Na+] sodium acetate")
    with pytest.raises(TypeError) as e:
        salts.DesaltInto(m, None)
    assert str(e.value) == "Null reference."
    assert (m.NumAtoms(), m.NumBonds(), m.GetTitle(), formula(m)) == (5, 3, "sodium acetate", "C2H3NaO2")
    with pytest.raises(TypeError) as e:
        salts.DesaltInto(None, m)
    assert str(e.value) == "Null reference."


class Plain:
    pass


class BorrowedThis:
    this = qzchem.QZGraphMol("C").this  # a molecule pointer, but not a QZMolBase instance


class FakeThis(qzchem.QZMolBase):
    def __init__(self, this):
        self.this = this


def fake_wrapped_pointer():
    # A Python class that borrows the name of the wrapped-pointer type.
    SwigPyObject = type("SwigPyObject", (), {})
    return SwigPyObject()


@pytest.mark.parametrize(
    "make",
    [
        lambda: Plain(),
        lambda: 42,
        lambda: "CCO",
        lambda: qzdesalt.StringVector(["C"]),
        lambda: FakeThis(5),
        lambda: FakeThis(qzdesalt.StringVector().this),
        lambda: FakeThis(fake_wrapped_pointer()),
        lambda: FakeThis.__new__(FakeThis),
    ],
    ids=["plain", "int", "str", "vector", "this-int", "this-vector", "this-fake", "no-this"],
)
def test_non_molecules_are_refused(salts, make):
    good = qzchem.QZGraphMol("C.[Na] title")
    for args in [(make(), good), (good, make())]:
        with pytest.raises(TypeError) as e:
            salts.DesaltInto(*args)
        assert str(e.value) == "Expected QZMolBase-derived object."
    assert (good.NumAtoms(), good.GetTitle()) == (2, "title")


def test_bare_wrapped_molecule_pointer_is_taken(salts):
    # A molecule pointer of the shared table needs no proxy around it.
    m = qzchem.QZGraphMol("[K+].[Cl-]")
    out = qzchem.QZGraphMol()
    assert salts.DesaltInto(m.this, out.this) == ("Alkali metals", "Halides")
    assert salts.DesaltInto(BorrowedThis(), out) == ()


def test_deleted_molecule_is_a_null_reference(salts):
    for module, make in [(_qzchem, qzchem.QZGraphMol), (_isolated._qzchem_isolated, _isolated.QZGraphMol)]:
        m = make("CC")
        module.delete_QZMolBase(m)
        with pytest.raises(TypeError) as e:
            salts.DesaltInto(m, qzchem.QZGraphMol())
        assert str(e.value) == "Null reference."
        with pytest.raises(TypeError) as e:
            salts.DesaltInto(qzchem.QZGraphMol("C"), m)
        assert str(e.value) == "Null reference."


def test_arguments_deleted_while_others_convert(salts):
    # Python code run by the conversion of the output deletes the input, or the
    # desalter: the call sees it gone instead of reading freed memory.
    keep = _isolated.QZGraphMol("C")

    def output_deleting(delete, victim):
        class DeletesOnThis(qzchem.QZMolBase):
            @property
            def this(self):
                if victim:
                    delete(victim.pop())
                return keep.this

        return DeletesOnThis.__new__(DeletesOnThis)

    mol = qzchem.QZGraphMol("CC.[Na]")
    with pytest.raises(TypeError) as e:
        salts.DesaltInto(mol, output_deleting(_qzchem.delete_QZMolBase, [mol]))
    assert str(e.value) == "Null reference."

    d = Desalter.WithBundledPatterns()
    with pytest.raises(TypeError) as e:
        d.DesaltInto(qzchem.QZGraphMol("CC.[Na]"), output_deleting(_qzdesalt.delete_Desalter, [d]))
    assert str(e.value) == "in method 'Desalter_DesaltInto', argument 1 of type 'QZDESALT::Desalter const *'"
    assert keep.NumAtoms() == 1


# ---- DesaltInto: results


def test_sodium_acetate(salts):
    m = qzchem.QZGraphMol("[Na+].CC(=O)[O-] sodium acetate")
    out = qzchem.QZGraphMol()
    assert salts.DesaltInto(m, out) == ("Alkali metals", "Acetate")
    assert (out.NumAtoms(), out.NumBonds(), out.GetTitle()) == (0, 0, "sodium acetate")
    assert (m.NumAtoms(), m.GetTitle(), formula(m)) == (5, "sodium acetate", "C2H3NaO2")


def test_kept_and_removed_components(salts):
    out = qzchem.QZGraphMol()
    assert salts.DesaltInto(qzchem.QZGraphMol("Cl.CN(C)C(=N)N=C(N)N.Cl metformin"), out) == ("Halides", "Halides")
    assert (formula(out), out.GetTitle(), out.NumAtoms()) == ("C4H11N5", "metformin", 9)
    # A chlorine inside a larger component stays.
    assert salts.DesaltInto(qzchem.QZGraphMol("ClCCCl.[Na+]"), out) == ("Alkali metals",)
    assert formula(out) == "C2H4Cl2"


def test_output_is_replaced(salts):
    out = qzchem.QZGraphMol("c1ccccc1CCCCCC.O.[K+] old content")
    out.SetTitle("old title")
    assert salts.DesaltInto(qzchem.QZGraphMol("CCCN.[Br-]"), out) == ("Halides",)
    assert (formula(out), out.NumAtoms(), out.NumBonds(), out.GetTitle()) == ("C3H9N", 4, 3, "")


def test_in_place(salts):
    m = qzchem.QZGraphMol("CC(=O)Oc1ccccc1C(=O)[O-].[Na+] aspirin sodium")
    assert salts.DesaltInto(m, m) == ("Alkali metals",)
    assert (formula(m), m.GetTitle(), m.NumAtoms()) == ("C9H7O4-", "aspirin sodium", 13)
    # Again: one component left, nothing more to remove.
    assert salts.DesaltInto(m, m) == ()
    assert (formula(m), m.GetTitle()) == ("C9H7O4-", "aspirin sodium")
    # Nothing removed, but the components were interleaved: they come out regrouped.
    m = qzchem.QZGraphMol("C1.O.C1CCCC interleaved")
    assert salts.DesaltInto(m, m) == ()
    assert [m.GetAtomicNum(i) for i in range(m.NumAtoms())] == [6, 6, 6, 6, 6, 6, 8]
    assert (m.NumBonds(), m.GetTitle()) == (5, "interleaved")


def test_single_component_and_aggressive():
    gentle = Desalter.WithBundledPatterns(False, False)
    aggressive = Desalter.WithBundledPatterns(False, True)
    out = qzchem.QZGraphMol("C")
    assert gentle.DesaltInto(qzchem.QZGraphMol("c1ccncc1 pyridine"), out) == ()
    assert (formula(out), out.GetTitle()) == ("C5H5N", "pyridine")
    assert aggressive.DesaltInto(qzchem.QZGraphMol("c1ccncc1 pyridine"), out) == ("Pyridine",)
    assert (out.NumAtoms(), out.GetTitle()) == (0, "pyridine")
    for d in (gentle, aggressive):
        assert d.DesaltInto(qzchem.QZGraphMol(), out) == ()
        assert (out.NumAtoms(), out.GetTitle()) == (0, "")


def test_solvents():
    with_solvents = Desalter.WithBundledPatterns(True)
    out = qzchem.QZGraphMol()
    hydrate = qzchem.QZGraphMol("CC(=O)Nc1ccc(O)cc1.O.O.CCO solvate")
    assert with_solvents.DesaltInto(hydrate, out) == (
        "Water / hydroxide / oxide / ammonia (lone O,N)",
        "Water / hydroxide / oxide / ammonia (lone O,N)",
        "Ethanol",
    )
    assert formula(out) == "C8H9NO2"
    assert Desalter.WithBundledPatterns().DesaltInto(hydrate, out) == ()
    assert formula(out) == formula(hydrate)


def test_from_file_patterns_in_order(pattern_file):
    d = Desalter.FromFiles(pattern_file("[#6] Any one carbon\nC Methane\n[Na,K]\n"))
    out = qzchem.QZGraphMol()
    assert d.DesaltInto(qzchem.QZGraphMol("C.[K+].CC.[Na+]"), out) == ("Any one carbon", "", "")
    assert formula(out) == "C2H6"


def test_isolated_molecules_take_the_fallback_path(salts):
    # Their module does not share the type table: the desalter recognises them as
    # instances of korvane.qzchem.QZMolBase and reads the pointer in "this".
    shared = qzchem.QZGraphMol
    isolated = _isolated.QZGraphMol
    for make_in, make_out in [(isolated, isolated), (isolated, shared), (shared, isolated)]:
        m = make_in("CS(=O)(=O)O.Cc1ccccc1 toluene mesylate")
        out = make_out("CCCC")
        assert salts.DesaltInto(m, out) == ("Methanesulfonate (mesylate)",)
        assert (formula(out), out.GetTitle(), out.NumBonds()) == ("C7H8", "toluene mesylate", 7)
    m = isolated("[Mg+2].[Cl-].[Cl-].CCO")
    assert salts.DesaltInto(m, m) == ("Alkaline earths", "Halides", "Halides")
    assert (formula(m), m.GetTitle()) == ("C2H6O", "")


def test_molecule_class_lookup_retried(run_python):
    # When korvane.qzchem cannot be imported, nothing is cached: a later call finds it.
    proc = run_python(
        """
        import sys
        from qzdesalt import Desalter
        d = Desalter.WithBundledPatterns()
        sys.modules["korvane.qzchem"] = None
        try:
            d.DesaltInto(object(), object())
        except TypeError as e:
            print(e)
        del sys.modules["korvane.qzchem"]
        from korvane import _isolated
        m = _isolated.QZGraphMol("C.[Na+]")
        print(d.DesaltInto(m, m), m.GetMolecularFormula())
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == ["Expected QZMolBase-derived object.", "('Alkali metals',) CH4"]


def salt_form_rows():
    path = os.path.join(os.environ["QZ_SOURCE_DIR"], "tests", "desalt", "data", "salt_forms.tsv")
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                smiles, patterns, names, heavy = line.split("\t")[:4]
                yield smiles, patterns, tuple(n for n in names.split(" | ") if n), int(heavy)


def test_real_salt_forms():
    desalters = {"salts": Desalter.WithBundledPatterns(), "salts+solvents": Desalter.WithBundledPatterns(True)}
    rows = list(salt_form_rows())
    assert len(rows) > 300
    out = qzchem.QZGraphMol()
    for smiles, patterns, names, heavy in rows:
        m = qzchem.QZGraphMol(smiles + " row title")
        assert desalters[patterns].DesaltInto(m, out) == names, smiles
        assert sum(1 for i in range(out.NumAtoms()) if out.GetAtomicNum(i) > 1) == heavy, smiles
        assert out.GetTitle() == "row title"


# ---- the error handler


LIBRARY_PROBE = """
import ctypes, importlib.util, os, sys
spec = importlib.util.find_spec("qzdesalt")
lib = ctypes.CDLL(os.path.join(os.path.dirname(os.path.dirname(spec.origin)), "libqzchem.so"))
handler = ctypes.c_void_p.in_dll(lib, "_ZN8QZSystem20QZGlobalErrorHandlerE")
is_fatal = lib._ZNK8QZSystem14QZErrorHandler15GetFatalOnErrorEv
is_fatal.restype = ctypes.c_bool
is_fatal.argtypes = [ctypes.c_void_p]
print("fatal before:", is_fatal(handler), flush=True)
IMPORT
print("fatal after:", is_fatal(handler), flush=True)
# An error-level message of the toolkit.
lib._ZN8QZSystem27QZReportEmptyIteratorTargetEv()
print("still running", flush=True)
"""


@pytest.mark.parametrize("module", ["qzdesalt", "korvane.qzchem"])
def test_loading_switches_error_is_fatal_off(run_python, module):
    proc = run_python(LIBRARY_PROBE.replace("IMPORT", "import " + module))
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == ["fatal before: True", "fatal after: False", "still running"]
    assert "Dereferencing empty iterator" in proc.stderr


def test_error_is_fatal_by_default_in_cxx(run_python):
    # Without the Python modules the same message ends the process.
    proc = run_python(LIBRARY_PROBE.replace("IMPORT", "pass"))
    assert proc.returncode == 1
    assert proc.stdout.splitlines() == ["fatal before: True", "fatal after: True"]
    assert "Dereferencing empty iterator" in proc.stderr
