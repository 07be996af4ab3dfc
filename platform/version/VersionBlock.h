#pragma once

// The VS_VERSIONINFO block: a tree of nodes, each laid out as
//   wLength (u16, the node's bytes), wValueLength (u16), wType (u16: 1 text, otherwise binary),
//   key (UTF-16LE, zero-terminated), padding to 4 bytes, value, padding to 4 bytes, children,
// where every padding counts from the start of the block and every child begins on a 4-byte boundary.
// wValueLength counts UTF-16 units for a text value and bytes for a binary one. All numbers are little-endian.
//
// The parser takes any bytes: a node whose length is below its header or reaches past its parent ends the walk
// of its siblings, a value longer than its node is cut at the node's end, and nothing outside the block is read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct VersionValue {
    bool text = false;
    // Where the value lies in the block, in bytes, cut to its node.
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The block's root node needs at least its header, and its wLength is the block's size.
inline constexpr std::size_t VersionNodeHeaderSize = 6;

// The value named by `path`: keys separated by '\', empty parts skipped (so a leading '\' is optional),
// each key matched whole, ASCII letters without regard to case. An empty path names the root's value.
// No value when the block is malformed at the root or a key is missing.
std::optional<VersionValue> FindVersionValue(std::span<const std::uint8_t> block, std::string_view path);

// A text value as UTF-8, up to its first zero unit.
std::string VersionText(std::span<const std::uint8_t> block, const VersionValue& value);

// Calls `visit` for every node's value that the look-up can reach, each once, parents before children.
// Distinct nodes have disjoint values.
void ForEachVersionValue(std::span<const std::uint8_t> block, const std::function<void(const VersionValue&)>& visit);
