/*
 * Reports broken fuzz properties, validates UTF-8 and hands out scratch files. The first call to
 * ScratchFolder creates the folder and registers its removal; later calls return the same path.
 * WriteScratchFile builds on it and sends a failed write through FUZZ_CHECK, so the process aborts
 * as for any broken property.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void FuzzCheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = lead;
        char32_t smallest = 0;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0)
                length = 2, code = lead & 0x1F, smallest = 0x80;
            else if ((lead & 0xF0) == 0xE0)
                length = 3, code = lead & 0x0F, smallest = 0x800;
            else if ((lead & 0xF8) == 0xF0)
                length = 4, code = lead & 0x07, smallest = 0x10000;
            else
                return false;
        }
        // Ensures the reads of text[i + k] below stay in range.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The bytes C0 80 decode to 0, below the 0x80 that two bytes must reach, so they are
        // refused as overlong. The upper bound matters because four bytes can encode up to
        // 0x1FFFFF.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

std::string MakeScratchFolder()
{
    std::string name = (std::filesystem::temp_directory_path() / "corvane-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so name then holds the real path.
    if (!mkdtemp(name.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return name;
}

void RemoveScratchFolder()
{
    // With an error_code, a failed removal does not throw during exit.
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

} // namespace

const std::string& ScratchFolder()
{
    static const std::string folder = MakeScratchFolder();
    // Registered once the folder's name exists, so it runs before that name is destroyed.
    [[maybe_unused]] static const bool removed = std::atexit(RemoveScratchFolder) == 0;
    return folder;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches errors that appear only then.
    out.close();
    FUZZ_CHECK(!out.fail());
    return path;
}
