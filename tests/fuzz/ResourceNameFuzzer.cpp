// The resource lookup on arbitrary names: a name in the table gives its own file, any other
// name gives nothing.

#include "resources/ResourceTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "resource name fuzzer: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string name (reinterpret_cast<const char*> (data), size);

    int found = -1;
    for (int i = 0; i < numResources; ++i)
        if (std::strcmp (resourceNames[i], name.c_str()) == 0)
            found = i;

    int bytes = -1;
    const char* file = lookupResource (name.c_str(), bytes);

    if (found < 0)
    {
        require (file == nullptr && bytes == 0, "a name not in the table found a file");
    }
    else
    {
        require (file != nullptr && bytes > 0, "a name in the table found nothing");
        require (file[bytes] == 0, "a file is not followed by its zero byte");
    }
    return 0;
}
