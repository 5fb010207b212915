#pragma once

// Small file utilities. File names are UTF-8 throughout the toolkit and are
// handed to the operating system unchanged.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

namespace QZPlatform {

// The UTF-8 text as UTF-16, terminated by a 0 unit, in a new array (surrogate pairs for
// characters above U+FFFF). Null for a null text and for one that is not UTF-8: a stray
// or missing continuation byte, an overlong form, a surrogate code point or a value
// above U+10FFFF. The empty text gives the terminator alone.
std::unique_ptr<char16_t[]> QZUtf8ToWide(const char* text);

// open(2) with close-on-exec, retried on EINTR. The descriptor returned is
// never 0, 1 or 2: a file must not take the place of a closed standard
// descriptor (messages for standard error would land in it). -1 on failure.
int QZOpenFile(const char* name, int flags, int mode);

// Reads up to count bytes at offset without moving the descriptor's file
// position or touching any stream window. Returns the bytes read (fewer at
// the end of the file), or -1 with errno EBADF for a descriptor without a
// file and EIO for any other failure.
int64_t QZReadFileAt(int fd, void* destination, uint32_t count, int64_t offset);

// Creates a new, empty file readable and writable by its owner only, under a name that
// cannot be foreseen, in the system's temporary directory (TMPDIR when it names one,
// else /tmp); its name starts with the prefix. Never takes an existing file. The
// descriptor (close-on-exec, never 0, 1 or 2) and the name, or -1.
int QZCreateTemporaryFile(const char* prefix, std::string& name);

bool QZDeleteFile(const std::string& name);
bool QZDeleteFile(const char* name);

// File status by name: 0, or -1 with errno set.
int QZStat(const char* name, struct stat* status);

}  // namespace QZPlatform
