import gc
import itertools
import os

import pytest

from qzdesalt import StringVector, SwigPyIterator, _qzdesalt

VALUE_T = "std::vector< std::string >::value_type const &"


def overload(function, *prototypes):
    return (
        "Wrong number or type of arguments for overloaded function '%s'.\n  Possible C/C++ prototypes are:\n" % function
        + "".join("    %s\n" % p for p in prototypes)
    )


def test_construction_forms():
    assert list(StringVector()) == []
    assert list(StringVector(3)) == ["", "", ""]
    assert list(StringVector(2, "ab")) == ["ab", "ab"]
    assert list(StringVector(["x", "y"])) == ["x", "y"]
    assert list(StringVector(("x", "y"))) == ["x", "y"]
    assert list(StringVector(s for s in ["g", "h"])) == ["g", "h"]
    original = StringVector(["a", "b"])
    copy = StringVector(original)
    copy.append("c")
    assert list(original) == ["a", "b"] and list(copy) == ["a", "b", "c"]


def test_elements_cross_as_utf8_text():
    words = ["", "é", "中文", "\U0001f600", "a\0b"]
    v = StringVector(words)
    assert list(v) == words
    assert [v[i] for i in range(len(v))] == words


def test_constructor_rejects_what_is_not_a_vector():
    text = overload(
        "new_StringVector",
        "std::vector< std::string >::vector()",
        "std::vector< std::string >::vector(std::vector< std::string > const &)",
        "std::vector< std::string >::vector(std::vector< std::string >::size_type)",
        "std::vector< std::string >::vector(std::vector< std::string >::size_type,"
        "std::vector< std::string >::value_type const &)",
    )
    for args in [(["a", 1],), ([b"a"],), (-1,), (1.5,), ("x", "y"), (2, 3), (["\udcff"],)]:
        with pytest.raises(TypeError) as e:
            StringVector(*args)
        assert str(e.value) == text, args
    with pytest.raises(TypeError) as e:
        StringVector(1, "a", "b")
    assert str(e.value) == "new_StringVector expected at most 2 arguments, got 3\nAdditional information:\n" + text
    with pytest.raises(TypeError) as e:
        StringVector(None)
    assert str(e.value) == (
        "invalid null reference in method 'new_StringVector', argument 1 of type 'std::vector< std::string > const &'"
    )
    with pytest.raises(TypeError) as e:
        StringVector(2, None)
    assert str(e.value) == "invalid null reference in method 'new_StringVector', argument 2 of type '%s'" % VALUE_T


def test_iterable_raising_propagates():
    def broken():
        yield "a"
        raise KeyError("from the iterable")

    with pytest.raises(KeyError):
        StringVector(broken())


def test_indexing():
    v = StringVector(["a", "b", "c"])
    assert (v[0], v[2], v[-1], v[-3]) == ("a", "c", "c", "a")
    for i in (3, -4, 2**62, -(2**62)):
        with pytest.raises(IndexError) as e:
            v[i]
        assert str(e.value) == "index out of range"
    v[-1] = "z"
    v[0] = "y"
    assert list(v) == ["y", "b", "z"]
    with pytest.raises(IndexError, match="^index out of range$"):
        v[3] = "q"
    del v[-2]
    assert list(v) == ["y", "z"]
    with pytest.raises(IndexError, match="^index out of range$"):
        del v[2]


SLICE_BOUNDS = [None, -5, -3, -1, 0, 1, 2, 4, 6]
SLICES = [slice(a, b, c) for a, b, c in itertools.product(SLICE_BOUNDS, SLICE_BOUNDS, [None, 1, 2, 3, -1, -2, -4])]


