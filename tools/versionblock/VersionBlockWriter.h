#pragma once

// Writes VS_VERSIONINFO blocks (the layout is described in platform/version/VersionBlock.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One node before it is laid out. `valueLength` is what the node states in wValueLength (UTF-16 units for a text
// node, bytes for a binary one); it is written as given, so that a test can state a length that does not fit.
struct VersionNode {
    std::string key; // UTF-8
    bool text = false;
    std::vector<std::uint8_t> value;
    std::uint16_t valueLength = 0;
    std::vector<VersionNode> children;
};

// A text node whose value is `value` (UTF-8, may hold zeros) as UTF-16LE with a terminating zero.
VersionNode TextVersionNode(std::string key, std::string_view value);
VersionNode BinaryVersionNode(std::string key, std::vector<std::uint8_t> value);
// A node without a value that only holds children (StringFileInfo, a string table, VarFileInfo).
VersionNode GroupVersionNode(std::string key, std::vector<VersionNode> children);

// The node's bytes; throws std::length_error when a node would exceed 65535 bytes.
std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node);

struct VersionStringTable {
    std::string translation; // eight hexadecimal digits: language then code page, e.g. "040904E4"
    std::vector<std::pair<std::string, std::string>> strings; // name, value
};

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

struct VersionInfoContents {
    std::array<std::uint16_t, 4> fileVersion {};
    std::array<std::uint16_t, 4> productVersion {};
    std::vector<VersionStringTable> stringTables;
    std::vector<VersionTranslation> translations;
};

// The root "VS_VERSION_INFO" with a VS_FIXEDFILEINFO value, a "StringFileInfo" of the tables and a
// "VarFileInfo\Translation" of the translations; empty parts are left out.
VersionNode MakeVersionInfoNode(const VersionInfoContents& contents);
std::vector<std::uint8_t> BuildVersionBlock(const VersionInfoContents& contents);

// "1.2.3.4" as four numbers; missing parts are 0. Throws std::invalid_argument for anything else.
std::array<std::uint16_t, 4> ParseVersionNumber(std::string_view text);
