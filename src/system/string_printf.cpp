#include "system/string_printf.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "system/error_handler.h"

namespace QZSystem {
namespace {

constexpr std::size_t kMaxSize = 2147483647;

// Formats into text, growing it until the whole output fits. The C library tells
// how long the output is, so one growth suffices; an output that cannot fit the
// largest buffer, or a negative answer (a bad conversion), is not retried.
__attribute__((format(printf, 2, 0))) bool FormatInto(std::string& text, const char* format, va_list args) {
  std::size_t size = 8192;
  text.assign(size, '\0');
  for (;;) {
    va_list attempt;
    va_copy(attempt, args);
    const int length = std::vsnprintf(text.data(), size, format, attempt);
    va_end(attempt);
    if (length >= 0 && static_cast<std::size_t>(length) < size) {
      text.resize(static_cast<std::size_t>(length));
      return true;
    }
    // The buffer stops growing at kMaxSize bytes, NUL included.
    if (length < 0 || static_cast<std::size_t>(length) >= kMaxSize) {
      QZGlobalErrorHandler.Warning("Unable to resize string memory: %lu (%lu)", static_cast<unsigned long>(size),
                                   static_cast<unsigned long>(kMaxSize));
      return false;
    }
    std::size_t grown = size * 2 > kMaxSize ? kMaxSize : size * 2;
    if (grown <= static_cast<std::size_t>(length)) grown = static_cast<std::size_t>(length) + 1;  // <= kMaxSize
    try {
      text.resize(grown);
    } catch (const std::bad_alloc&) {
      QZGlobalErrorHandler.Warning("Unable to allocate string memory (%lu)", static_cast<unsigned long>(grown));
      return false;
    } catch (const std::length_error&) {
      QZGlobalErrorHandler.Warning("Unable to resize string memory error (%lu)", static_cast<unsigned long>(grown));
      return false;
    } catch (const std::exception&) {
      QZGlobalErrorHandler.Warning("Unable to resize string memory error exception (%lu)",
                                   static_cast<unsigned long>(grown));
      return false;
    }
    size = grown;
  }
}

}  // namespace

std::string QZStringPrintf(const char* format, ...) {
  std::string text;
  if (format == nullptr) return text;
  va_list args;
  va_start(args, format);
  const bool ok = FormatInto(text, format, args);
  va_end(args);
  if (!ok) text.clear();
  return text;
}

std::string QZInChIRangeText(const char* sourceType, long long value, const char* targetType, long long minimum,
                             long long maximum) {
  if (value < minimum)
    return QZStringPrintf("(%s)%lld is less than the minimum (%s)%lld", sourceType, value, targetType, minimum);
  return QZStringPrintf("(%s)%lld is greater than the maximum (%s)%lld", sourceType, value, targetType, maximum);
}

}  // namespace QZSystem
