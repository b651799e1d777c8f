// The resource lookup on arbitrary names. Names are compared by their 32-bit hash alone (31 times
// the hash so far plus each byte taken as signed): a listed name gives its own file, any other
// name the file whose name shares its hash, or nothing.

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

std::uint32_t nameHash (const char* name)
{
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;
    return hash;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string name (reinterpret_cast<const char*> (data), size);

    int listed = -1;
    for (int i = 0; i < numResources; ++i)
        if (name[0] != 0 && nameHash (resourceNames[i]) == nameHash (name.c_str()))
            listed = i;

    int bytes = -1;
    const char* file = lookupResource (name.c_str(), bytes);

    if (listed < 0)
    {
        require (file == nullptr && bytes == 0, "a name no listed name shares a hash with found a file");
    }
    else
    {
        int listedBytes = -1;
        const char* listedFile = lookupResource (resourceNames[listed], listedBytes);
        require (file != nullptr && bytes > 0, "a name in the table found nothing");
        require (file == listedFile && bytes == listedBytes,
                 "a name found another file than the listed name of its hash");
        require (file[bytes] == 0, "a file is not followed by its zero byte");
    }
    return 0;
}
