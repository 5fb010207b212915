#pragma once
// printf onto a byte stream (internal to the formats): a line of any length, without an
// allocation for the common short one.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/stream.h"
#include "system/string_printf.h"

namespace QZChem::Formats {

__attribute__((format(printf, 2, 3))) inline void Print(QZPlatform::qzostream& os, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) {
    os.write(text, static_cast<std::size_t>(length));
  } else if (length > 0) {
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(long_text.data(), long_text.size(), format, again);
    os.write(long_text.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
}

}  // namespace QZChem::Formats
