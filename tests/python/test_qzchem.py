import os
import re
import sys

import pytest

from korvane import _isolated, _qzchem, _qzchem_isolated, qzchem


def test_empty_graph_molecule():
    m = qzchem.QZGraphMol()
    assert isinstance(m, qzchem.QZMolBase)
    assert (m.NumAtoms(), m.NumBonds(), m.GetTitle()) == (0, 0, "")
    assert m.GetMolecularFormula() == qzchem.QZGetMolecularFormula(m) == ""
    with pytest.raises(IndexError):
        m.GetAtomicNum(0)
    with pytest.raises(IndexError):
        m.GetFormalCharge(0)
    assert m.thisown
    assert "QZChem::QZMolBase *" in repr(m)
    with pytest.raises(AttributeError):
        qzchem.QZMolBase()


def test_title():
    m = qzchem.QZGraphMol()
    m.SetTitle("sodium acetate é")
    assert m.GetTitle() == "sodium acetate é"
    m.Clear()
    assert m.GetTitle() == ""
    with pytest.raises(TypeError) as e:
        m.SetTitle(None)
    assert str(e.value) == "invalid null reference in method 'QZMolBase_SetTitle', argument 2 of type 'std::string const &'"
    with pytest.raises(TypeError) as e:
        m.SetTitle(3)
    assert str(e.value) == "in method 'QZMolBase_SetTitle', argument 2 of type 'std::string const &'"


def test_argument_errors():
    with pytest.raises(TypeError) as e:
        _qzchem.QZMolBase_NumAtoms(None)
    assert str(e.value) == "in method 'QZMolBase_NumAtoms', argument 1 of type 'QZChem::QZMolBase const *'"
    with pytest.raises(TypeError) as e:
        _qzchem.QZMolBase_GetAtomicNum(qzchem.QZGraphMol())
    assert str(e.value) == "QZMolBase_GetAtomicNum expected 2 arguments, got 1"
    with pytest.raises(OverflowError):
        qzchem.QZGraphMol().GetAtomicNum(-1)


def test_deleted_molecule_is_gone():
    m = qzchem.QZGraphMol()
    _qzchem.delete_QZMolBase(m)
    with pytest.raises(TypeError):
        m.NumAtoms()
    with pytest.raises(TypeError):
        _qzchem.delete_QZMolBase(m)


def test_molecules_share_the_runtime_of_the_desalter():
    import qzdesalt

    runtime = sys.modules["swig_runtime_data5"]
    assert type(qzchem.QZGraphMol().this) is runtime.SwigPyObject
    assert type(qzdesalt.StringVector().this) is runtime.SwigPyObject


def test_isolated_molecules_keep_their_own_runtime():
    m = _isolated.QZGraphMol()
    assert isinstance(m, qzchem.QZMolBase) and isinstance(m, qzchem.QZGraphMol)
    this_type = type(m.this)
    assert this_type is not sys.modules["swig_runtime_data5"].SwigPyObject
    assert this_type is sys.modules["korvane_private_runtime"].SwigPyObject
    assert this_type.__name__ == "SwigPyObject"
    m.SetTitle("isolated")
    assert (m.NumAtoms(), m.GetTitle()) == (0, "isolated")
    # Each module takes only the wrapped pointers of its own runtime.
    with pytest.raises(TypeError):
        _qzchem.QZMolBase_NumAtoms(m)
    with pytest.raises(TypeError):
        _qzchem_isolated.QZMolBase_NumAtoms(qzchem.QZGraphMol())


def test_molecule_from_smiles():
    m = qzchem.QZGraphMol("CC(=O)[O-].[Na+] sodium acetate")
    assert (m.NumAtoms(), m.NumBonds(), m.GetTitle()) == (5, 3, "sodium acetate")
    assert [m.GetAtomicNum(i) for i in range(5)] == [6, 6, 8, 8, 11]
    assert [m.GetFormalCharge(i) for i in range(5)] == [0, 0, 0, -1, 1]
    assert m.GetMolecularFormula() == "C2H3NaO2"
    assert qzchem.QZGraphMol("CC(=O)[O-]").GetMolecularFormula() == "C2H3O2-"
    benzene = qzchem.QZGraphMol("c1ccccc1")
    assert (benzene.NumAtoms(), benzene.NumBonds(), benzene.GetTitle()) == (6, 6, "")
    assert _isolated.QZGraphMol("CCO ethanol").GetTitle() == "ethanol"


def test_smiles_errors():
    with pytest.raises(ValueError) as e:
        qzchem.QZGraphMol("C1CC")
    assert str(e.value) == "cannot read SMILES 'C1CC':\nProblem parsing SMILES:\nUnclosed ring.\nC1CC\n   ^"
    with pytest.raises(TypeError) as e:
        qzchem.QZGraphMol(None)
    assert str(e.value) == "invalid null reference in method 'new_QZGraphMol', argument 1 of type 'std::string const &'"
    text = (
        "Wrong number or type of arguments for overloaded function 'new_QZGraphMol'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    QZChem::QZGraphMol::QZGraphMol()\n"
        "    QZChem::QZGraphMol::QZGraphMol(std::string const &)\n"
    )
    with pytest.raises(TypeError) as e:
        qzchem.QZGraphMol(5)
    assert str(e.value) == text
    with pytest.raises(TypeError) as e:
        qzchem.QZGraphMol("C", "C")
    assert str(e.value) == "new_QZGraphMol expected at most 1 arguments, got 2\nAdditional information:\n" + text


