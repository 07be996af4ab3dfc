/*
 * Builds small PE and ELF images in memory around given version blocks and records where their
 * important fields lie, so that tests can find or change them. For PE, the resource section is
 * laid out first with offsets from its own start, which are moved to file offsets once its place
 * is known. For ELF, the section contents are written first and the header and section table
 * afterwards, in the byte order chosen by the fixture. The last two functions make a version block
 * to embed and find a node inside one.
 */
#include "tests/version/VersionFixtures.h"

#include "platform/core/Utf16.h"
#include "tools/versionblock/VersionBlockWriter.h"

#include <algorithm>
#include <stdexcept>

// Writes the lowest byte first: 0x0409 in two bytes becomes 09 04. Bits beyond the width are
// dropped. The buffer does not grow, and at() throws when a byte would fall outside it.
void PutLe(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutBe(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
{
    // The lowest byte goes to the last place, so 0x0409 in two bytes becomes 04 09.
    for (std::size_t i = 0; i < width; ++i)
        bytes.at(offset + width - 1 - i) = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace {

std::size_t AlignUp(std::size_t value, std::size_t alignment)
{
    // Rounds up to a multiple, leaving exact multiples alone: with an alignment of 0x200, 0x201
    // gives 0x400 and 0x200 stays. The alignment must not be zero.
    return (value + alignment - 1) / alignment * alignment;
}

void Append(Bytes& bytes, const Bytes& tail)
{
    bytes.insert(bytes.end(), tail.begin(), tail.end());
}

constexpr std::size_t PeFileAlignment = 0x200;
constexpr std::uint32_t PeCodeRva = 0x1000;
constexpr std::uint32_t PeResourceRva = 0x2000;
// The high bit of an entry's offset says that it leads to another directory; without it the offset
// leads to a data entry.
constexpr std::uint32_t DirectoryFlag = 0x80000000;

// The resource section: root, type 16, name 1, languages, data entries, blocks.
Bytes ResourceSection(const std::vector<Bytes>& blocks, PeFixture& fixture)
{
    const std::size_t root = 0;
    // A directory is a 16 byte header followed by 8 bytes for each entry, and a data entry takes
    // 16 bytes. With one block the name directory is at 32, the language directory at 56, the data
    // entry at 80 and the block at 96.
    const std::size_t nameDirectory = root + 16 + 2 * 8;
    const std::size_t languageDirectory = nameDirectory + 16 + 8;
    const std::size_t dataEntries = languageDirectory + 16 + 8 * blocks.size();
    std::size_t blockOffset = AlignUp(dataEntries + 16 * blocks.size(), 4);

    Bytes section(blockOffset);
    PutLe(section, root + 14, 2, 2); // two id entries
    PutLe(section, root + 16, 3, 4); // type 3 points at a data entry, not at a directory
    PutLe(section, root + 20, dataEntries, 4);
    PutLe(section, root + 24, 16, 4);
    PutLe(section, root + 28, DirectoryFlag | nameDirectory, 4);
    PutLe(section, nameDirectory + 14, 1, 2);
    PutLe(section, nameDirectory + 16, 1, 4);
    PutLe(section, nameDirectory + 20, DirectoryFlag | languageDirectory, 4);
    PutLe(section, languageDirectory + 14, blocks.size(), 2);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t entry = languageDirectory + 16 + 8 * i;
        const std::size_t data = dataEntries + 16 * i;
        // Each block gets its own language, counting down by two: 0x0409, then 0x0407.
        PutLe(section, entry, 0x0409 - 2 * i, 4);
        PutLe(section, entry + 4, data, 4);
        // Directory entries count from the start of the section, but a data entry holds an address
        // in the loaded image, hence the added section address.
        PutLe(section, data, PeResourceRva + blockOffset, 4);
        PutLe(section, data + 4, blocks[i].size(), 4);
        // Fills the gap up to the aligned start with zeros before the block is appended. For the
        // first block the size is already right.
        section.resize(blockOffset);
        Append(section, blocks[i]);
        blockOffset = AlignUp(section.size(), 4);
    }
    fixture.typeEntry = root + 24;
    fixture.nameEntry = nameDirectory + 16;
    fixture.languageEntry = languageDirectory + 16;
    fixture.dataEntry = dataEntries;
    // Computed anew because blockOffset has by now moved past the last block.
    fixture.blockStart = AlignUp(dataEntries + 16 * blocks.size(), 4);
    return section;
}

void PutSectionHeader(Bytes& file, std::size_t header, const char* name, std::uint32_t virtualSize,
    std::uint32_t virtualAddress, std::uint32_t rawSize, std::uint32_t rawOffset)
{
    // Copies the name without its terminator. The field has eight bytes, and the zeros already in
    // the file fill up a shorter name.
    std::copy(name, name + std::char_traits<char>::length(name), file.begin() + static_cast<std::ptrdiff_t>(header));
    PutLe(file, header + 8, virtualSize, 4);
    PutLe(file, header + 12, virtualAddress, 4);
    PutLe(file, header + 16, rawSize, 4);
    PutLe(file, header + 20, rawOffset, 4);
}

} // namespace

PeFixture MakePeFixture(bool pe32Plus, const std::vector<Bytes>& blocks)
{
    PeFixture fixture;
    // Comes first because the size of the file depends on the size of this section.
    const Bytes resources = ResourceSection(blocks, fixture);

    const std::size_t peHeader = 0x40;
    const std::size_t optionalHeader = peHeader + 24;
    // The data directories start 112 bytes into the PE32+ optional header and 96 bytes into the
    // PE32 one. With 16 directories of 8 bytes the header sizes are 240 and 224.
    const std::size_t directories = optionalHeader + (pe32Plus ? 112 : 96);
    const std::size_t optionalHeaderSize = directories - optionalHeader + 16 * 8;
    const std::size_t sectionTable = optionalHeader + optionalHeaderSize;
    // In both formats the headers end below 0x200, so the code starts there and the resources at
    // 0x400.
    const std::size_t codeStart = AlignUp(sectionTable + 2 * 40, PeFileAlignment);
    const std::size_t resourceStart = codeStart + PeFileAlignment;
    const std::size_t resourceRawSize = AlignUp(resources.size(), PeFileAlignment);

    Bytes& file = fixture.bytes;
    file.assign(resourceStart + resourceRawSize, 0);
    file[0] = 'M';
    file[1] = 'Z';
    PutLe(file, 0x3C, peHeader, 4);
    // The count is given because the signature contains two zero bytes, at which a string copy
    // would stop.
    std::copy_n("PE\0\0", 4, file.begin() + peHeader);
    PutLe(file, peHeader + 4, pe32Plus ? 0x8664 : 0x14C, 2); // machine
    PutLe(file, peHeader + 6, 2, 2); // sections
    PutLe(file, peHeader + 20, optionalHeaderSize, 2);
    PutLe(file, peHeader + 22, pe32Plus ? 0x22 : 0x102, 2); // executable image
    PutLe(file, optionalHeader, pe32Plus ? 0x20B : 0x10B, 2);
    PutLe(file, directories - 4, 16, 4); // data directories
    // The resource directory is the third entry, two times 8 bytes in: first its address, then its
    // size.
    PutLe(file, directories + 16, PeResourceRva, 4);
    PutLe(file, directories + 20, resources.size(), 4);
    PutSectionHeader(file, sectionTable, ".text", 0x10, PeCodeRva, PeFileAlignment, codeStart);
    PutSectionHeader(file, sectionTable + 40, ".rsrc", resources.size(), PeResourceRva, resourceRawSize, resourceStart);
    std::copy(resources.begin(), resources.end(), file.begin() + static_cast<std::ptrdiff_t>(resourceStart));

    fixture.peHeader = peHeader;
    fixture.optionalHeader = optionalHeader;
    fixture.resourceDirectoryEntry = directories + 16;
    fixture.resourceSectionHeader = sectionTable + 40;
    fixture.resourceStart = resourceStart;
    fixture.resourceRva = PeResourceRva;
    // These offsets still count from the start of the resource section; adding its place in the
    // file makes them usable on the whole image.
    for (std::size_t* offset :
        { &fixture.typeEntry, &fixture.nameEntry, &fixture.languageEntry, &fixture.dataEntry, &fixture.blockStart })
        *offset += resourceStart;
    return fixture;
}

ElfFixture MakeElfFixture(bool elf64, bool bigEndian, const Bytes& block, const std::string& sectionName,
    const std::string& decoyName, const Bytes& decoy)
{
    ElfFixture fixture;
    const std::size_t width = elf64 ? 8 : 4;
    const std::size_t headerSize = elf64 ? 64 : 52;
    const std::size_t entrySize = elf64 ? 64 : 40;
    // Set before the first Put, which reads it to choose the byte order.
    fixture.bigEndian = bigEndian;

    // The name table starts with a zero byte, so that offset 0 is the empty name used by section
    // 0.
    std::string names(1, '\0');
    const std::size_t namesName = names.size();
    // The terminator is added separately, since a string built from a literal ends before it.
    names += std::string(".shstrtab") + '\0';
    const std::size_t decoyNameOffset = names.size();
    names += decoyName + '\0';
    const std::size_t versionName = names.size();
    names += sectionName + '\0';

    struct Section {
        std::size_t name;
        std::size_t type;
        Bytes data;
    };
    // Section 0 is the empty entry that ELF requires and section 1 the name table, type 3. Type 1
    // marks plain program data.
    std::vector<Section> sections { { 0, 0, {} }, { namesName, 3, Bytes(names.begin(), names.end()) } };
    if (!decoyName.empty())
        sections.push_back({ decoyNameOffset, 1, decoy });
    // Stays the last section: versionSection and blockStart below are taken from the end of the
    // lists.
    sections.push_back({ versionName, 1, block });

    Bytes& file = fixture.bytes;
    file.assign(headerSize, 0);
    std::vector<std::size_t> offsets;
    for (const Section& section : sections) {
        file.resize(AlignUp(file.size(), 4));
        offsets.push_back(file.size());
        Append(file, section.data);
    }
    file.resize(AlignUp(file.size(), 8));
    const std::size_t table = file.size();
    file.resize(table + entrySize * sections.size());

    // The literal is split because E is a hex digit too and would otherwise be read as part of the
    // escape.
    std::copy_n("\x7F"
                "ELF",
        4, file.begin());
    file[4] = elf64 ? 2 : 1;
    file[5] = bigEndian ? 2 : 1;
    file[6] = 1; // version
    fixture.Put(16, 2, 2); // executable
    fixture.Put(18, elf64 ? 62 : 3, 2); // machine
    fixture.Put(20, 1, 4);
    // Position of the section table's offset in the header. The fields after it are reached by
    // adding its width and four bytes of flags, so one set of sums serves both classes.
    const std::size_t fields = elf64 ? 0x28 : 0x20;
    fixture.Put(fields, table, width);
    fixture.Put(fields + width + 4, headerSize, 2);
    fixture.Put(fields + width + 10, entrySize, 2);
    fixture.Put(fields + width + 12, sections.size(), 2);
    fixture.Put(fields + width + 14, 1, 2); // names: section 1

    const std::size_t offsetField = elf64 ? 24 : 16;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t header = table + i * entrySize;
        fixture.Put(header, sections[i].name, 4);
        fixture.Put(header + 4, sections[i].type, 4);
        // Section 0 keeps its offset and size at zero.
        if (i != 0) {
            fixture.Put(header + offsetField, offsets[i], width);
            fixture.Put(header + offsetField + width, sections[i].data.size(), width);
        }
    }
    fixture.width = width;
    fixture.tableField = fields;
    fixture.entrySizeField = fields + width + 10;
    fixture.table = table;
    fixture.entrySize = entrySize;
    fixture.namesSection = table + entrySize;
    fixture.versionSection = table + (sections.size() - 1) * entrySize;
    fixture.blockStart = offsets.back();
    fixture.offsetField = offsetField;
    return fixture;
}

void ElfFixture::Put(std::size_t offset, std::uint64_t value, std::size_t size)
{
    bigEndian ? PutBe(bytes, offset, value, size) : PutLe(bytes, offset, value, size);
}

Bytes MakeStringTableBlock(
    const std::string& translation, const std::vector<std::pair<std::string, std::string>>& strings)
{
    VersionInfoContents contents;
    contents.fileVersion = { 1, 2, 3, 4 };
    contents.productVersion = { 1, 2, 0, 0 };
    contents.stringTables.push_back(VersionStringTable { translation, strings });
    // The text is a hex number with the language in the upper half and the code page in the lower:
    // "040904B0" gives 0x0409 and 0x04B0. stoul throws when it does not start with a number.
    const unsigned long code = std::stoul(translation, nullptr, 16);
    contents.translations.push_back(
        VersionTranslation { static_cast<std::uint16_t>(code >> 16), static_cast<std::uint16_t>(code) });
    return BuildVersionBlock(contents);
}

std::size_t NodeOffset(const Bytes& block, const std::string& key)
{
    Bytes pattern;
    // The key is stored as UTF-16 with the low byte first. Including the terminator keeps a key
    // from matching the beginning of a longer one.
    for (const char16_t unit : Utf8ToUtf16(key) + u'\0') {
        pattern.push_back(static_cast<std::uint8_t>(unit));
        pattern.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    const auto found = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    if (found == block.end())
        throw std::logic_error("no node \"" + key + "\" in the block");
    // Three 16-bit fields precede the key, so the node starts six bytes before it. The first match
    // in the block is the one used.
    return static_cast<std::size_t>(found - block.begin()) - 6;
}
