#include "practice/MedUtils.h"

#include "platform/registry/Registry.h"
#include "practice/StrUtilities.h"

std::string GetRootDataPath()
{
    // The reader is released on every way out, also when the read raises.
    const TRegIniFile Reg("Software");
    std::string Result = Reg.ReadString("Medisoft", "Root Data Path", "");
    if (!Result.empty())
        Result = NormalizeFolderPath(Result);
    return Result;
}
