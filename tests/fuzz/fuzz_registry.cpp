// Any bytes as the text of user.reg: the look-up of the root data path through TRegIniFile over the file on disk,
// compared with the same look-up in the text parsed from memory, then look-ups of names that the text holds.

#include "platform/core/Exceptions.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::string AsciiCase(std::string_view text, bool upper)
{
    std::string changed(text);
    for (char& c : changed) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return changed;
}

void CheckValue(const TRegValue& value)
{
    FUZZ_CHECK(value.Readable || value.Data.empty());
    const std::string text = RegValueText(value);
    FUZZ_CHECK(IsUtf8(text));
    FUZZ_CHECK(text.find('\0') == std::string::npos);
}

// Names compare without regard to case, and empty parts of a path are skipped.
const TRegistryKey* FindKey(const TRegistryHive& hive, std::string_view path)
{
    const TRegistryKey* key = hive.FindKey(path);
    FUZZ_CHECK(hive.FindKey(AsciiCase(path, true)) == key);
    FUZZ_CHECK(hive.FindKey("\\" + AsciiCase(path, false) + "\\") == key);
    return key;
}

const TRegValue* FindValue(const TRegistryKey& key, std::string_view name)
{
    const TRegValue* value = key.FindValue(name);
    FUZZ_CHECK(key.FindValue(AsciiCase(name, true)) == value);
    FUZZ_CHECK(key.FindValue(AsciiCase(name, false)) == value);
    if (value)
        CheckValue(*value);
    return value;
}

// TRegIniFile("Software").ReadString("Medisoft", "Root Data Path", fallback) over the file, against `hive`.
void CheckRootDataPath(std::string_view text, const TRegistryHive* hive)
{
    WriteScratchFile("user.reg", text);
    const TRegistryKey* key = hive ? FindKey(*hive, "Software\\Medisoft") : nullptr;
    const TRegValue* value = key ? FindValue(*key, "Root Data Path") : nullptr;

    const std::string fallback = "\x01no value";
    try {
        const std::string read = TRegIniFile("Software").ReadString("Medisoft", "Root Data Path", fallback);
        if (!value || value->Data.empty())
            FUZZ_CHECK(read == fallback);
        else
            FUZZ_CHECK(read == RegValueText(*value));
    } catch (const ERegistryException& error) {
        FUZZ_CHECK(value != nullptr);
        FUZZ_CHECK(error.Message() == "Invalid data type for 'Root Data Path'"
            || error.Message() == "Failed to get data for 'Root Data Path'");
    }
}

// The key paths and value names written in the text, looked up as they stand (unescaped, as far as they hold no
// escapes), each value in the key of the last key line.
void CheckNamesOfText(std::string_view text, const TRegistryHive& hive)
{
    const TRegistryKey* key = nullptr;
    int lookUps = 0;
    for (std::size_t start = 0; start < text.size() && lookUps < 256;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty())
            continue;
        const char kind = line.front();
        const std::string_view name = line.substr(1, line.find(kind == '[' ? ']' : '"', 1) - 1);
        if (kind == '[') {
            key = FindKey(hive, name);
            ++lookUps;
        } else if (key && (kind == '"' || kind == '@')) {
            FindValue(*key, kind == '@' ? std::string_view() : name);
            ++lookUps;
        }
    }
}

} // namespace

// The scratch folder is the Wine prefix.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("WINEPREFIX", ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<TRegistryHive> hive = ParseRegistryText(text);
    CheckRootDataPath(text, hive.get());
    if (!hive)
        return 0;
    FUZZ_CHECK(FindKey(*hive, "") == &hive->Root());
    for (const char* path : { "Software", "Software\\Medisoft", "Software\\Wine" }) {
        if (const TRegistryKey* key = FindKey(*hive, path)) {
            for (const char* name : { "", "Root Data Path", "Medisoft" })
                FindValue(*key, name);
        }
    }
    CheckNamesOfText(text, *hive);
    return 0;
}
