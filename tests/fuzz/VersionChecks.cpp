/*
 * Holds several ways of reading the same version block to one answer. CheckVersionBlock first
 * gathers the values that ForEachVersionValue reports, then asks for a fixed set of paths and
 * compares each FindVersionValue result with that list and with the reply of VerQueryValueA on a
 * buffer made from the block. CheckExecutableFile starts one step earlier: it takes the block out
 * of a file's bytes, passes it to CheckVersionBlock, and then repeats the reading through a
 * scratch file on disk.
 */
#include "tests/fuzz/VersionChecks.h"

#include "platform/version/ExecutableFile.h"
#include "platform/version/VersionBlock.h"
#include "platform/version/WinVer.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::array<const char*, 10> StringNames { "CompanyName", "FileDescription", "FileVersion", "InternalName",
    "LegalCopyright", "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments" };

// Besides the plain paths, the list holds an empty path, one in lower case with doubled and
// trailing backslashes, and one that names a table instead of a string. No path has to be found;
// the look-ups only have to agree on it.
std::vector<std::string> LookUpPaths()
{
    std::vector<std::string> paths { "\\", "", "\\VarFileInfo\\Translation", "StringFileInfo\\040904E4",
        "\\\\stringfileinfo\\\\040904e4\\\\fileversion\\" };
    for (const char* name : StringNames)
        paths.push_back(std::string("StringFileInfo\\040904E4\\") + name);
    return paths;
}

// Compares position and kind, not content: two values with equal bytes at different offsets are
// different values.
bool SameValue(const VersionValue& a, const VersionValue& b)
{
    return a.text == b.text && a.offset == b.offset && a.size == b.size;
}

} // namespace

void CheckVersionBlock(std::span<const std::uint8_t> block)
{
    std::vector<VersionValue> values;
    ForEachVersionValue(block, [&](const VersionValue& value) {
        // Written as a subtraction because offset + size could wrap around; the first half keeps
        // the subtraction itself from wrapping. In a block of 100 bytes, offset 90 passes with
        // size 10 and fails with size 11.
        FUZZ_CHECK(value.offset <= block.size() && value.size <= block.size() - value.offset);
        values.push_back(value);
    });
    std::sort(
        values.begin(), values.end(), [](const VersionValue& a, const VersionValue& b) { return a.offset < b.offset; });
    // After the sort a value need only be compared with the one before it: 8 bytes at offset 40
    // allow the next value to start at 48, not at 47. Pairs with an empty value are passed over,
    // since it covers no bytes.
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i - 1].size != 0 && values[i].size != 0)
            FUZZ_CHECK(values[i - 1].offset + values[i - 1].size <= values[i].offset);
    }

    // Larger blocks are still checked through FindVersionValue, but VerQueryValueA is not asked
    // about them.
    const bool buffered = block.size() <= 0xFFFF;
    const std::vector<std::uint8_t> buffer = MakeVersionInfoBuffer(block);
    const std::uint8_t* const bufferEnd = buffer.data() + buffer.size();
    for (const std::string& path : LookUpPaths()) {
        const std::optional<VersionValue> found = FindVersionValue(block, path);
        if (found) {
            FUZZ_CHECK(std::any_of(
                values.begin(), values.end(), [&](const VersionValue& value) { return SameValue(value, *found); }));
        }
        std::string text;
        if (found && found->text) {
            text = VersionText(block, *found);
            FUZZ_CHECK(IsUtf8(text));
            FUZZ_CHECK(text.find('\0') == std::string::npos);
        }
        if (!buffered)
            continue;

        void* queried = nullptr;
        std::uint32_t length = 0;
        const bool answered = VerQueryValueA(buffer.data(), path.c_str(), &queried, &length) != 0;
        // Both must find the path or both must miss it, which is why `found` can be dereferenced
        // below.
        FUZZ_CHECK(answered == found.has_value());
        if (!answered)
            continue;
        const auto* bytes = static_cast<const std::uint8_t*>(queried);
        FUZZ_CHECK(bytes >= buffer.data() && length <= static_cast<std::size_t>(bufferEnd - bytes));
        if (found->text) {
            // The length of a text counts its terminating NUL, so "9.9" gives 4. The text is
            // compared with VersionText, while other values must match the block byte for byte.
            FUZZ_CHECK(length == std::strlen(static_cast<const char*>(queried)) + 1);
            FUZZ_CHECK(std::string(static_cast<const char*>(queried)) == text);
        } else {
            FUZZ_CHECK(length == found->size);
            FUZZ_CHECK(std::equal(bytes, bytes + length, block.begin() + static_cast<std::ptrdiff_t>(found->offset)));
        }
    }
}

void CheckExecutableFile(std::span<const std::uint8_t> file, VersionBlockReader read)
{
    const SpanByteSource source(file);
    const std::optional<std::vector<std::uint8_t>> block = read(source);
    const std::optional<std::vector<std::uint8_t>> chosen = ReadVersionBlock(source);
    // The rule runs one way only: ReadVersionBlock may find a block in bytes where `read` finds
    // none.
    FUZZ_CHECK(!block || chosen == block);
    if (block) {
        FUZZ_CHECK(block->size() >= VersionNodeHeaderSize);
        // The first two bytes are the block's length, low byte first: 0x5C, 0x03 means 0x035C, or
        // 860 bytes.
        FUZZ_CHECK(((*block)[0] | ((*block)[1] << 8)) == static_cast<int>(block->size()));
        CheckVersionBlock(*block);
    }

    // The same bytes as a file on disk, through the functions the program calls. Only files that hold a block are
    // written: that keeps the runs fast, and the file's reads pass the same bounds checks as the memory's.
    if (!chosen)
        return;
    const std::string path
        = WriteScratchFile("file", std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    // Starts at 1 so that the check for 0 shows that the call wrote the handle.
    std::uint32_t handle = 1;
    const std::uint32_t size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    const std::vector<std::uint8_t> expected = MakeVersionInfoBuffer(*chosen);
    FUZZ_CHECK(handle == 0 && size == expected.size());
    std::vector<std::uint8_t> buffer(size);
    FUZZ_CHECK(GetFileVersionInfoA(path.c_str(), handle, size, buffer.data()) != 0);
    FUZZ_CHECK(buffer == expected);
}
