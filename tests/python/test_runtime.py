import gc
import re

import pytest

from qzdesalt import StringVector, _qzdesalt


def test_wrapped_pointer_object():
    v = StringVector(["a"])
    this = v.this
    assert re.fullmatch(r"<Swig Object of type 'std::vector< std::string > \*' at 0x[0-9a-f]+>", repr(this))
    assert this == v.this and hash(this) == hash(v.this)
    assert this != StringVector().this
    assert this.next() is None
    assert this.own() is True
    assert this.own(False) is True and this.own() is False and not v.thisown
    v.thisown = True
    this.disown()
    assert not v.thisown
    this.acquire()
    assert v.thisown


def test_append_builds_a_chain_that_conversions_walk():
    v = StringVector(["a", "b"])
    it = v.begin()

    class Holder:
        pass

    h = Holder()
    h.this = it.this
    h.this.append(v.this)
    assert h.this.next() is v.this
    assert "std::vector" in repr(h.this) and "SwigPyIterator" in repr(h.this)
    # Either wrapped pointer is found along the chain.
    assert _qzdesalt.StringVector_size(h) == 2
    assert _qzdesalt.SwigPyIterator_value(h) == "a"


def test_append_refuses_what_cannot_join():
    a = StringVector().this
    b = StringVector().this
    with pytest.raises(TypeError):
        a.append(5)
    with pytest.raises(ValueError):
        a.append(a)
    a.append(b)
    with pytest.raises(ValueError):
        b.append(a)  # would close a cycle
    with pytest.raises(ValueError):
        a.append(b)  # already in the chain
    c = StringVector().this
    d = StringVector().this
    c.append(d)
    with pytest.raises(ValueError):
        b.append(c)  # c brings a chain of its own


def test_swiginit_appends_to_an_existing_this():
    v = StringVector(["a"])
    extra = _qzdesalt.new_StringVector(["b", "c"])
    _qzdesalt.StringVector_swiginit(v, extra)
    assert v.this.next() is extra
    assert len(v) == 1  # the first vector in the chain answers
    with pytest.raises(TypeError):
        _qzdesalt.StringVector_swiginit(v)


def test_swigregister_needs_a_class():
    with pytest.raises(TypeError):
        _qzdesalt.StringVector_swigregister(5)


@pytest.mark.parametrize("this", [5, "x", None, object()])
def test_objects_without_a_wrapped_pointer_are_refused(this):
    class Fake:
        pass

    f = Fake()
    f.this = this
    with pytest.raises(TypeError) as e:
        _qzdesalt.StringVector_size(f)
    assert str(e.value) == "in method 'StringVector_size', argument 1 of type 'std::vector< std::string > const *'"


def test_a_this_that_raises_is_no_wrapped_pointer():
    class Raising:
        @property
        def this(self):
            raise KeyError("no")

    with pytest.raises(TypeError, match="argument 1 of type"):
        _qzdesalt.StringVector_size(Raising())


def test_vector_deleted_while_arguments_convert():
    v = StringVector(["a", "b"])

    class Deleting:
        def __index__(self):
            _qzdesalt.delete_StringVector(v)
            return 0

    with pytest.raises(TypeError, match="argument 1 of type"):
        v[Deleting():]

    w = StringVector(["a", "b"])

    def deleting():
        _qzdesalt.delete_StringVector(w)
        yield "x"

    with pytest.raises(TypeError, match="argument 1 of type"):
        w[0:1] = deleting()
    gc.collect()


def test_long_chains_are_freed_without_recursion():
    head = StringVector().this
    tail = head
    for _ in range(200000):
        extra = _qzdesalt.new_StringVector()
        tail.append(extra)
        tail = extra
    del head, tail, extra
    gc.collect()