LONG = "C" * 100 + "("
ACCENTED = "C1CC " + "\u00e9" * 60  # the 80th byte of its UTF-8 form is inside a character


@pytest.mark.parametrize(
    "smiles, message",
    [
        ("C1CC(", "cannot read SMILES 'C1CC(':\nProblem parsing SMILES:\nUnclosed ring.\nC1CC(\n    ^"),
        ("C%", "cannot read SMILES 'C%':\nProblem parsing SMILES:\n'%' must be followed by two digits.\nC%\n ^"),
        ("c1cccc1", "cannot read SMILES 'c1cccc1':\nQZParseSmiles() : unable to Kekulize SMILES:\nc1cccc1"),
        (
            LONG,
            "cannot read SMILES '" + "C" * 80 + "...':\nProblem parsing SMILES:\nUnclosed branch.\n"
            + LONG + "\n" + " " * 100 + "^",
        ),
        (
            ACCENTED,
            "cannot read SMILES 'C1CC " + "\u00e9" * 37 + "...':\nProblem parsing SMILES:\nUnclosed ring.\n"
            + ACCENTED + "\n    ^",
        ),
    ],
    ids=["reason", "no-reason", "kekule", "long", "utf8-cut"],
)
def test_failed_reads_say_why_and_print_nothing(capfd, smiles, message):
    for make in (qzchem.QZGraphMol, _isolated.QZGraphMol):
        with pytest.raises(ValueError) as e:
            make(smiles)
        assert str(e.value) == message
    assert capfd.readouterr().err == ""


def test_successful_reads_still_print_their_warnings(capfd):
    m = qzchem.QZGraphMol("F/C=C(/F)/F")
    assert m.NumAtoms() == 5
    assert capfd.readouterr().err == (
        "Warning: Problem parsing SMILES:\nWarning: Inconsistent cis/trans bond stereo.\nWarning: F/C=C(/F)/F\n"
    )


@pytest.mark.parametrize(
    "call, what",
    [
        (lambda: qzchem.QZGraphMol("C\0CCC"), "SMILES"),
        (lambda: _isolated.QZGraphMol("CC\0"), "SMILES"),
        (lambda: qzchem.QZGraphMol("CCO ethanol\0"), "SMILES"),
        (lambda: qzchem.QZGraphMol("CCO ethanol").SetTitle("t\0u"), "title"),
    ],
)
def test_nul_characters_are_refused(call, what):
    # The toolkit reads text up to its first NUL: "C\0CCC" would give methane.
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == "embedded null character in " + what


def test_refused_title_leaves_the_molecule_as_it_was():
    m = qzchem.QZGraphMol("CCO ethanol")
    with pytest.raises(ValueError):
        m.SetTitle("t\0u")
    assert m.GetTitle() == "ethanol"


@pytest.mark.parametrize("make", [qzchem.QZGraphMol, _isolated.QZGraphMol])
def test_init_again_is_refused(make):
    m = make("CCO ethanol")
    for args in [("C",), ()]:
        with pytest.raises(TypeError) as e:
            m.__init__(*args)
        assert str(e.value) == "QZGraphMol.__init__() called on a molecule that is already built"
    assert (m.NumAtoms(), m.GetTitle(), m.this.next()) == (3, "ethanol", None)


def real_salt_forms():
    path = os.path.join(os.environ["QZ_SOURCE_DIR"], "tests", "desalt", "data", "salt_forms.tsv")
    with open(path, encoding="utf-8") as f:
        return [line.split("\t")[0] for line in f if line.strip() and not line.startswith("#")]


def test_real_salt_forms_read():
    forms = real_salt_forms()
    assert len(forms) > 300
    for smiles in forms:
        m = qzchem.QZGraphMol(smiles)
        assert m.NumAtoms() > 0, smiles
        assert m.GetMolecularFormula(), smiles


def counts(formula):
    body, charge = re.fullmatch(r"((?:[A-Z][a-z]?\d*)*)([+-]\d*)?", formula).groups()
    elements = {symbol: int(n or 1) for symbol, n in re.findall(r"([A-Z][a-z]?)(\d*)", body)}
    return elements, charge


def test_formulas_agree_with_rdkit():
    Chem = pytest.importorskip("rdkit.Chem")
    from rdkit.Chem import rdMolDescriptors

    for smiles in real_salt_forms():
        reference = Chem.MolFromSmiles(smiles)
        if reference is None:
            continue
        m = qzchem.QZGraphMol(smiles)
        # Hydrogens of chiral bracket atoms are explicit atoms here.
        heavy = sum(1 for i in range(m.NumAtoms()) if m.GetAtomicNum(i) > 1)
        assert heavy == reference.GetNumHeavyAtoms(), smiles
        ours = m.GetMolecularFormula()
        theirs = rdMolDescriptors.CalcMolFormula(reference)
        # Without carbon the two order hydrogen differently; the counts must agree.
        assert ours == theirs or ("C" not in counts(ours)[0] and counts(ours) == counts(theirs)), smiles
