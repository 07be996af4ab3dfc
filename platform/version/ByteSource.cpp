/*
 * Copies byte ranges out of memory or an opened file, testing each range with Contains before a
 * byte is moved; ReadBytes is layered on whichever Read the source supplies.
 */
#include "platform/version/ByteSource.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

std::optional<std::vector<std::uint8_t>> ByteSource::ReadBytes(std::uint64_t offset, std::size_t count) const
{
    // Tested before the vector is made, so a huge count from a damaged file cannot cause a huge
    // allocation.
    if (!Contains(offset, count))
        return std::nullopt;
    std::vector<std::uint8_t> bytes(count);
    if (!Read(offset, bytes.data(), count))
        return std::nullopt;
    return bytes;
}

bool SpanByteSource::Read(std::uint64_t offset, void* out, std::size_t count) const
{
    if (!Contains(offset, count))
        return false;
    if (count != 0)
        std::memcpy(out, bytes_.data() + offset, count);
    return true;
}

FileByteSource::FileByteSource(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return;
    stream_.open(path, std::ios::binary);
    // size_ stays 0 unless the open succeeds, so after a failure Contains rejects every read but
    // an empty one at offset 0.
    if (stream_.is_open())
        size_ = size;
}

bool FileByteSource::Read(std::uint64_t offset, void* out, std::size_t count) const
{
    if (!Contains(offset, count) || offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return false;
    if (count == 0)
        return true;
    // An earlier short read leaves failbit set, which would make seekg and the read fail.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    return stream_.gcount() == static_cast<std::streamsize>(count);
}
