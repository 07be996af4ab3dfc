#include "platform/version/WinVer.h"

#include "platform/version/ByteSource.h"
#include "platform/version/ExecutableFile.h"
#include "platform/version/VersionBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

// Buffer layout: magic (4 bytes), block size B (u32 LE), the block (B bytes), then the text area (2B + 4 bytes).
// The text value at block offset o with s bytes is converted into the area at 2o: it takes at most 3 UTF-8 bytes
// per UTF-16 unit and a terminator, 1.5s + 1 bytes, which fits the 2s bytes up to the next value (or the one byte
// of an empty value). The area's last bytes are never written.

namespace {

constexpr std::array<std::uint8_t, 4> BufferMagic { 'C', 'V', 'V', 'I' };
constexpr std::size_t HeaderSize = 8;
constexpr std::size_t MaxBlockSize = 0xFFFF;

std::size_t TextAreaOffset(std::size_t blockSize)
{
    return HeaderSize + blockSize;
}

std::optional<std::vector<std::uint8_t>> ReadFileBlock(const char* fileName)
{
    if (fileName == nullptr)
        return std::nullopt;
    return ReadVersionBlock(FileByteSource(fileName));
}

} // namespace

std::size_t VersionInfoBufferSize(std::size_t blockSize)
{
    return HeaderSize + 3 * blockSize + 4;
}

std::vector<std::uint8_t> MakeVersionInfoBuffer(std::span<const std::uint8_t> block)
{
    block = block.first(std::min(block.size(), MaxBlockSize));
    std::vector<std::uint8_t> buffer(VersionInfoBufferSize(block.size()));
    std::copy(BufferMagic.begin(), BufferMagic.end(), buffer.begin());
    for (std::size_t i = 0; i < 4; ++i)
        buffer[4 + i] = static_cast<std::uint8_t>(block.size() >> (8 * i));
    std::copy(block.begin(), block.end(), buffer.begin() + HeaderSize);

    std::uint8_t* const area = buffer.data() + TextAreaOffset(block.size());
    const std::size_t areaSize = 2 * block.size() + 1; // the rest stays zero
    ForEachVersionValue(block, [&](const VersionValue& value) {
        if (!value.text)
            return;
        const std::size_t start = 2 * value.offset;
        if (start >= areaSize)
            return;
        const std::size_t room = std::min(std::max<std::size_t>(2 * value.size, 1), areaSize - start);
        const std::string text = VersionText(block, value);
        const std::size_t copied = std::min(text.size(), room - 1);
        std::memcpy(area + start, text.data(), copied);
        area[start + copied] = 0;
    });
    return buffer;
}

std::uint32_t GetFileVersionInfoSizeA(const char* fileName, std::uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    const std::optional<std::vector<std::uint8_t>> block = ReadFileBlock(fileName);
    if (!block)
        return 0;
    return static_cast<std::uint32_t>(VersionInfoBufferSize(block->size()));
}

int GetFileVersionInfoA(const char* fileName, std::uint32_t /*handle*/, std::uint32_t size, void* data)
{
    if (data == nullptr)
        return 0;
    const std::optional<std::vector<std::uint8_t>> block = ReadFileBlock(fileName);
    if (!block || VersionInfoBufferSize(block->size()) > size)
        return 0;
    const std::vector<std::uint8_t> buffer = MakeVersionInfoBuffer(*block);
    std::memcpy(data, buffer.data(), buffer.size());
    return 1;
}

int VerQueryValueA(const void* block, const char* subBlock, void** buffer, std::uint32_t* len)
{
    if (block == nullptr || subBlock == nullptr || buffer == nullptr || len == nullptr)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    if (!std::equal(BufferMagic.begin(), BufferMagic.end(), bytes))
        return 0;
    std::size_t blockSize = 0;
    for (std::size_t i = 0; i < 4; ++i)
        blockSize |= std::size_t { bytes[4 + i] } << (8 * i);
    if (blockSize > MaxBlockSize)
        return 0;

    const std::span<const std::uint8_t> versionBlock(bytes + HeaderSize, blockSize);
    const std::optional<VersionValue> value = FindVersionValue(versionBlock, subBlock);
    if (!value)
        return 0;
    if (value->text) {
        const auto* text = reinterpret_cast<const char*>(bytes + TextAreaOffset(blockSize) + 2 * value->offset);
        *buffer = const_cast<char*>(text);
        *len = static_cast<std::uint32_t>(std::strlen(text) + 1);
    } else {
        *buffer = const_cast<std::uint8_t*>(versionBlock.data() + value->offset);
        *len = static_cast<std::uint32_t>(value->size);
    }
    return 1;
}
