/*
 * Locates the version block in a PE or ELF executable and returns a copy of it. ReadVersionBlock
 * looks at the first bytes and hands over to one of two readers, each of which builds an image
 * object, calls Load, and only then asks for VersionBlock, which relies on the positions that Load
 * has stored. Header and table fields pass through FieldReader, which yields nothing for a field
 * outside the source, and such a gap ends the search with an empty result. Both paths finish in
 * ReadBlockAt, which cuts the data to the length the block itself states.
 */
#include "platform/version/ExecutableFile.h"

#include "platform/version/VersionBlock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Fixed-size little- or big-endian fields read out of a byte source.
class FieldReader {
public:
    FieldReader(const ByteSource& source, bool bigEndian)
        : source_(source)
        , bigEndian_(bigEndian)
    {
    }

    // Assembles `width` bytes, at most 8, into a number: byte i is shifted by 8 * i bits, with i
    // counted from the far end for big-endian input. The bytes 12 34 (hex) read as 0x3412 in
    // little-endian and as 0x1234 in big-endian order.
    std::optional<std::uint64_t> Read(std::uint64_t offset, std::size_t width) const
    {
        std::array<std::uint8_t, 8> bytes {};
        if (width > bytes.size() || !source_.Read(offset, bytes.data(), width))
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= std::uint64_t { bytes[bigEndian_ ? width - 1 - i : i] } << (8 * i);
        return value;
    }
    std::optional<std::uint64_t> U16(std::uint64_t offset) const { return Read(offset, 2); }
    std::optional<std::uint64_t> U32(std::uint64_t offset) const { return Read(offset, 4); }
    std::optional<std::uint64_t> U64(std::uint64_t offset) const { return Read(offset, 8); }

    const ByteSource& Source() const { return source_; }

private:
    // Held by reference, so the source must outlive the reader and the image that owns the reader.
    const ByteSource& source_;
    bool bigEndian_;
};

// A file shorter than the signature gives false, as does a signature of more than 4 bytes.
bool HasSignature(const ByteSource& file, std::string_view signature)
{
    std::array<char, 4> bytes {};
    return signature.size() <= bytes.size() && file.Read(0, bytes.data(), signature.size())
        && std::string_view(bytes.data(), signature.size()) == signature;
}

// The block at the start of [offset, offset + extent), cut to its root's wLength.
std::optional<std::vector<std::uint8_t>> ReadBlockAt(const ByteSource& file, std::uint64_t offset, std::uint64_t extent)
{
    // The extent is only an upper bound: a 0x300-byte resource whose first field holds 0x2F4
    // yields 0x2F4 bytes, while a length below 6 or above 0x300 yields nothing.
    if (!file.Contains(offset, extent) || extent < VersionNodeHeaderSize)
        return std::nullopt;
    // The block is little-endian even inside a big-endian ELF file, so a separate reader is made
    // here and the image's own is not used.
    const std::optional<std::uint64_t> length = FieldReader(file, false).U16(offset);
    if (!length || *length < VersionNodeHeaderSize || *length > extent)
        return std::nullopt;
    return file.ReadBytes(offset, static_cast<std::size_t>(*length));
}

// ---- PE

constexpr std::uint64_t PeResourceTypeVersion = 16;
constexpr std::uint64_t PeVersionResourceName = 1;
constexpr std::uint64_t PeResourceDirectoryIndex = 2;
constexpr std::uint64_t PeSectionHeaderSize = 40;
constexpr std::uint64_t PeHighBit = 0x80000000;

// Ties a section's place in memory to its place in the file, which MapRva needs to turn one into
// the other.
struct PeSection {
    std::uint64_t virtualAddress = 0;
    std::uint64_t size = 0; // the part present in the file
    std::uint64_t fileOffset = 0;
};

struct FileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Load must succeed before VersionBlock is called; until then resources_ is empty and every
// resource read fails.
class PeImage {
public:
    explicit PeImage(const ByteSource& file)
        : fields_(file, false)
    {
    }

