"""Desalting of molecules.

Strips counter-ions, salt formers and, on request, crystallisation solvents from
molecules of the chemistry module ``korvane.qzchem``. The classes here are thin proxies
over the flat functions of the extension module ``_qzdesalt``.
"""

import inspect

from . import _qzdesalt

__all__ = [
    "Desalter",
    "DesaltError",
    "PatternFileError",
    "InvalidPatternError",
    "SwigPyIterator",
    "StringVector",
    "QZDESALT_VERSION_MAJOR",
    "QZDESALT_VERSION_MINOR",
    "QZDESALT_VERSION_PATCH",
]

QZDESALT_VERSION_MAJOR = _qzdesalt.QZDESALT_VERSION_MAJOR
QZDESALT_VERSION_MINOR = _qzdesalt.QZDESALT_VERSION_MINOR
QZDESALT_VERSION_PATCH = _qzdesalt.QZDESALT_VERSION_PATCH


class DesaltError(RuntimeError):
    """Base of the errors raised while building a desalter."""


class PatternFileError(DesaltError):
    """A pattern file could not be opened."""


class InvalidPatternError(DesaltError):
    """A pattern line holds a SMARTS that does not compile."""


_qzdesalt._install_exception_types(DesaltError, PatternFileError, InvalidPatternError)


def _swig_repr(self):
    try:
        strthis = "proxy of " + self.this.__repr__()
    except AttributeError:
        strthis = ""
    return "<%s.%s; %s >" % (self.__class__.__module__, self.__class__.__name__, strthis)


def _documented(flat):
    """Gives the decorated method the docstring of the flat function it calls."""

    def decorate(function):
        function.__doc__ = flat.__doc__
        return function

    return decorate


def _factory(flat, name, parameters):
    """A static method over the flat factory flat whose parameters, in order, are the
    (name, default) pairs of parameters (no default: inspect.Parameter.empty).

    Positional arguments reach flat exactly as given, so that its overloads decide on
    them and raise their own texts. Keyword arguments are put in their places, the
    parameters before the last one given taking their defaults; flat then checks them
    as positional ones. help() shows the signature and flat's docstring.
    """
    signature = inspect.Signature(
        [inspect.Parameter(p, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=d) for p, d in parameters]
    )

    def method(*args, **kwargs):
        if kwargs:
            try:
                given = signature.bind(*args, **kwargs).arguments
            except TypeError as error:
                raise TypeError(f"{name}() {error}") from None
            last = max(i for i, (p, _) in enumerate(parameters) if p in given)
            args = tuple(given.get(p, d) for p, d in parameters[: last + 1])
        return flat(*args)

    method.__name__ = name
    method.__qualname__ = "Desalter." + name
    method.__signature__ = signature
    method.__doc__ = flat.__doc__
    return staticmethod(method)


class Desalter(object):
    """Strips counter-ions, salt formers and, on request, solvents from molecules.

    Made by the factories only: Desalter.WithBundledPatterns() for the compiled-in
    pattern sets, Desalter.FromFiles(salt_path, ...) for pattern files. DesaltInto
    writes the desalted input into the output molecule (both korvane.qzchem
    molecules, possibly the same one) and returns the names of the patterns that
    removed a component, one per removed component.
    """

    thisown = property(lambda x: x.this.own(), lambda x, v: x.this.own(v), doc="The membership flag")

    def __init__(self, *args, **kwargs):
        raise AttributeError("No constructor defined")

    __repr__ = _swig_repr

    FromFiles = _factory(
        _qzdesalt.Desalter_FromFiles,
        "FromFiles",
        [("salt_path", inspect.Parameter.empty), ("solvent_path", ""), ("aggressive", False)],
    )

    WithBundledPatterns = _factory(
        _qzdesalt.Desalter_WithBundledPatterns,
        "WithBundledPatterns",
        [("strip_solvents", False), ("aggressive", False)],
    )

    @_documented(_qzdesalt.Desalter_PatternCount)
    def PatternCount(self):
        return _qzdesalt.Desalter_PatternCount(self)

    @_documented(_qzdesalt.Desalter_IsAggressive)
    def IsAggressive(self):
        return _qzdesalt.Desalter_IsAggressive(self)

    def DesaltInto(self, input, output):
        """Desalts input into output and returns the names of the removing patterns.

        Every component of input that one pattern covers completely (all of its
        heavy atoms) is removed; the other components are written into output, whose
        atoms, bonds, data and title are replaced (it takes the input's title). The
        result is a tuple with the name of the first pattern that removed each
        removed component, in component order. A molecule of one component is
        copied unchanged unless the desalter is aggressive.

        :type input: korvane.qzchem.QZMolBase
        :param input: The molecule to desalt; it is not changed (unless it is output).
        :type output: korvane.qzchem.QZMolBase
        :param output: Receives the desalted molecule; may be input itself.
        """
        return _qzdesalt.Desalter_DesaltInto(self, input, output)

    __swig_destroy__ = _qzdesalt.delete_Desalter


