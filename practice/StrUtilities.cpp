/*
 * Gives folder paths one spelling: "C:\Data" and "c:\data\" both come out as "C:\DATA\".
 */
#include "practice/StrUtilities.h"

std::string NormalizeFolderPath(std::string FolderPath)
{
    if (!FolderPath.empty() && FolderPath.back() != '\\')
        FolderPath += '\\';
    for (char& c : FolderPath) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    }
    return FolderPath;
}