def test_slices_address_what_list_slices_address():
    base = ["a", "b", "c", "d", "e"]
    for s in SLICES:
        v = StringVector(base)
        part = v[s]
        assert isinstance(part, StringVector)
        assert list(part) == base[s], s

        expect = list(base)
        del expect[s]
        v = StringVector(base)
        del v[s]
        assert list(v) == expect, s

        expect = list(base)
        replacement = ["X%d" % i for i in range(len(base[s]))]
        expect[s] = replacement
        v = StringVector(base)
        v[s] = replacement
        assert list(v) == expect, s


def test_slice_of_step_one_takes_any_length():
    for s, replacement in [
        (slice(1, 3), []),
        (slice(1, 3), ["p", "q", "r", "s"]),
        (slice(4, 1), ["p"]),
        (slice(None), ["only"]),
        (slice(10, 20), ["end"]),
    ]:
        expect = ["a", "b", "c", "d", "e"]
        expect[s] = replacement
        v = StringVector(["a", "b", "c", "d", "e"])
        v[s] = replacement
        assert list(v) == expect


def test_slice_assignment_takes_vectors_and_iterables_once():
    v = StringVector(["a", "b", "c"])
    v[1:2] = StringVector(["x", "y"])
    assert list(v) == ["a", "x", "y", "c"]
    v[0:0] = (s for s in ["g1", "g2"])  # a generator can be read only once
    assert list(v) == ["g1", "g2", "a", "x", "y", "c"]
    v[:] = v
    assert list(v) == ["g1", "g2", "a", "x", "y", "c"]
    v[1:] = v
    assert list(v) == ["g1", "g1", "g2", "a", "x", "y", "c"]


def test_slice_errors():
    v = StringVector(["a", "b", "c"])
    with pytest.raises(ValueError) as e:
        v[::0]
    assert str(e.value) == "slice step cannot be zero"
    with pytest.raises(ValueError, match="^slice step cannot be zero$"):
        del v[::0]
    with pytest.raises(ValueError) as e:
        v[::2] = ["1", "2", "3"]
    assert str(e.value) == "attempt to assign sequence of size 3 to extended slice of size 2"
    v[::2] = ["1", "2"]
    assert list(v) == ["1", "b", "2"]
    with pytest.raises(TypeError):
        v["a":]
    assert list(v) == ["1", "b", "2"]


def test_item_function_overloads():
    getitem = overload(
        "StringVector___getitem__",
        "std::vector< std::string >::__getitem__(SWIGPY_SLICEOBJECT *)",
        "std::vector< std::string >::__getitem__(std::vector< std::string >::difference_type) const",
    )
    setitem = overload(
        "StringVector___setitem__",
        "std::vector< std::string >::__setitem__(SWIGPY_SLICEOBJECT *,"
        "std::vector< std::string,std::allocator< std::string > > const &)",
        "std::vector< std::string >::__setitem__(SWIGPY_SLICEOBJECT *)",
        "std::vector< std::string >::__setitem__(std::vector< std::string >::difference_type,"
        "std::vector< std::string >::value_type const &)",
    )
    delitem = overload(
        "StringVector___delitem__",
        "std::vector< std::string >::__delitem__(std::vector< std::string >::difference_type)",
        "std::vector< std::string >::__delitem__(SWIGPY_SLICEOBJECT *)",
    )
    v = StringVector(["a", "b"])
    cases = [
        (lambda: v["x"], getitem),
        (lambda: v[1.0], getitem),
        (lambda: v[2**70], getitem),
        (lambda: _qzdesalt.StringVector___getitem__(5, 0), getitem),
        (lambda: v.__setitem__(0, 5), setitem),
        (lambda: v.__setitem__(0, b"x"), setitem),
        (lambda: v.__setitem__(slice(0, 1), ["a", 3]), setitem),
        (lambda: v.__setitem__(slice(0, 1), 7), setitem),
        (lambda: v.__setitem__("0", "x"), setitem),
        (lambda: v.__delitem__("x"), delitem),
    ]
    for call, text in cases:
        with pytest.raises(TypeError) as e:
            call()
        assert str(e.value) == text
    with pytest.raises(TypeError) as e:
        _qzdesalt.StringVector___getitem__(v, 0, 1)
    assert str(e.value) == "StringVector___getitem__ expected at most 2 arguments, got 3\nAdditional information:\n" + getitem
    with pytest.raises(TypeError) as e:
        v[0] = None
    assert str(e.value) == "invalid null reference in method 'StringVector___setitem__', argument 3 of type '%s'" % VALUE_T
    with pytest.raises(TypeError) as e:
        v[0:1] = None
    assert str(e.value) == (
        "invalid null reference in method 'StringVector___setitem__', argument 3 of type "
        "'std::vector< std::string,std::allocator< std::string > > const &'"
    )
    assert list(v) == ["a", "b"]


