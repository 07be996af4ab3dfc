#pragma once

// What every version block, however malformed, must give: look-ups that stay inside it, agree with the buffer
// that GetFileVersionInfoA would fill, and deliver well-formed text.

#include "platform/version/ByteSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using VersionBlockReader = std::optional<std::vector<std::uint8_t>> (*)(const ByteSource&);

// Every look-up the program makes (the string table "040904E4", the translation, the root), checked.
void CheckVersionBlock(std::span<const std::uint8_t> block);

// `file` read by `read`: a block found is cut to its root's length, ReadVersionBlock finds the same one, and the
// block passes CheckVersionBlock. When ReadVersionBlock finds one, the same bytes written to a file give, through
// GetFileVersionInfoSizeA and GetFileVersionInfoA, the buffer that its block makes.
void CheckExecutableFile(std::span<const std::uint8_t> file, VersionBlockReader read);
