#pragma once

// The class library's registry reader, read only, over HKEY_CURRENT_USER (the Wine prefix's user.reg).

#include <memory>
#include <string>

class TRegistryHive;
class TRegistryKey;

class TRegIniFile {
public:
    // Opens the key FileName below HKEY_CURRENT_USER; succeeds whether or not it exists or can be read.
    explicit TRegIniFile(const std::string& FileName);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    // The string value Ident of the subkey Section. Default when the subkey cannot be opened, has no such
    // value, or the value holds no data. A string or expandable string gives its text up to the first NUL,
    // nothing expanded. Raises ERegistryException "Invalid data type for '<Ident>'" for a value of another
    // type that holds data, and "Failed to get data for '<Ident>'" when the value's data cannot be read.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) const;

private:
    std::unique_ptr<TRegistryHive> hive_;
    // The opened key within hive_, or nullptr when it cannot be opened.
    const TRegistryKey* key_ = nullptr;
};
