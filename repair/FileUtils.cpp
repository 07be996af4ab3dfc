#include "repair/FileUtils.h"

#include "platform/version/WinVer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The string values looked up, in this order; only "FileVersion" and "ProductVersion" are kept.
constexpr std::array<const char*, 10> VersionKeyNames {
    "CompanyName",
    "FileDescription",
    "FileVersion",
    "InternalName",
    "LegalCopyright",
    "LegalTradeMarks",
    "OriginalFileName",
    "ProductName",
    "ProductVersion",
    "Comments",
};

// The translation read: U.S. English (0409) in the Windows Western European code page (04E4).
constexpr char StringTablePath[] = "StringFileInfo\\040904E4\\";

} // namespace

void GetFileVersionStrings(const std::string& FileName, std::string& FileVersion, std::string& ProductVersion)
{
    std::uint32_t handle = 0;
    const std::uint32_t size = GetFileVersionInfoSizeA(FileName.c_str(), &handle);
    if (size == 0) {
        FileVersion.clear();
        ProductVersion.clear();
        return;
    }

    std::vector<char> buffer(size); // zero-filled; a failed read leaves no values in it
    GetFileVersionInfoA(FileName.c_str(), 0, size, buffer.data());

    for (const char* name : VersionKeyNames) {
        const std::string path = std::string(StringTablePath) + name;
        void* value = nullptr;
        std::uint32_t length = 0;
        if (VerQueryValueA(buffer.data(), path.c_str(), &value, &length) == 0)
            continue;
        const char* text = static_cast<const char*>(value);
        if (std::strcmp(name, "FileVersion") == 0)
            FileVersion = text;
        else if (std::strcmp(name, "ProductVersion") == 0)
            ProductVersion = text;
    }
}