def test_pop_and_list_functions():
    v = StringVector(["a", "b"])
    assert v.pop() == "b"
    assert v.pop() == "a"
    with pytest.raises(IndexError) as e:
        v.pop()
    assert str(e.value) == "pop from empty container"
    assert list(v) == [] and not v and v.empty() and len(v) == 0
    v.append("x")
    v.push_back("y")
    assert list(v) == ["x", "y"] and bool(v) and v.size() == 2
    assert (v.front(), v.back()) == ("x", "y")
    v.pop_back()
    assert list(v) == ["x"]
    v.clear()
    assert v.size() == 0
    for f in (v.front, v.back):
        with pytest.raises(IndexError):
            f()
    with pytest.raises(IndexError, match="^pop from empty container$"):
        v.pop_back()


def test_append_argument_errors():
    v = StringVector()
    with pytest.raises(TypeError) as e:
        v.append(5)
    assert str(e.value) == "in method 'StringVector_append', argument 2 of type '%s'" % VALUE_T
    with pytest.raises(TypeError) as e:
        v.push_back(None)
    assert str(e.value) == "invalid null reference in method 'StringVector_push_back', argument 2 of type '%s'" % VALUE_T
    with pytest.raises(TypeError) as e:
        _qzdesalt.StringVector_append(v)
    assert str(e.value) == "StringVector_append expected 2 arguments, got 1"
    with pytest.raises(TypeError) as e:
        _qzdesalt.StringVector_append([], "x")
    assert str(e.value) == "in method 'StringVector_append', argument 1 of type 'std::vector< std::string > *'"
    with pytest.raises(TypeError) as e:
        _qzdesalt.StringVector_size(None)
    assert str(e.value) == "in method 'StringVector_size', argument 1 of type 'std::vector< std::string > const *'"
    assert list(v) == []


def test_swap_assign_resize_reserve():
    a = StringVector(["a"])
    b = StringVector(["b", "c"])
    a.swap(b)
    assert (list(a), list(b)) == (["b", "c"], ["a"])
    with pytest.raises(TypeError) as e:
        a.swap(["x"])
    assert str(e.value) == "in method 'StringVector_swap', argument 2 of type 'std::vector< std::string > &'"
    a.assign(3, "q")
    assert list(a) == ["q", "q", "q"]
    a.resize(1)
    assert list(a) == ["q"]
    a.resize(3, "r")
    assert list(a) == ["q", "r", "r"]
    a.resize(4)
    assert list(a) == ["q", "r", "r", ""]
    a.reserve(100)
    assert a.capacity() >= 100
    with pytest.raises(OverflowError) as e:
        a.reserve(-1)
    assert str(e.value) == "in method 'StringVector_reserve', argument 2 of type 'std::vector< std::string >::size_type'"
    with pytest.raises(TypeError) as e:
        a.resize("x")
    assert str(e.value) == overload(
        "StringVector_resize",
        "std::vector< std::string >::resize(std::vector< std::string >::size_type)",
        "std::vector< std::string >::resize(std::vector< std::string >::size_type,"
        "std::vector< std::string >::value_type const &)",
    )
    assert "allocator" in repr(a.get_allocator())


