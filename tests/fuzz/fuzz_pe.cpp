// Any bytes as a PE file, then every look-up in the version block found.

#include "platform/version/ExecutableFile.h"
#include "tests/fuzz/VersionChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckExecutableFile({ data, size }, ReadPeVersionBlock);
    return 0;
}
