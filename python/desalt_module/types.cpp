/*
 * Declares to the runtime the C++ pointer types that the desalting module's wrappers handle, one
 * row per type: a mangled name, then its C++ spellings separated by "|". Wrappers reach a row
 * through Type(), which passes a TypeIndex value to this table, so rows and enumerators must
 * change together.
 */
#include "desalt_module/types.h"

namespace QZPython::Desalt {

// Built on the first call; later calls return the same object. Position matters: kStringVector is
// 2, the third row, so a row inserted above it without an enumerator would make
// Type(kStringVector) name the desalter. The fixed-width aliases assume a 64-bit long, hence
// int64_t under long, not long long.
ModuleTypeTable& Table() {
  // Lives as long as the process: the shared table points into it.
  static ModuleTypeTable* table = new ModuleTypeTable({
      {"_p_QZChem__QZMolBase", "QZChem::QZMolBase *"},
      {"_p_QZDESALT__Desalter", "QZDESALT::Desalter *"},
      {"_p_std__vectorT_std__string_t",
       "std::vector< std::string,std::allocator< std::string > > *|std::vector< std::string > *"},
      {"_p_std__allocatorT_std__string_t",
       "std::vector< std::string >::allocator_type *|std::allocator< std::string > *"},
      {"_p_swig__SwigPyIterator", "swig::SwigPyIterator *"},
      {"_p_std__invalid_argument", "std::invalid_argument *"},
      {"_p_char", "char *"},
      {"_p_signed_char", "signed char *|int_least8_t *|int_fast8_t *|int8_t *"},
      {"_p_unsigned_char", "unsigned char *|uint_least8_t *|uint_fast8_t *|uint8_t *"},
      {"_p_short", "short *|int_least16_t *|int16_t *"},
      {"_p_unsigned_short", "unsigned short *|uint_least16_t *|uint16_t *"},
      {"_p_int", "int *|int_least32_t *|int32_t *"},
      {"_p_unsigned_int", "unsigned int *|uint_least32_t *|uint32_t *"},
      {"_p_long", "long *|int_fast16_t *|int_fast32_t *|int_fast64_t *|int_least64_t *|int64_t *|intptr_t *"},
      {"_p_unsigned_long",
       "unsigned long *|uint_fast16_t *|uint_fast32_t *|uint_fast64_t *|uint_least64_t *|uint64_t *|uintptr_t *"},
      {"_p_long_long", "long long *|intmax_t *"},
      {"_p_unsigned_long_long", "unsigned long long *|uintmax_t *"},
      {"_p_p_PyObject", "PyObject **"},
      {"_p_size_type", "size_type *"},
      {"_p_difference_type", "difference_type *"},
      {"_p_value_type", "value_type *"},
      {"_p_allocator_type", "allocator_type *"},
  });
  return *table;
}

}  // namespace QZPython::Desalt