    bool Load()
    {
        // The field at 0x3C of the MZ header gives the offset of the PE signature.
        const auto headerOffset = fields_.U32(0x3C);
        if (!headerOffset || !HasPeSignature(*headerOffset))
            return false;
        // The file header follows the 4-byte signature: the section count is at 4 + 2, the size of
        // the optional header at 4 + 16, and the optional header itself begins at 4 + 20.
        const auto sectionCount = fields_.U16(*headerOffset + 6);
        const auto optionalHeaderSize = fields_.U16(*headerOffset + 20);
        const std::uint64_t optionalHeader = *headerOffset + 24;
        const auto magic = fields_.U16(optionalHeader);
        if (!sectionCount || !optionalHeaderSize || !magic)
            return false;

        // 0x10B marks PE32 and 0x20B marks PE32+, whose wider address fields push the directory
        // count from byte 92 to byte 108.
        std::uint64_t directoryCountOffset = 0;
        if (*magic == 0x10B)
            directoryCountOffset = 92;
        else if (*magic == 0x20B)
            directoryCountOffset = 108;
        else
            return false;
        const std::uint64_t directories = directoryCountOffset + 4;
        // A directory entry takes 8 bytes, an address and a size. For PE32 the resource entry is
        // at 92 + 4 + 8 * 2 = 112, so the optional header must have at least 120 bytes.
        const std::uint64_t resourceEntry = directories + 8 * PeResourceDirectoryIndex;
        const auto directoryCount = fields_.U32(optionalHeader + directoryCountOffset);
        if (!directoryCount || *directoryCount <= PeResourceDirectoryIndex || *optionalHeaderSize < resourceEntry + 8)
            return false;
        const auto resourceRva = fields_.U32(optionalHeader + resourceEntry);
        if (!resourceRva || *resourceRva == 0)
            return false;

        // The stated size of the optional header, not a fixed one, decides where the section table
        // starts.
        const std::uint64_t sectionTable = optionalHeader + *optionalHeaderSize;
        if (!fields_.Source().Contains(sectionTable, *sectionCount * PeSectionHeaderSize))
            return false;
        for (std::uint64_t i = 0; i < *sectionCount; ++i) {
            const std::uint64_t header = sectionTable + i * PeSectionHeaderSize;
            const auto virtualSize = fields_.U32(header + 8);
            const auto virtualAddress = fields_.U32(header + 12);
            const auto rawSize = fields_.U32(header + 16);
            const auto rawOffset = fields_.U32(header + 20);
            if (!virtualSize || !virtualAddress || !rawSize || !rawOffset)
                return false;
            // Raw data is padded to the file alignment; the virtual size tells what belongs to the section.
            const std::uint64_t size = *virtualSize != 0 ? std::min(*virtualSize, *rawSize) : *rawSize;
            sections_.push_back(PeSection { *virtualAddress, size, *rawOffset });
        }

        // MapRva searches sections_, so this must come after the loop has filled it.
        const std::optional<FileRange> resources = MapRva(*resourceRva);
        if (!resources)
            return false;
        resources_ = *resources;
        return true;
    }

    // The file bytes from `rva` to the end of the section that holds it, when they are in the file.
    std::optional<FileRange> MapRva(std::uint64_t rva) const
    {
        // The first section that holds the address decides. With a section at 0x3000, size 0x200
        // and file offset 0x1800, the address 0x3010 gives offset 0x1810 and size 0x1F0. An
        // address past the section's file bytes matches nothing.
        for (const PeSection& section : sections_) {
            if (rva >= section.virtualAddress && rva - section.virtualAddress < section.size) {
                const std::uint64_t delta = rva - section.virtualAddress;
                const FileRange range { section.fileOffset + delta, section.size - delta };
                if (!fields_.Source().Contains(range.offset, range.size))
                    return std::nullopt;
                return range;
            }
        }
        return std::nullopt;
    }

    // Reads a field at `offset` inside the resource section.
    std::optional<std::uint64_t> ResourceU32(std::uint64_t offset) const
    {
        // Written as a subtraction after the first test, so that no offset, however large, can
        // wrap round the comparison.
        if (offset > resources_.size || resources_.size - offset < 4)
            return std::nullopt;
        return fields_.U32(resources_.offset + offset);
    }
    std::optional<std::uint64_t> ResourceU16(std::uint64_t offset) const
    {
        if (offset > resources_.size || resources_.size - offset < 2)
            return std::nullopt;
        return fields_.U16(resources_.offset + offset);
    }

