/*
 * Walks the node tree of a version block in memory and finds values by path or visits them one
 * after another. ParseNode checks each node's length and turns raw bytes into a Node whose offsets
 * stay within that node, and the other functions rely on this. ForEachChild steps through siblings
 * on top of it, FindVersionValue goes down one level for each part of the path, and
 * ForEachVersionValue covers the tree with a stack. A VersionValue is only a position, so the
 * caller needs the same block to read it.
 */
#include "platform/version/VersionBlock.h"

#include "platform/core/Utf16.h"

#include <algorithm>
#include <vector>

namespace {

// Offsets count from the start of the block, not of the node, because padding does too.
struct Node {
    std::size_t end = 0;
    bool text = false;
    std::size_t keyOffset = 0;
    std::size_t keyUnits = 0;
    std::size_t valueOffset = 0;
    std::size_t valueSize = 0;
    std::size_t childrenOffset = 0;
};

// The caller must make sure that two bytes exist at `offset`.
std::uint16_t ReadU16(std::span<const std::uint8_t> block, std::size_t offset)
{
    return static_cast<std::uint16_t>(block[offset] | (block[offset + 1] << 8));
}

std::size_t AlignUp4(std::size_t offset)
{
    // Adding 3 and clearing the two low bits rounds up: 38 becomes 40, and 40 stays 40.
    return (offset + 3) & ~std::size_t { 3 };
}

// The node at `offset`, which must end by `limit` (itself inside the block).
std::optional<Node> ParseNode(std::span<const std::uint8_t> block, std::size_t offset, std::size_t limit)
{
    if (offset > limit || limit - offset < VersionNodeHeaderSize)
        return std::nullopt;
    const std::size_t length = ReadU16(block, offset);
    if (length < VersionNodeHeaderSize || length > limit - offset)
        return std::nullopt;

    Node node;
    node.end = offset + length;
    const std::size_t valueLength = ReadU16(block, offset + 2);
    node.text = ReadU16(block, offset + 4) == 1;
    node.keyOffset = offset + VersionNodeHeaderSize;

    std::size_t position = node.keyOffset;
    for (;;) {
        if (node.end - position < 2)
            return std::nullopt; // the key has no terminator inside the node
        if (ReadU16(block, position) == 0)
            break;
        position += 2;
    }
    node.keyUnits = (position - node.keyOffset) / 2;

    // For a root with a 15-unit key, the terminator is at 6 + 30 = 36 and the value at
    // AlignUp4(38) = 40. Padding may be absent at the node's end, so the offset is capped there,
    // which also keeps the subtraction below from wrapping.
    node.valueOffset = std::min(AlignUp4(position + 2), node.end);
    const std::size_t valueBytes = node.text ? valueLength * std::size_t { 2 } : valueLength;
    node.valueSize = std::min(valueBytes, node.end - node.valueOffset);
    node.childrenOffset = std::min(AlignUp4(node.valueOffset + node.valueSize), node.end);
    return node;
}

std::u16string ReadUnits(std::span<const std::uint8_t> block, std::size_t offset, std::size_t units)
{
    std::u16string text;
    text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = ReadU16(block, offset + 2 * i);
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

// Visits the children of `parent` in order until one is malformed or `visit` returns false.
template <typename Visit> void ForEachChild(std::span<const std::uint8_t> block, const Node& parent, Visit&& visit)
{
    std::size_t offset = parent.childrenOffset;
    while (offset < parent.end) {
        const std::optional<Node> child = ParseNode(block, offset, parent.end);
        if (!child || !visit(*child))
            return;
        offset = AlignUp4(child->end); // a child spans at least its header, so the walk moves on
    }
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool KeyEquals(std::string_view key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (FoldAscii(key[i]) != FoldAscii(name[i]))
            return false;
    }
    return true;
}

std::optional<Node> ParseRoot(std::span<const std::uint8_t> block)
{
    return ParseNode(block, 0, block.size());
}

VersionValue ValueOf(const Node& node)
{
    return VersionValue { node.text, node.valueOffset, node.valueSize };
}

} // namespace

std::optional<VersionValue> FindVersionValue(std::span<const std::uint8_t> block, std::string_view path)
{
    std::optional<Node> node = ParseRoot(block);
    while (node) {
        // Each pass takes one part off the path: from \A\B it takes A and leaves \B for the child
        // found. When only separators remain, the current node is the answer.
        const std::size_t start = path.find_first_not_of('\\');
        if (start == std::string_view::npos)
            return ValueOf(*node);
        path.remove_prefix(start);
        const std::string_view name = path.substr(0, path.find('\\'));
        path.remove_prefix(name.size());

        std::optional<Node> found;
        ForEachChild(block, *node, [&](const Node& child) {
            if (KeyEquals(Utf16ToUtf8(ReadUnits(block, child.keyOffset, child.keyUnits)), name))
                found = child;
            // Stops at the first match. A later sibling with the same key is not tried, even if
            // the rest of the path is missing under the first.
            return !found;
        });
        node = found;
    }
    return std::nullopt;
}

std::string VersionText(std::span<const std::uint8_t> block, const VersionValue& value)
{
    // The value may not come from this block, so its range is tested before ReadUnits, which does
    // no checks of its own.
    if (value.offset > block.size() || value.size > block.size() - value.offset)
        return {};
    return Utf16ToUtf8(ReadUnits(block, value.offset, value.size / 2));
}

void ForEachVersionValue(std::span<const std::uint8_t> block, const std::function<void(const VersionValue&)>& visit)
{
    const std::optional<Node> root = ParseRoot(block);
    if (!root)
        return;
    // An explicit stack: nesting can be as deep as the block allows.
    std::vector<Node> pending { *root };
    while (!pending.empty()) {
        // Copied, because the entry is popped and the pushes below may move the vector's storage.
        const Node node = pending.back();
        pending.pop_back();
        visit(ValueOf(node));
        const std::size_t firstChild = pending.size();
        ForEachChild(block, node, [&](const Node& child) {
            pending.push_back(child);
            return true;
        });
        // The stack is taken from the back, so children pushed as A, B are turned into B, A; A and
        // its whole subtree are then visited before B.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
}
