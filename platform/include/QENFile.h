// Files and directories of the platform layer.
//
// Files are reached through 32-bit descriptors (0 is never a valid descriptor). Writes are buffered;
// QENFFlush pushes them to the operating system. All calls give a negative HRESULT on failure.
// Threads: the descriptor table is synchronised; one descriptor must not be used from two threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QENTypes.h"
#include "QENUnicodeString.h"

// Opens path (UTF-8) with mode "r", "w", "a", "rb" or "wb" (also "r+", "w+", "a+" and their "b"
// forms). Files are created with the process umask.
KORVANE_API HRESULT QENFOpen(const char* path, const char* mode, unsigned int* descriptor);
// Writes the NUL-terminated text; *written (may be null) receives the bytes written.
KORVANE_API HRESULT QENFPuts(unsigned int descriptor, const char* text, int* written);
KORVANE_API HRESULT QENFFlush(unsigned int descriptor);
// Reads one line (with its line feed) of at most size-1 bytes into buffer, NUL-terminated.
KORVANE_API HRESULT QENFGets(unsigned int descriptor, char* buffer, int size);
// 0 at end of file, 1 otherwise (negative for a bad descriptor).
KORVANE_API int QENFEof(unsigned int descriptor);
// Reads up to size bytes; *read receives the count.
KORVANE_API HRESULT QENFRead(unsigned int descriptor, void* buffer, std::size_t size,
                             std::size_t* read);
KORVANE_API HRESULT QENFWrite(unsigned int descriptor, const void* buffer, std::size_t size,
                              std::size_t* written);
KORVANE_API HRESULT QENFClose(unsigned int descriptor);

// The same open under its system-layer name, and the size in bytes of an open file.
KORVANE_API HRESULT VRMSysFOpen(const char* path, const char* mode, unsigned int* descriptor);
KORVANE_API HRESULT VRMSysFSize(unsigned int descriptor, std::uint64_t* size);

// Access modes of _QENFileAccess.
constexpr int QEN_F_OK = 0; // exists
constexpr int QEN_W_OK = 2; // writable
constexpr int QEN_R_OK = 4; // readable
// 0 when path is accessible in mode, -1 otherwise.
KORVANE_API int _QENFileAccess(const char* path, int mode);
// Creates the directory and its missing parents; S_OK when it exists afterwards.
KORVANE_API HRESULT QENCreateDirectoryR(const char* path);
KORVANE_API HRESULT _QENDeleteFile(const char* path);
KORVANE_API HRESULT _QENRenameFile(const char* from, const char* to);
// The temporary directory: $TMPDIR when it names a directory, else "/tmp".
KORVANE_API HRESULT QENGetTempDirectory(QENUnicodeString& directory);

// Splits path at its last "/" into directory (without the trailing "/"; "/" for a root entry)
// and name.
KORVANE_API void QENSplitPath(const QENUnicodeString& path, QENUnicodeString& directory,
                              QENUnicodeString& name);
// Absolute, normalised form of path with symbolic links resolved. Works for a path that does not
// exist yet: the longest existing prefix is resolved and the rest is kept lexically.
KORVANE_API HRESULT QENGetRealPath(const QENUnicodeString& path, QENUnicodeString& real);
