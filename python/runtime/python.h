#pragma once

// Every file of the Python layer includes Python.h through here, so that all of them
// see the stable ABI of Python 3.10 and the clean Py_ssize_t argument parsing.
#ifndef Py_LIMITED_API
#error "the Python layer is built against the limited API: define Py_LIMITED_API"
#endif
#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>
// From limited API 3.11 on, Python.h no longer brings in <stdio.h>.
#include <cstdio>
