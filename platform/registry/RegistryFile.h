#pragma once

// HKEY_CURRENT_USER as a Wine prefix stores it: the text file user.reg ("WINE REGISTRY Version 2").
// The parser accepts any bytes; it never writes anything back.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Registry data types.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;

struct TRegValue {
    std::uint32_t Type = REG_NONE;
    // The data as the registry hands it out: text written in quotes is UTF-16LE with a terminating NUL.
    std::vector<std::uint8_t> Data;
    // False when the value's line was found but its data could not be decoded.
    bool Readable = true;
};

// Names (UTF-8) compare without regard to case.
class TRegistryKey {
public:
    // The value of that name, or nullptr; "" names the default value.
    const TRegValue* FindValue(std::string_view Name) const;
    // The key at Path below this one, parts separated by backslashes (empty parts skipped), or nullptr.
    // An empty Path gives this key.
    const TRegistryKey* FindSubkey(std::string_view Path) const;

    // A value of the same name is replaced.
    void SetValue(std::u16string_view Name, TRegValue Value);
    std::size_t ValueCount() const { return values_.size(); }
    std::size_t SubkeyCount() const { return subkeys_.size(); }

private:
    friend class TRegistryHive;
    // Both maps are keyed by the case-folded name. The hive owns the subkeys.
    std::map<std::u16string, TRegistryKey*> subkeys_;
    std::map<std::u16string, TRegValue> values_;
};

class TRegistryHive {
public:
    TRegistryHive();
    TRegistryHive(const TRegistryHive&) = delete;
    TRegistryHive& operator=(const TRegistryHive&) = delete;

    const TRegistryKey& Root() const { return keys_.front(); }
    // Root().FindSubkey(Path).
    const TRegistryKey* FindKey(std::string_view Path) const { return Root().FindSubkey(Path); }
    // The key at Path (already unescaped, parts separated by backslashes), made with its parents when missing.
    TRegistryKey& CreateKey(std::u16string_view Path);

private:
    // Keys live here rather than inside their parents, so that no depth of nesting recurses.
    std::deque<TRegistryKey> keys_;
};

// The keys and values of a registry file's bytes; nullptr when its first line is not the header.
std::unique_ptr<TRegistryHive> ParseRegistryText(std::string_view Text);

// The registry file read from disk; nullptr when it is no regular file, cannot be read, or is no registry.
std::unique_ptr<TRegistryHive> LoadRegistryFile(const std::string& FileName);

// The file that holds HKEY_CURRENT_USER: user.reg in $WINEPREFIX, or in ~/.wine when WINEPREFIX is unset or
// empty. Empty when WINEPREFIX is not an absolute path or no home folder is known.
// The Wine prefix that stands for this user's Windows installation: $WINEPREFIX, else ~/.wine; empty when that
// is no absolute path (Wine refuses a relative one).
std::string WinePrefixPath();
std::string CurrentUserRegistryFileName();

// The text of a value's data read as UTF-16LE, up to its first NUL (a dangling odd byte is dropped), as UTF-8.
std::string RegValueText(const TRegValue& Value);
