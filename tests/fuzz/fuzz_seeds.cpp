// Writes the fuzzers' seed inputs into FOLDER/registry, FOLDER/pe, FOLDER/elf and FOLDER/block: valid files of
// each kind, built by the test fixtures, so that the fuzzers start from the layouts the readers accept.

#include "platform/version/ExecutableFile.h"
#include "tests/version/VersionFixtures.h"
#include "tools/versionblock/VersionBlockWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

void Write(const std::filesystem::path& file, std::string_view bytes)
{
    // Creates the kind's subfolder on first use, so main needs no set-up step and FOLDER itself
    // need not exist.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so one test covers both the open and
    // the write. The exception ends main with exit code 1.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

// The length is passed along with the pointer, so zero bytes inside the block or file do not cut
// it short.
void Write(const std::filesystem::path& file, const Bytes& bytes)
{
    Write(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A registry as Wine writes it, with every form of value.
constexpr std::string_view UserReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

#arch=win64

[Software\\Medisoft] 1700000000
#time=1d9b2c3a4e5f600
"Root Data Path"="C:\\MediData\\"
"Expanded"=str(2):"%USERPROFILE%\\Medisoft"
"List"=str(7):"a\0b\0"
"Count"=dword:0000000a
"Binary"=hex:01,ff,00
"Raw"=hex(1):43,00,3a,00,5c,00,00,00
"Long"=hex(7):61,00,62,00,\
  63,00,00,00,00,00
"Empty"=hex:
@="default"

[Software\\Wine\\Drives] 1700000001
#class="Drives"
"Escapes"="\a\b\e\f\n\r\t\v\101\x20ac\xd834\xdd1e\]\"\\"
"Caf\xe9"="Gr\xfc\xdf"
)";

// Line ends in CR LF, names in other cases, and data that cannot be read.
constexpr std::string_view DamagedReg = "WINE REGISTRY Version 2\r\n"
                                        "[software\\\\MEDISOFT]\r\n"
                                        "#link\r\n"
                                        "\"root data path\"=hex(2):43,00,3a,00,5c\r\n"
                                        "\"Broken\"=hex:0g,\\\r\n"
                                        "\"Unterminated\"=\"abc\r\n"
                                        "\"Type\"=hex(ffffffff):01\r\n"
                                        "\"Dword\"=dword:123456789\r\n";

// Contents of the main seed block. Its first table has the name and the ten strings that
// LookUpPaths in VersionChecks.cpp asks for, so a fuzzer starting from it gets hits on those paths
// and not only misses.
VersionInfoContents ProgramContents()
{
    VersionInfoContents contents;
    contents.fileVersion = { 1, 0, 0, 0 };
    contents.productVersion = { 1, 0, 0, 0 };
    // "Comments" mixes two-byte UTF-8 characters with a four-byte one, U+1D11E, which takes a
    // surrogate pair in UTF-16. Its literal is split before the "e" because a hex escape takes in
    // every hex digit that follows: \x9fe would be read as one number.
    contents.stringTables.push_back({ "040904E4",
        { { "CompanyName", "Corvane developers" }, { "FileDescription", "Corvane" }, { "FileVersion", "1.0.0.0" },
            { "InternalName", "Corvane" }, { "LegalCopyright", "(C) Corvane developers" }, { "LegalTradeMarks", "-" },
            { "OriginalFileName", "Corvane" }, { "ProductName", "Corvane" }, { "ProductVersion", "1.0.0.0" },
            { "Comments",
                "Gr\xc3\xbc\xc3\x9f"
                "e \xf0\x9d\x84\x9e" } } });
    contents.stringTables.push_back({ "040704E4", { { "FileVersion", "9.9" } } });
    // Each pair matches a table name above when written as two four-digit hex numbers: 0x0409 and
    // 0x04E4 give "040904E4".
    contents.translations = { { 0x0409, 0x04E4 }, { 0x0407, 0x04E4 } };
    return contents;
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage returns 2 and a failed write returns 1, so a calling script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        Write(folder / "registry" / "user.reg", UserReg);
        Write(folder / "registry" / "damaged.reg", DamagedReg);

        const Bytes block = BuildVersionBlock(ProgramContents());
        // A small block whose only table is "040904B0", so the look-ups in "040904E4" find no
        // string in it.
        const Bytes other = MakeStringTableBlock("040904B0", { { "FileVersion", "2.0" } });
        Write(folder / "block" / "program", block);
        Write(folder / "block" / "other", other);

        Write(folder / "pe" / "pe32", MakePeFixture(false, { block }).bytes);
        // Two blocks in one file make the reader choose; `other` is given first and the full block
        // second.
        Write(folder / "pe" / "pe32plus-two-languages", MakePeFixture(true, { other, block }).bytes);

        Write(folder / "elf" / "elf64le", MakeElfFixture(true, false, block).bytes);
        // The big-endian 64-bit file carries the small block, so the ELF seeds do not all hold the
        // same version data.
        Write(folder / "elf" / "elf64be", MakeElfFixture(true, true, other).bytes);
        Write(folder / "elf" / "elf32le-decoy",
            MakeElfFixture(false, false, block, ElfVersionSectionName, ".corvane_version.old", other).bytes);
        Write(folder / "elf" / "elf32be", MakeElfFixture(false, true, block).bytes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
