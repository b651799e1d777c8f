#pragma once

#include "kit/ArtEntry.h"
#include "kit/ArtSource.h"
#include "kit/ConfigStack.h"

#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <string>

namespace ostrel
{
// Splits a resource table's identifier name ("knobDrive2x_png", "art_json") into the piece's
// base name, its scale (1 when the name has no scale suffix) and its lower-case type.
bool parseResourceName (const juce::String& name, juce::String& base, int& scale, juce::String& type);

// Every PNG piece of one resource table, and its "common" and "art" documents in that order.
// Building parses names and documents only; images are decoded when first drawn.
class ArtStore
{
public:
    explicit ArtStore (const ArtSource& source);

    // The piece of that base name, null when there is none.
    ArtEntry* find (const juce::String& name) const;

    std::map<std::string, std::unique_ptr<ArtEntry>> pieces;
    ConfigStack config;

    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};

// One store per resource table, keyed by the table's name list. Editors share the cache
// through shared pointers; it dies with the last of them.
class ArtStoreCache
{
public:
    ArtStoreCache() = default;

    // The store of that table, built under the lock on first request.
    ArtStore* get (const ArtSource& source);

private:
    juce::CriticalSection lock;
    std::map<const char* const*, std::unique_ptr<ArtStore>> stores;

    JUCE_DECLARE_NON_COPYABLE (ArtStoreCache)
};

// The process's cache, made when no editor holds one.
std::shared_ptr<ArtStoreCache> acquireArtStoreCache();
} // namespace ostrel
