#pragma once

// Random access to the bytes of a file or of memory. Every read is bounds-checked: a read
// that does not lie wholly inside the source fails and delivers nothing.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const = 0;
    // Copies `count` bytes from `offset` into `out`; false when they do not all exist.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t count) const = 0;

    // True when [offset, offset + count) lies inside the source (no overflow).
    bool Contains(std::uint64_t offset, std::uint64_t count) const
    {
        const std::uint64_t size = Size();
        return offset <= size && count <= size - offset;
    }
    std::optional<std::vector<std::uint8_t>> ReadBytes(std::uint64_t offset, std::size_t count) const;
};

class SpanByteSource : public ByteSource {
public:
    explicit SpanByteSource(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, void* out, std::size_t count) const override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file; a path that is missing, unreadable or not a regular file gives an empty source.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);

    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, void* out, std::size_t count) const override;

private:
    mutable std::ifstream stream_;
    std::uint64_t size_ = 0;
};