_qzdesalt.Desalter_swigregister(Desalter)


class SwigPyIterator(object):
    """Iterator over a StringVector."""

    thisown = property(lambda x: x.this.own(), lambda x, v: x.this.own(v), doc="The membership flag")

    def __init__(self, *args, **kwargs):
        raise AttributeError("No constructor defined - class is abstract")

    __repr__ = _swig_repr
    __swig_destroy__ = _qzdesalt.delete_SwigPyIterator

    def value(self):
        return _qzdesalt.SwigPyIterator_value(self)

    def incr(self, n=1):
        return _qzdesalt.SwigPyIterator_incr(self, n)

    def decr(self, n=1):
        return _qzdesalt.SwigPyIterator_decr(self, n)

    def distance(self, x):
        return _qzdesalt.SwigPyIterator_distance(self, x)

    def equal(self, x):
        return _qzdesalt.SwigPyIterator_equal(self, x)

    def copy(self):
        return _qzdesalt.SwigPyIterator_copy(self)

    def next(self):
        return _qzdesalt.SwigPyIterator___next__(self)

    def __next__(self):
        return _qzdesalt.SwigPyIterator___next__(self)

    def previous(self):
        return _qzdesalt.SwigPyIterator_previous(self)

    def advance(self, n):
        return _qzdesalt.SwigPyIterator_advance(self, n)

    def __eq__(self, x):
        return _qzdesalt.SwigPyIterator___eq__(self, x)

    def __ne__(self, x):
        return _qzdesalt.SwigPyIterator___ne__(self, x)

    def __iadd__(self, n):
        return _qzdesalt.SwigPyIterator___iadd__(self, n)

    def __isub__(self, n):
        return _qzdesalt.SwigPyIterator___isub__(self, n)

    def __add__(self, n):
        return _qzdesalt.SwigPyIterator___add__(self, n)

    def __sub__(self, *args):
        return _qzdesalt.SwigPyIterator___sub__(self, *args)

    def __iter__(self):
        return self


_qzdesalt.SwigPyIterator_swigregister(SwigPyIterator)


class StringVector(object):
    """A vector of strings that behaves like a list of str."""

    thisown = property(lambda x: x.this.own(), lambda x, v: x.this.own(v), doc="The membership flag")
    __repr__ = _swig_repr

    def __init__(self, *args):
        _qzdesalt.StringVector_swiginit(self, _qzdesalt.new_StringVector(*args))

    __swig_destroy__ = _qzdesalt.delete_StringVector

    def iterator(self):
        return _qzdesalt.StringVector_iterator(self)

    def __iter__(self):
        return self.iterator()

    def __bool__(self):
        return _qzdesalt.StringVector___bool__(self)

    def __len__(self):
        return _qzdesalt.StringVector___len__(self)

    def __getitem__(self, *args):
        return _qzdesalt.StringVector___getitem__(self, *args)

    def __setitem__(self, *args):
        return _qzdesalt.StringVector___setitem__(self, *args)

    def __delitem__(self, *args):
        return _qzdesalt.StringVector___delitem__(self, *args)

    def pop(self):
        return _qzdesalt.StringVector_pop(self)

    def append(self, x):
        return _qzdesalt.StringVector_append(self, x)

    def empty(self):
        return _qzdesalt.StringVector_empty(self)

    def size(self):
        return _qzdesalt.StringVector_size(self)

    def swap(self, v):
        return _qzdesalt.StringVector_swap(self, v)

    def begin(self):
        return _qzdesalt.StringVector_begin(self)

    def end(self):
        return _qzdesalt.StringVector_end(self)

    def rbegin(self):
        return _qzdesalt.StringVector_rbegin(self)

    def rend(self):
        return _qzdesalt.StringVector_rend(self)

    def clear(self):
        return _qzdesalt.StringVector_clear(self)

    def get_allocator(self):
        return _qzdesalt.StringVector_get_allocator(self)

    def pop_back(self):
        return _qzdesalt.StringVector_pop_back(self)

    def erase(self, *args):
        return _qzdesalt.StringVector_erase(self, *args)

    def push_back(self, x):
        return _qzdesalt.StringVector_push_back(self, x)

    def front(self):
        return _qzdesalt.StringVector_front(self)

    def back(self):
        return _qzdesalt.StringVector_back(self)

    def assign(self, n, x):
        return _qzdesalt.StringVector_assign(self, n, x)

    def resize(self, *args):
        return _qzdesalt.StringVector_resize(self, *args)

    def insert(self, *args):
        return _qzdesalt.StringVector_insert(self, *args)

    def reserve(self, n):
        return _qzdesalt.StringVector_reserve(self, n)

    def capacity(self):
        return _qzdesalt.StringVector_capacity(self)


_qzdesalt.StringVector_swigregister(StringVector)
