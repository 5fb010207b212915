#pragma once

#include <cstddef>

namespace QZSystem {

// Sorts count elements of size bytes each in place, keeping equal elements in
// their input order. The comparison has qsort's form. The scratch buffer is as
// large as the array: on the stack when small, otherwise on the heap
// (std::bad_alloc when it cannot be had).
void QZStableSort(void* base, std::size_t count, std::size_t size, int (*compare)(const void*, const void*));

}  // namespace QZSystem
