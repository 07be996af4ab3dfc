// Any bytes as a version block, then every look-up.

#include "tests/fuzz/VersionChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckVersionBlock({ data, size });
    return 0;
}
