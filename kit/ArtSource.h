#pragma once

namespace ostrel
{
// A face's embedded files: their identifier names and the function that finds one by name.
// The `names` pointer identifies the table, so one table is always handed over with the same one.
struct ArtSource
{
    const char* const* names;
    int count;
    const char* (*lookup) (const char* name, int& size);
};
} // namespace ostrel
