/*
 * Builds a Windows version resource block in memory, in two stages. The contents are first turned
 * into a tree of VersionNode values, with the fixed info as the root's value and the strings and
 * translations as its descendants. WriteNode then walks that tree depth first, appending to a
 * single byte vector and filling in each node's length once its children are written. Numbers are
 * emitted byte by byte in little-endian order, so the result does not depend on the host.
 * ParseVersionNumber stands apart and turns version text into the four numbers that the contents
 * take.
 */
#include "tools/versionblock/VersionBlockWriter.h"

#include "platform/core/Utf16.h"

#include <charconv>
#include <stdexcept>

namespace {

constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t FixedInfoStructVersion = 0x00010000;
constexpr std::uint32_t FixedInfoFlagsMask = 0x3F;
constexpr std::uint32_t FileTypeApplication = 1;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 0xFEEF04BD is written as BD 04 EF FE.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    PutU16(out, static_cast<std::uint16_t>(value));
    PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

// Alignment is measured from the start of the vector, so the block has to begin at offset 0 of it,
// as it does in SerializeVersionNode.
void PadTo4(std::vector<std::uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Writes no terminator; a caller that needs one adds it.
void PutUtf16(std::vector<std::uint8_t>& out, std::u16string_view text)
{
    for (const char16_t unit : text)
        PutU16(out, unit);
}

// Writes `node` at the end of `out`, which is 4-byte aligned from the block's start.
void WriteNode(std::vector<std::uint8_t>& out, const VersionNode& node)
{
    // Kept as an offset because the vector may reallocate while it grows, which would invalidate a
    // pointer or iterator.
    const std::size_t start = out.size();
    PutU16(out, 0); // wLength, filled in below
    PutU16(out, node.valueLength);
    PutU16(out, node.text ? 1 : 0);
    PutUtf16(out, Utf8ToUtf16(node.key));
    PutU16(out, 0);
    // The root key has 15 characters, so header, key and terminator take 6 + 30 + 2 = 38 bytes and
    // the value starts at 40.
    PadTo4(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) {
        // Padding before a child counts toward this node's length but not toward that of the
        // previous child. Nothing is added after the last child.
        PadTo4(out);
        WriteNode(out, child);
    }
    const std::size_t length = out.size() - start;
    // The length field has 16 bits and covers the whole subtree, so a parent can exceed the limit
    // although each child fits.
    if (length > 0xFFFF)
        throw std::length_error("version node \"" + node.key + "\" exceeds 65535 bytes");
    out[start] = static_cast<std::uint8_t>(length);
    out[start + 1] = static_cast<std::uint8_t>(length >> 8);
}

std::uint32_t High(const std::array<std::uint16_t, 4>& version)
{
    return std::uint32_t { version[0] } << 16 | version[1];
}

std::uint32_t Low(const std::array<std::uint16_t, 4>& version)
{
    return std::uint32_t { version[2] } << 16 | version[3];
}

// The order of these thirteen words, 52 bytes in all, is the layout of VS_FIXEDFILEINFO and must
// not change.
std::vector<std::uint8_t> FixedFileInfo(const VersionInfoContents& contents)
{
    std::vector<std::uint8_t> info;
    PutU32(info, FixedInfoSignature);
    PutU32(info, FixedInfoStructVersion);
    PutU32(info, High(contents.fileVersion));
    PutU32(info, Low(contents.fileVersion));
    PutU32(info, High(contents.productVersion));
    PutU32(info, Low(contents.productVersion));
    PutU32(info, FixedInfoFlagsMask);
    PutU32(info, 0); // flags
    PutU32(info, 0); // operating system: unknown
    PutU32(info, FileTypeApplication);
    PutU32(info, 0); // subtype
    PutU32(info, 0); // date, high
    PutU32(info, 0); // date, low
    return info;
}

} // namespace

VersionNode TextVersionNode(std::string key, std::string_view value)
{
    // The terminator counts toward the stated length: "1.0" gives 4 units, or 8 bytes.
    const std::u16string units = Utf8ToUtf16(value) + u'\0';
    // Keeps the cast below from wrapping. The tighter limit in bytes is applied to the whole node
    // when WriteNode runs.
    if (units.size() > 0xFFFF)
        throw std::length_error("version text \"" + key + "\" is too long");
    VersionNode node { std::move(key), true, {}, static_cast<std::uint16_t>(units.size()), {} };
    PutUtf16(node.value, units);
    return node;
}

VersionNode BinaryVersionNode(std::string key, std::vector<std::uint8_t> value)
{
    if (value.size() > 0xFFFF)
        throw std::length_error("version value \"" + key + "\" is too long");
    // Taken before the return statement, whose initializers run left to right and would have moved
    // the value away by then.
    const auto length = static_cast<std::uint16_t>(value.size());
    return VersionNode { std::move(key), false, std::move(value), length, {} };
}

VersionNode GroupVersionNode(std::string key, std::vector<VersionNode> children)
{
    return VersionNode { std::move(key), true, {}, 0, std::move(children) };
}

std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node)
{
    std::vector<std::uint8_t> out;
    WriteNode(out, node);
    return out;
}