    // In the resource directory at `directory`: the target of the entry with numeric id `id`, or of the
    // first entry when `id` is empty. The target is a subdirectory offset (high bit set) or a data entry offset.
    std::optional<std::uint64_t> FindEntry(std::uint64_t directory, std::optional<std::uint64_t> id) const
    {
        // The directory header takes 16 bytes, with the number of named entries at 12 and of
        // numeric ones at 14. Both kinds follow in one array, 8 bytes an entry, so the two counts
        // are added.
        const auto namedCount = ResourceU16(directory + 12);
        const auto idCount = ResourceU16(directory + 14);
        if (!namedCount || !idCount)
            return std::nullopt;
        const std::uint64_t count = *namedCount + *idCount;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t entry = directory + 16 + 8 * i;
            const auto name = ResourceU32(entry);
            const auto target = ResourceU32(entry + 4);
            // An entry past the end of the resources stops the search, so an inflated count costs
            // no further reads.
            if (!name || !target)
                return std::nullopt;
            if (!id || *name == *id) // a named entry has its high bit set and never equals an id
                return target;
        }
        return std::nullopt;
    }

    std::optional<std::vector<std::uint8_t>> VersionBlock() const
    {
        // Exactly three levels (type, name, language) are walked, so a directory that points back at itself
        // cannot make the walk loop.
        const auto type = FindEntry(0, PeResourceTypeVersion);
        // The first two levels must lead to subdirectories, so the high bit is required and then
        // masked off: 0x80000018 means the directory 0x18 bytes into the resources.
        if (!type || (*type & PeHighBit) == 0)
            return std::nullopt;
        const auto name = FindEntry(*type & ~PeHighBit, PeVersionResourceName);
        if (!name || (*name & PeHighBit) == 0)
            return std::nullopt;
        const auto language = FindEntry(*name & ~PeHighBit, std::nullopt);
        // The third level must lead to a data entry, so here a set high bit is the failure.
        if (!language || (*language & PeHighBit) != 0)
            return std::nullopt;

        // The data entry gives an address relative to the image, not to the resource directory, so
        // it goes through MapRva again and may even lie in another section.
        const auto dataRva = ResourceU32(*language);
        const auto dataSize = ResourceU32(*language + 4);
        if (!dataRva || !dataSize)
            return std::nullopt;
        const std::optional<FileRange> data = MapRva(*dataRva);
        if (!data || *dataSize > data->size)
            return std::nullopt;
        return ReadBlockAt(fields_.Source(), data->offset, *dataSize);
    }

private:
    // The two zero bytes belong to the signature, so all four bytes are compared.
    bool HasPeSignature(std::uint64_t offset) const
    {
        std::array<char, 4> bytes {};
        return fields_.Source().Read(offset, bytes.data(), bytes.size())
            && std::memcmp(bytes.data(), "PE\0\0", bytes.size()) == 0;
    }

    FieldReader fields_;
    std::vector<PeSection> sections_;
    // The file bytes from the resource directory to the end of its section; ResourceU16 and
    // ResourceU32 count their offsets from its start.
    FileRange resources_;
};

// ---- ELF

constexpr std::uint64_t ElfSectionNoBits = 8;
constexpr std::uint64_t ElfExtendedIndex = 0xFFFF;

// The offsets and sizes that let one ElfImage serve both 32-bit and 64-bit files. The type,
// offset, size and link fields count from the start of a section header, the table offset and
// entry size fields from the start of the file.
struct ElfLayout {
    std::uint64_t headerSize;
    std::uint64_t sectionTableOffsetField;
    std::uint64_t sectionEntrySizeField;
    std::size_t addressWidth;
    std::uint64_t sectionHeaderSize;
    std::uint64_t sectionTypeField;
    std::uint64_t sectionOffsetField;
    std::uint64_t sectionSizeField;
    std::uint64_t sectionLinkField;
};

// The table offset, for example, is a 4-byte number at 0x20 in the 32-bit form and an 8-byte
// number at 0x28 in the 64-bit form.
constexpr ElfLayout Elf32Layout { 52, 0x20, 0x2E, 4, 40, 4, 16, 20, 24 };
constexpr ElfLayout Elf64Layout { 64, 0x28, 0x3A, 8, 64, 4, 24, 32, 40 };

struct ElfSection {
    std::uint64_t name = 0;
    std::uint64_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
};

// Load must succeed before VersionBlock is called, since it stores the table's position and the
// names' section that the search uses.
class ElfImage {
public:
    ElfImage(const ByteSource& file, const ElfLayout& layout, bool bigEndian)
        : fields_(file, bigEndian)
        , layout_(layout)
    {
    }

    bool Load()
    {
        const ByteSource& file = fields_.Source();
        const auto tableOffset = fields_.Read(layout_.sectionTableOffsetField, layout_.addressWidth);
        const auto entrySize = fields_.U16(layout_.sectionEntrySizeField);
        // The section count and the index of the names' section directly follow the entry size:
        // 0x30 and 0x32 in a 32-bit file.
        auto count = fields_.U16(layout_.sectionEntrySizeField + 2);
        auto namesIndex = fields_.U16(layout_.sectionEntrySizeField + 4);
        // Entries larger than the known header are accepted and used as the stride. The lower
        // bound also keeps entrySize_ from being zero in the division below.
        if (!tableOffset || *tableOffset == 0 || *tableOffset > file.Size() || !entrySize
            || *entrySize < layout_.sectionHeaderSize || !count || !namesIndex)
            return false;
        tableOffset_ = *tableOffset;
        entrySize_ = *entrySize;
        count_ = 1; // section 0 until the real count is known

        // With many sections the count and the names' index move into section 0.
        if (*count == 0 || *namesIndex == ElfExtendedIndex) {
            const std::optional<ElfSection> first = Section(0);
            if (!first)
                return false;
            // A file with 70000 sections, too many for 16 bits, stores 0 in its header and 70000
            // in the size field of section 0.
            if (*count == 0)
                count = first->size;
            if (*namesIndex == ElfExtendedIndex)
                namesIndex = first->link;
        }
        // The division comes first so that the product cannot overflow. With a 4000-byte file and
        // 40-byte entries, a count above 100 is refused.
        if (*count > file.Size() / entrySize_ || !file.Contains(tableOffset_, *count * entrySize_))
            return false;
        // Raised only now that the whole table is known to lie in the file, because Section trusts
        // it as the limit for an index.
        count_ = *count;

        const std::optional<ElfSection> names = Section(*namesIndex);
        // With the whole names' section inside the file, HasVersionName can add a name's offset to
        // its start without overflow.
        if (!names || !file.Contains(names->offset, names->size))
            return false;
        names_ = *names;
        return true;
    }