@pytest.mark.skipif(
    "asan" in os.environ.get("LD_PRELOAD", ""),  # gcc's libasan or clang's libclang_rt.asan
    reason="under AddressSanitizer a failed allocation ends the process instead of throwing",
)
@pytest.mark.parametrize("call", [lambda: StringVector().reserve(2**55), lambda: StringVector(2**55)])
def test_memory_exhaustion_is_memory_error(call):
    # More than the address space holds, less than the vector's largest size.
    with pytest.raises(MemoryError):
        call()


def test_sizes_beyond_the_largest_vector_stay_runtime_errors():
    with pytest.raises(RuntimeError):
        StringVector().reserve(2**62)


def test_erase_and_insert():
    v = StringVector(["a", "b", "c", "d"])
    after = v.erase(v.begin() + 1)
    assert isinstance(after, SwigPyIterator)
    assert after.value() == "c" and list(v) == ["a", "c", "d"]
    after = v.erase(v.begin(), v.begin() + 2)
    assert after.value() == "d" and list(v) == ["d"]
    at = v.insert(v.begin(), "x")
    assert at.value() == "x" and list(v) == ["x", "d"]
    assert v.insert(v.end(), 2, "y") is None
    assert list(v) == ["x", "d", "y", "y"]
    v.erase(v.begin() + 2, v.end())
    assert list(v) == ["x", "d"]


def test_erase_and_insert_reject_foreign_and_bad_iterators():
    v = StringVector(["a", "b"])
    other = StringVector(["z"])
    with pytest.raises(ValueError):
        v.erase(other.begin())
    with pytest.raises(ValueError):
        v.insert(other.begin(), "x")
    with pytest.raises(IndexError):
        v.erase(v.end())
    with pytest.raises(IndexError):
        v.insert(v.begin() + 5, "x")
    with pytest.raises(ValueError):
        v.erase(v.end(), v.begin())
    erase_text = overload(
        "StringVector_erase",
        "std::vector< std::string >::erase(std::vector< std::string >::iterator)",
        "std::vector< std::string >::erase(std::vector< std::string >::iterator,"
        "std::vector< std::string >::iterator)",
    )
    insert_text = overload(
        "StringVector_insert",
        "std::vector< std::string >::insert(std::vector< std::string >::iterator,"
        "std::vector< std::string >::value_type const &)",
        "std::vector< std::string >::insert(std::vector< std::string >::iterator,"
        "std::vector< std::string >::size_type,std::vector< std::string >::value_type const &)",
    )
    for call, text in [
        (lambda: v.erase(0), erase_text),
        (lambda: v.erase(v.rbegin()), erase_text),
        (lambda: v.insert(v.begin(), 5), insert_text),
        (lambda: v.insert(v.rbegin(), "x"), insert_text),
        (lambda: v.insert(v.begin(), -1, "x"), insert_text),
    ]:
        with pytest.raises(TypeError) as e:
            call()
        assert str(e.value) == text
    assert list(v) == ["a", "b"]


def test_delete_leaves_no_pointer_behind():
    v = StringVector(["a"])
    it = v.begin()
    assert _qzdesalt.delete_StringVector(v) is None
    assert not v.thisown
    with pytest.raises(TypeError):
        len(v)
    with pytest.raises(TypeError) as e:
        _qzdesalt.delete_StringVector(v)
    assert str(e.value) == "in method 'delete_StringVector', argument 1 of type 'std::vector< std::string > *'"
    assert _qzdesalt.delete_StringVector(None) is None
    with pytest.raises(ValueError):
        it.value()
    del v
    gc.collect()


def test_proxy_objects_own_their_vector():
    v = StringVector(["a"])
    assert v.thisown
    assert "std::vector< std::string > *" in repr(v)
    part = v[0:1]
    assert part.thisown
    del v
    gc.collect()
    assert list(part) == ["a"]
