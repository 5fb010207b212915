"""Graph molecules served by a copy of the chemistry module that keeps a wrapper
runtime of its own, as a module built on another runtime version would: other modules
find no shared type for their wrapped pointers and must recognise them as instances of
korvane.qzchem.QZMolBase. For testing that path."""

from korvane import _qzchem_isolated, qzchem


class QZGraphMol(qzchem.QZGraphMol):
    _backend = _qzchem_isolated
    __swig_destroy__ = _qzchem_isolated.delete_QZMolBase


_qzchem_isolated.QZGraphMol_swigregister(QZGraphMol)
