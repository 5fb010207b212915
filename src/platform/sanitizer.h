#pragma once
// QZ_ADDRESS_SANITIZER is defined where the translation unit is built with
// AddressSanitizer: gcc and clang announce it differently.

#if defined(__SANITIZE_ADDRESS__)
#define QZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ADDRESS_SANITIZER 1
#endif
#endif