VersionNode MakeVersionInfoNode(const VersionInfoContents& contents)
{
    VersionNode root = BinaryVersionNode("VS_VERSION_INFO", FixedFileInfo(contents));
    if (!contents.stringTables.empty()) {
        std::vector<VersionNode> tables;
        for (const VersionStringTable& table : contents.stringTables) {
            std::vector<VersionNode> strings;
            // Pairs keep their order, and repeated names are kept too.
            for (const auto& [name, value] : table.strings)
                strings.push_back(TextVersionNode(name, value));
            tables.push_back(GroupVersionNode(table.translation, std::move(strings)));
        }
        root.children.push_back(GroupVersionNode("StringFileInfo", std::move(tables)));
    }
    if (!contents.translations.empty()) {
        std::vector<std::uint8_t> pairs;
        for (const VersionTranslation& translation : contents.translations) {
            // Language comes before code page, so 0x0409 and 0x04E4 become 09 04 E4 04. The table
            // keys are separate text and not derived from these pairs, so callers keep the two in
            // step.
            PutU16(pairs, translation.language);
            PutU16(pairs, translation.codePage);
        }
        std::vector<VersionNode> vars;
        vars.push_back(BinaryVersionNode("Translation", std::move(pairs)));
        root.children.push_back(GroupVersionNode("VarFileInfo", std::move(vars)));
    }
    return root;
}

std::vector<std::uint8_t> BuildVersionBlock(const VersionInfoContents& contents)
{
    return SerializeVersionNode(MakeVersionInfoNode(contents));
}

std::array<std::uint16_t, 4> ParseVersionNumber(std::string_view text)
{
    std::array<std::uint16_t, 4> version {};
    std::size_t part = 0;
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    while (true) {
        // Tested before parsing so that a fifth part never indexes past the array. "1.2.3.4." ends
        // here too, because its last dot starts another part.
        if (part == version.size())
            throw std::invalid_argument("version \"" + std::string(text) + "\" has more than four parts");
        // Parsing into 16 bits makes a part above 65535 an error. Empty text and a trailing dot as
        // in "1." fail here, because no digit follows.
        const auto [next, error] = std::from_chars(position, end, version[part]);
        if (error != std::errc() || next == position)
            throw std::invalid_argument("version \"" + std::string(text) + "\" is not numbers separated by dots");
        ++part;
        position = next;
        // The text may end only right after a number; "1.2" returns here with the last two parts
        // still 0.
        if (position == end)
            return version;
        if (*position != '.')
            throw std::invalid_argument("version \"" + std::string(text) + "\" is not numbers separated by dots");
        ++position;
    }
}
