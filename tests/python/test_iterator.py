import gc

import pytest

from qzdesalt import StringVector, SwigPyIterator, _qzdesalt


def test_iteration_yields_the_strings_in_order_then_stops():
    v = StringVector(["a", "b", "c"])
    it = iter(v)
    assert isinstance(it, SwigPyIterator)
    assert iter(it) is it
    assert [next(it), next(it), next(it)] == ["a", "b", "c"]
    with pytest.raises(StopIteration):
        next(it)
    with pytest.raises(StopIteration):
        it.value()
    assert list(StringVector()) == []


def test_iteration_keeps_its_vector_alive():
    it = iter(StringVector(["x", "y"]))
    gc.collect()
    assert list(it) == ["x", "y"]


def test_closed_iterator_stops_at_both_ends():
    it = StringVector(["a", "b"]).iterator()
    assert it.next() == "a"
    assert it.previous() == "a"
    with pytest.raises(StopIteration):
        it.decr()
    with pytest.raises(StopIteration):
        it.incr(3)
    with pytest.raises(StopIteration):
        next(it)  # the failed move left it at the end


def test_closed_iterator_ends_early_when_the_vector_shrinks():
    v = StringVector(["a", "b", "c"])
    it = iter(v)
    assert next(it) == "a"
    v.clear()
    with pytest.raises(StopIteration):
        next(it)


def test_open_iterators():
    v = StringVector(["a", "b", "c"])
    b = v.begin()
    assert b.value() == "a"
    assert b.incr() is b and b.value() == "b"
    assert b.incr(1).decr(1).value() == "b"
    e = v.end()
    assert e.previous() == "c"
    assert e.distance(v.end()) == 1
    r = v.rbegin()
    assert [r.next(), r.next(), r.next()] == ["c", "b", "a"]
    assert r.equal(v.rend())
    assert v.rend().previous() == "a"
    assert v.begin().advance(2).value() == "c"
    assert v.end().advance(-3).value() == "a"


def test_open_iterators_never_leave_a_live_vector():
    v = StringVector(["a", "b"])
    e = v.end()
    with pytest.raises(IndexError):
        e.value()
    far = v.begin().advance(2**62).advance(2**62)
    with pytest.raises(IndexError):
        far.value()
    back = v.begin()
    back -= 2**63 - 1
    back -= 2**63 - 1
    with pytest.raises(IndexError):
        back.value()
    back = v.begin().advance(-(2**63))
    with pytest.raises(IndexError):
        back.value()
    last = v.begin() + 1
    v.pop()
    with pytest.raises(IndexError):
        last.value()
    w = StringVector(["x"])
    w_it = w.begin()
    del w
    gc.collect()
    with pytest.raises(ValueError):
        w_it.value()
    with pytest.raises(ValueError):
        next(w_it)


def test_arithmetic_and_comparison():
    v = StringVector(["a", "b", "c", "d"])
    b = v.begin()
    c = b + 2
    assert c.value() == "c" and b.value() == "a"
    assert (c - 1).value() == "b"
    assert c - b == 2 and b - c == -2
    assert b == v.begin() and b != c
    c += 1
    assert c.value() == "d"
    c -= 3
    assert c.value() == "a" and c == b
    d = b.copy()
    d.incr()
    assert (b.value(), d.value()) == ("a", "b")
    assert b.distance(d) == 1


def test_operators_give_way_to_python_for_other_types():
    b = StringVector(["a"]).begin()
    assert (b == 5) is False
    assert (b != "x") is True
    assert _qzdesalt.SwigPyIterator___eq__(b, 5) is NotImplemented
    assert _qzdesalt.SwigPyIterator___add__(b, "x") is NotImplemented
    assert _qzdesalt.SwigPyIterator___sub__(b, "x") is NotImplemented
    assert _qzdesalt.SwigPyIterator___sub__(b) is NotImplemented
    with pytest.raises(TypeError):
        b + "x"
    with pytest.raises(TypeError):
        b - 1.5


def test_iterators_of_different_kinds_do_not_compare():
    v = StringVector(["a", "b"])
    for call in (
        lambda: v.begin().distance(v.rbegin()),
        lambda: v.begin().equal(v.rend()),
        lambda: v.begin() == v.rbegin(),
        lambda: v.begin() - v.rbegin(),
        lambda: v.begin().distance(StringVector(["z"]).begin()),
    ):
        with pytest.raises(RuntimeError) as e:
            call()
        carried = e.value.args[0]
        assert type(carried).__name__ == "SwigPyObject"
        assert "std::invalid_argument *" in repr(carried)
    # Iterators of the same kind over different vectors are simply unequal.
    assert v.begin() != StringVector(["a"]).begin()


def test_argument_errors():
    b = StringVector(["a"]).begin()
    incr = (
        "Wrong number or type of arguments for overloaded function 'SwigPyIterator_incr'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    swig::SwigPyIterator::incr(size_t)\n"
        "    swig::SwigPyIterator::incr()\n"
    )
    with pytest.raises(TypeError) as e:
        b.incr(-1)
    assert str(e.value) == incr
    with pytest.raises(TypeError) as e:
        b.decr("x")
    assert str(e.value) == incr.replace("incr", "decr")
    with pytest.raises(TypeError) as e:
        b.distance(None)
    assert str(e.value) == (
        "invalid null reference in method 'SwigPyIterator_distance', argument 2 of type 'swig::SwigPyIterator const &'"
    )
    with pytest.raises(TypeError) as e:
        b.equal(StringVector())
    assert str(e.value) == "in method 'SwigPyIterator_equal', argument 2 of type 'swig::SwigPyIterator const &'"
    with pytest.raises(TypeError) as e:
        _qzdesalt.SwigPyIterator_value(None)
    assert str(e.value) == "in method 'SwigPyIterator_value', argument 1 of type 'swig::SwigPyIterator const *'"
    with pytest.raises(TypeError) as e:
        _qzdesalt.SwigPyIterator_distance(b)
    assert str(e.value) == "SwigPyIterator_distance expected 2 arguments, got 1"
    with pytest.raises(AttributeError):
        SwigPyIterator()


def test_delete_iterator():
    b = StringVector(["a"]).begin()
    _qzdesalt.delete_SwigPyIterator(b)
    with pytest.raises(TypeError):
        b.value()
    with pytest.raises(TypeError):
        _qzdesalt.delete_SwigPyIterator(b)
    assert _qzdesalt.delete_SwigPyIterator(None) is None
