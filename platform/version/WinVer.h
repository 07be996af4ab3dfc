#pragma once

// The Windows version-information functions, reading the file itself (see ExecutableFile.h).
//
// The buffer that GetFileVersionInfoA fills holds a short header, the block as found in the file, and room in which
// every text value of the block has already been converted to UTF-8. VerQueryValueA only reads the buffer: the
// pointer it gives for a text value addresses that converted copy, zero-terminated, and stays valid while the
// buffer lives. The buffer always ends in zero bytes, so reading a found value up to a zero stays inside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bytes that GetFileVersionInfoA needs for the file's version information; 0 when the file has none or cannot
// be read. `handle`, when given, is set to 0.
std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle);

// Fills `data` (`size` bytes) with the file's version information; `handle` is ignored. Returns 0, writing nothing,
// when the file has none or it needs more than `size` bytes; non-zero otherwise.
int GetFileVersionInfoA(const char* fileName, std::uint32_t handle, std::uint32_t size, void* data);

// Looks up `subBlock` (see FindVersionValue) in a buffer filled by GetFileVersionInfoA. A text value comes back as
// zero-terminated UTF-8 with `len` its byte count including the zero; a binary value as its bytes with `len` their
// count. Returns 0 when the path names nothing or the buffer holds no version information (e.g. all zeros).
int VerQueryValueA(const void* block, const char* subBlock, void** buffer, std::uint32_t* len);

// The buffer's contents for a version block (at most 65535 bytes: its root's wLength), as GetFileVersionInfoA
// writes them for a file holding that block; the size is VersionInfoBufferSize(block.size()).
std::vector<std::uint8_t> MakeVersionInfoBuffer(std::span<const std::uint8_t> block);
std::size_t VersionInfoBufferSize(std::size_t blockSize);