    std::optional<std::vector<std::uint8_t>> VersionBlock() const
    {
        for (std::uint64_t i = 0; i < count_; ++i) {
            const std::optional<ElfSection> section = Section(i);
            if (!section)
                return std::nullopt;
            // A section without bits takes no space in the file, so its offset and size point at
            // nothing to read. The first other section with the right name decides, even when its
            // contents give no block.
            if (section->type != ElfSectionNoBits && HasVersionName(section->name))
                return ReadBlockAt(fields_.Source(), section->offset, section->size);
        }
        return std::nullopt;
    }

private:
    // The header of section `index`; the table's offset lies inside the file and the index below the count,
    // so the header's offset cannot overflow.
    std::optional<ElfSection> Section(std::uint64_t index) const
    {
        if (index >= count_)
            return std::nullopt;
        const std::uint64_t header = tableOffset_ + index * entrySize_;
        const auto name = fields_.U32(header);
        const auto type = fields_.U32(header + layout_.sectionTypeField);
        const auto offset = fields_.Read(header + layout_.sectionOffsetField, layout_.addressWidth);
        const auto size = fields_.Read(header + layout_.sectionSizeField, layout_.addressWidth);
        const auto link = fields_.U32(header + layout_.sectionLinkField);
        if (!name || !type || !offset || !size || !link)
            return std::nullopt;
        return ElfSection { *name, *type, *offset, *size, *link };
    }

    bool HasVersionName(std::uint64_t nameOffset) const
    {
        // Comparing the terminator too makes the match exact: a longer name with the same
        // beginning differs at the last byte.
        constexpr std::size_t length = sizeof(ElfVersionSectionName); // with its terminator
        std::array<char, length> bytes {};
        return nameOffset <= names_.size && names_.size - nameOffset >= length
            && fields_.Source().Read(names_.offset + nameOffset, bytes.data(), length)
            && std::memcmp(bytes.data(), ElfVersionSectionName, length) == 0;
    }

    FieldReader fields_;
    // Refers to one of the two layout constants, which live as long as the program.
    const ElfLayout& layout_;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
    ElfSection names_;
};

} // namespace

std::optional<std::vector<std::uint8_t>> ReadPeVersionBlock(const ByteSource& file)
{
    if (!HasSignature(file, "MZ"))
        return std::nullopt;
    PeImage image(file);
    if (!image.Load())
        return std::nullopt;
    return image.VersionBlock();
}

std::optional<std::vector<std::uint8_t>> ReadElfVersionBlock(const ByteSource& file)
{
    std::array<std::uint8_t, 6> ident {};
    // The literal is in two pieces because a hex escape takes in every hex digit after it, and the
    // E would become part of the number.
    if (!HasSignature(file,
            "\x7F"
            "ELF")
        || !file.Read(0, ident.data(), ident.size()))
        return std::nullopt;
    // Byte 4 is 1 for 32-bit and 2 for 64-bit files; byte 5 is 1 for little-endian and 2 for
    // big-endian. No layout or byte order fits other values.
    const std::uint8_t elfClass = ident[4];
    const std::uint8_t byteOrder = ident[5];
    if ((elfClass != 1 && elfClass != 2) || (byteOrder != 1 && byteOrder != 2))
        return std::nullopt;
    const ElfLayout& layout = elfClass == 1 ? Elf32Layout : Elf64Layout;
    if (file.Size() < layout.headerSize)
        return std::nullopt;
    ElfImage image(file, layout, byteOrder == 2);
    if (!image.Load())
        return std::nullopt;
    return image.VersionBlock();
}

std::optional<std::vector<std::uint8_t>> ReadVersionBlock(const ByteSource& file)
{
    // Whatever does not start with MZ goes to the ELF reader, whose own signature test turns away
    // unknown formats.
    if (HasSignature(file, "MZ"))
        return ReadPeVersionBlock(file);
    return ReadElfVersionBlock(file);
}
