#pragma once

// Finding the version block inside an executable file:
// - a PE file (PE32 or PE32+): the resource of type 16 (RT_VERSION) and name 1, its first language;
// - an ELF file (32 or 64 bits, either byte order): the contents of the section named ElfVersionSectionName.
// The block found is cut to its root node's wLength, which must fit inside the resource or the section.
// Any bytes are accepted: offsets and lengths past the end, zero lengths and loops in the resource
// directory give no block; nothing outside the source is read.

#include "platform/version/ByteSource.h"

#include <cstdint>
#include <optional>
#include <vector>

inline constexpr char ElfVersionSectionName[] = ".corvane_version";

std::optional<std::vector<std::uint8_t>> ReadPeVersionBlock(const ByteSource& file);
std::optional<std::vector<std::uint8_t>> ReadElfVersionBlock(const ByteSource& file);
// Either of the two, chosen by the file's signature.
std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const ByteSource& file);
