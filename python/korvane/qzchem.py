"""Molecules of the toolkit for Python.

``QZGraphMol`` is a graph molecule owned by its Python object. Its wrapped pointer, in
the attribute ``this``, is a ``QZChem::QZMolBase *`` known to every module on the same
wrapper runtime, so the desalter takes these molecules directly.

Molecules are read and written through the toolkit's molecule streams, in any format
of its table: files molecule by molecule with ``qzmolistream`` and ``qzmolostream``,
single molecules from and to text with ``QZReadMoleculeFromString`` and
``QZWriteMoleculeToString``. A format is named by its extension ("smi", "sdf", "can",
"sdf.gz", ...) or given as its code (26 for mmCIF, which has no extension).
"""

import os
from collections import deque

from korvane import _qzchem

__all__ = [
    "QZMolBase",
    "QZGraphMol",
    "QZGetMolecularFormula",
    "QZReadError",
    "QZReadMoleculeFromString",
    "QZWriteMoleculeToString",
    "qzmolistream",
    "qzmolostream",
]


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


def QZReadMoleculeFromString(text, format="smi"):
    """The first molecule of text (str, or bytes as they are) in the format: SMILES by
    default, or any readable format by extension or code. The first record must read:
    ValueError carries the reader's reasons when it does not."""
    return _qzchem.QZReadMoleculeFromString(text, format)


def QZWriteMoleculeToString(mol, format="smi"):
    """mol as text in the format: canonical stereo SMILES with the title by default
    ("can" canonical without stereo, "usm" as read, "sdf", "inchi", ...; any writable
    format). Bytes that are not UTF-8 (of a title, or of the binary formats) come as lone
    surrogates, as titles do: .encode("utf-8", "surrogateescape") gives them back.
    ValueError carries the writer's reasons when the format refuses the molecule. The
    molecule is not changed."""
    return _qzchem.QZWriteMoleculeToString(mol, format)


class QZReadError(ValueError):
    """A record of a molecule file that could not be read.

    record is its number in the input from 1, counting the molecules and the unreadable
    records before it (for the SMILES formats, its line); name is the file's path, as
    given. The text holds the reader's reasons.
    """

    def __init__(self, message, record=None, name=None):
        super().__init__(message)
        self.record = record
        self.name = name


def _where(name):
    return "standard input" if name == "-" else repr(name)


class _MolStream(object):
    """What both molecule streams share: closed, the context manager, the repr."""

    @property
    def closed(self):
        """Whether close() was called."""
        return self._closed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        cls = type(self)
        return "<%s.%s name=%r%s>" % (cls.__module__, cls.__name__, self.name, " closed" if self._closed else "")


class qzmolistream(_MolStream):
    """The molecules of a file, one by one, as new QZGraphMol objects:

        with qzmolistream("salts.sdf.gz") as molecules:
            for mol in molecules:
                ...

    path is a file, or "-" for standard input. The format is the one of the file's
    extension (a final ".gz" reads through gzip), or format: an extension such as "sdf",
    "smi" or "sdf.gz", or a format code. A record that cannot be read raises QZReadError
    carrying the reader's reasons; calling next() again goes on with the next record.
    With onerror, a callable, each such error is passed to it instead and the iteration
    goes on. OSError when the file cannot be opened; ValueError when no readable format
    is given or named by the extension.
    """

    _backend = _qzchem

    def __init__(self, path, format=None, onerror=None):
        if "this" in vars(self):
            raise TypeError("qzmolistream.__init__() called on a stream that is already open")
        self.name = os.fspath(path)
        self.onerror = onerror
        self._records = 0
        self._queue = deque()  # errors and a molecule read, in input order
        self._closed = False
        self.this = self._backend.new_qzmolistream(os.fsencode(path), format)

    def __iter__(self):
        return self

    def __next__(self):
        while True:
            if not self._queue:
                self._read()
            item = self._queue.popleft()
            if item is None:
                self._queue.append(None)  # the end stays the end
                raise StopIteration
            if not isinstance(item, QZReadError):
                return item
            if self.onerror is None:
                raise item
            self.onerror(item)

    def _read(self):
        if self._closed:
            raise ValueError("I/O operation on a closed qzmolistream")
        skipped, mol = self._backend.qzmolistream_ReadMolecule(self)
        for reasons in skipped:
            self._records += 1
            message = "cannot read record %d of %s" % (self._records, _where(self.name))
            if reasons:
                message += ":\n" + reasons
            self._queue.append(QZReadError(message, self._records, self.name))
        if mol is not None:
            self._records += 1
        self._queue.append(mol)

    def close(self):
        """Closes the file; the stream reads nothing more. Closing again does nothing."""
        if not self._closed:
            self._closed = True
            self._queue.clear()
            self._backend.delete_qzmolistream(self)


class qzmolostream(_MolStream):
    """Writes molecules to a file, one record each (a line for the SMILES formats):

        with qzmolostream("parents.smi") as out:
            out.WriteMolecule(mol)

    path is a file, created or emptied, or "-" for standard output. The format is the one
    of the file's extension (a final ".gz" writes through gzip), or format as for
    qzmolistream. OSError when the file cannot be opened; ValueError when no writable
    format is given or named by the extension, before any file is made.
    """

    _backend = _qzchem

    def __init__(self, path, format=None):
        if "this" in vars(self):
            raise TypeError("qzmolostream.__init__() called on a stream that is already open")
        self.name = os.fspath(path)
        self._closed = False
        self.this = self._backend.new_qzmolostream(os.fsencode(path), format)

    def WriteMolecule(self, mol):
        """Writes mol (which is not changed) in the stream's format. ValueError with the
        writer's reasons when the format refuses the molecule; OSError when the file
        cannot be written (the stream writes nothing more then)."""
        if self._closed:
            raise ValueError("I/O operation on a closed qzmolostream")
        self._backend.qzmolostream_WriteMolecule(self, mol)

    def close(self):
        """Writes what is still held back and closes the file; OSError when that cannot be
        written. Closing again does nothing."""
        if not self._closed:
            self._closed = True
            self._backend.qzmolostream_close(self)
