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
