/*
 * Reads string values below one user registry key from a snapshot that the constructor loads;
 * later changes to the file are not seen. Without the file or the key, ReadString answers with
 * Default.
 */
#include "platform/registry/Registry.h"

#include "platform/core/Exceptions.h"
#include "platform/registry/RegistryFile.h"

TRegIniFile::TRegIniFile(const std::string& FileName)
    : hive_(LoadRegistryFile(CurrentUserRegistryFileName()))
    , key_(hive_ ? hive_->FindKey(FileName) : nullptr)
{
}

// Defined here because unique_ptr needs the complete hive type to delete it.
TRegIniFile::~TRegIniFile() = default;

std::string TRegIniFile::ReadString(
    const std::string& Section, const std::string& Ident, const std::string& Default) const
{
    const TRegistryKey* section = key_ ? key_->FindSubkey(Section) : nullptr;
    const TRegValue* value = section ? section->FindValue(Ident) : nullptr;
    if (!value)
        return Default;
    if (!value->Readable)
        throw ERegistryException("Failed to get data for '" + Ident + "'");
    // Checked before the type, so an empty value of another type gives Default instead of raising.
    if (value->Data.empty())
        return Default;
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '" + Ident + "'");
    return RegValueText(*value);
}
