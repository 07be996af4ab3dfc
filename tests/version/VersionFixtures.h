#pragma once

// Small executable files that carry version blocks, built in memory, with the offsets of the fields that tests
// damage. Multi-byte fields are patched with PutLe / PutBe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct PeFixture {
    Bytes bytes;
    std::size_t peHeader = 0; // "PE\0\0"
    std::size_t optionalHeader = 0;
    std::size_t resourceDirectoryEntry = 0; // data directory 2: RVA, size
    std::size_t resourceSectionHeader = 0;
    std::size_t resourceStart = 0; // file offset of the resource section
    std::uint32_t resourceRva = 0;
    std::size_t typeEntry = 0; // root directory entry for type 16: id, target
    std::size_t nameEntry = 0; // its entry for name 1
    std::size_t languageEntry = 0; // the first language's entry
    std::size_t dataEntry = 0; // the first language's data entry: RVA, size
    std::size_t blockStart = 0; // the first language's block
};

// A PE32 (or PE32+) file with a code section and a resource section. Its resource directory lists a type 3 entry
// that leads nowhere, then type 16, name 1, and one language per block (0x0409, 0x0407, ...) in the order given.
PeFixture MakePeFixture(bool pe32Plus, const std::vector<Bytes>& blocks);

struct ElfFixture {
    Bytes bytes;
    bool bigEndian = false;
    std::size_t width = 0; // of addresses and offsets: 4 or 8
    std::size_t tableField = 0; // e_shoff
    std::size_t entrySizeField = 0; // e_shentsize; e_shnum and e_shstrndx follow
    std::size_t table = 0; // the section header table
    std::size_t entrySize = 0;
    std::size_t namesSection = 0; // header of ".shstrtab"
    std::size_t versionSection = 0; // header of the section holding the block
    std::size_t blockStart = 0;
    // Within a section header: sh_type, and sh_offset followed by sh_size.
    std::size_t typeField = 4;
    std::size_t offsetField = 0;

    // Writes `value` in the file's byte order.
    void Put(std::size_t offset, std::uint64_t value, std::size_t size);
};

// An ELF file with sections: null, ".shstrtab", `decoyName` holding `decoy` (when not empty), then `sectionName`
// holding `block`.
ElfFixture MakeElfFixture(bool elf64, bool bigEndian, const Bytes& block,
    const std::string& sectionName = ".corvane_version", const std::string& decoyName = {}, const Bytes& decoy = {});

void PutLe(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width);
void PutBe(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width);

// A version block for U.S. English and the Windows Western European code page (table "040904E4"), holding
// `strings` (name, value) in that order.
Bytes MakeStringTableBlock(
    const std::string& translation, const std::vector<std::pair<std::string, std::string>>& strings);

// Offset of the first node in `block` whose key is `key`; the block must hold it.
std::size_t NodeOffset(const Bytes& block, const std::string& key);
