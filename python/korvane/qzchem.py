"""Molecules of the toolkit for Python.

``QZGraphMol`` is a graph molecule owned by its Python object. Its wrapped pointer, in
the attribute ``this``, is a ``QZChem::QZMolBase *`` known to every module on the same
wrapper runtime, so the desalter takes these molecules directly.
"""

from korvane import _qzchem

__all__ = ["QZMolBase", "QZGraphMol", "QZGetMolecularFormula"]


def _swig_repr(self):
    try:
        strthis = "proxy of " + self.this.__repr__()
    except AttributeError:
        strthis = ""
    return "<%s.%s; %s >" % (self.__class__.__module__, self.__class__.__name__, strthis)


class QZMolBase(object):
    """A molecule: atoms, bonds and a title. Abstract: create a QZGraphMol."""

    # The extension module whose functions serve this class's molecules.
    _backend = _qzchem

    thisown = property(lambda x: x.this.own(), lambda x, v: x.this.own(v), doc="The membership flag")

    def __init__(self, *args, **kwargs):
        raise AttributeError("No constructor defined - class is abstract")

    __repr__ = _swig_repr

    def NumAtoms(self):
        """Number of atoms."""
        return self._backend.QZMolBase_NumAtoms(self)

    def NumBonds(self):
        """Number of bonds."""
        return self._backend.QZMolBase_NumBonds(self)

    def GetTitle(self):
        """The molecule's title ("" when it has none)."""
        return self._backend.QZMolBase_GetTitle(self)

    def SetTitle(self, title):
        """Sets the title."""
        return self._backend.QZMolBase_SetTitle(self, title)

    def Clear(self):
        """Removes atoms, bonds, title and data."""
        return self._backend.QZMolBase_Clear(self)

    def GetAtomicNum(self, i):
        """Atomic number of the atom at position i of the atom order."""
        return self._backend.QZMolBase_GetAtomicNum(self, i)

    def GetFormalCharge(self, i):
        """Formal charge of the atom at position i of the atom order."""
        return self._backend.QZMolBase_GetFormalCharge(self, i)

    def GetMolecularFormula(self):
        """The molecular formula in Hill order with the net charge, e.g. "C2H3O2-"."""
        return self._backend.QZGetMolecularFormula(self)


class QZGraphMol(QZMolBase):
    """A graph molecule: empty, or read from a SMILES string whose text after the first
    blank is the title, e.g. QZGraphMol("[Na+].CC(=O)[O-] sodium acetate"). A SMILES that
    cannot be read raises ValueError carrying the reader's report."""

    def __init__(self, *args):
        # A second call would only hang a new molecule behind the one in use.
        if "this" in vars(self):
            raise TypeError("QZGraphMol.__init__() called on a molecule that is already built")
        self._backend.QZGraphMol_swiginit(self, self._backend.new_QZGraphMol(*args))

    __swig_destroy__ = _qzchem.delete_QZMolBase


_qzchem.QZGraphMol_swigregister(QZGraphMol)


def QZGetMolecularFormula(mol):
    """The molecular formula of mol."""
    return mol.GetMolecularFormula()
