/*
 * Builds one ArtStore per resource table from its identifier names. parseResourceName splits each
 * name into a base, a scale and a type. The constructor layers the "common" and then the "art"
 * JSON documents into config, and files every PNG under its base name in an ArtEntry, one scale
 * per name. ArtStoreCache hands out stores keyed by the table's names pointer under a critical
 * section, and acquireArtStoreCache keeps that cache alive only while some caller holds the shared
 * pointer it returned.
 */
#include "kit/ArtStore.h"

namespace ostrel
{
namespace
{
bool isScaleDigit (juce::juce_wchar c)
{
    // Only 1 to 3 count, so "knob4x" keeps its suffix as part of the base name.
    return c >= '1' && c <= '3';
}

template <typename Visit>
void forEachParsedName (const ArtSource& source, Visit&& visit)
{
    for (int i = 0; i < source.count; ++i)
    {
        const char* name = source.names[i];

        if (name == nullptr)
            continue;

        juce::String base, type;
        int scale = 1;

        // Names that fail to parse are skipped without notice.
        if (parseResourceName (juce::String::fromUTF8 (name), base, scale, type))
            visit (name, base, scale, type);
    }
}
} // namespace

bool parseResourceName (const juce::String& name, juce::String& base, int& scale, juce::String& type)
{
    const int underscore = name.lastIndexOfChar ('_');

    // Rejects names with no underscore (−1) and names whose only underscore comes first (0), whose
    // base would be empty.
    if (underscore <= 0)
        return false;

    type = name.substring (underscore + 1).toLowerCase();
    auto stem = name.substring (0, underscore);
    scale = 1;

    const int length = stem.length();

    // Both "knob_2x" and "knob2x" give base "knob" and scale 2; "knobDrive2x_png" gives base
    // "knobDrive", scale 2, type "png".
    if (length >= 3 && stem[length - 3] == '_' && isScaleDigit (stem[length - 2]) && stem[length - 1] == 'x')
    {
        scale = static_cast<int> (stem[length - 2] - '0');
        stem = stem.dropLastCharacters (3);
    }
    else if (length > 2 && isScaleDigit (stem[length - 2]) && stem[length - 1] == 'x')
    {
        // Needs length above 2, so "a2x" splits while "2x" stays a whole base.
        scale = static_cast<int> (stem[length - 2] - '0');
        stem = stem.dropLastCharacters (2);
    }

    base = stem;
    // A stem made only of a suffix, such as "_2x" from "_2x_png", leaves an empty base and fails.
    return base.isNotEmpty();
}

ArtStore::ArtStore (const ArtSource& source)
{
    // A source without a table yields a store with no pieces and no documents.
    if (source.names == nullptr || source.count <= 0 || source.lookup == nullptr)
        return;

    // The shared defaults first, so the face's own document wins path by path.
    for (const char* documentName : { "common", "art" })
    {
        // Each pass walks the whole table, so "common" is always added before "art", whatever
        // order the table lists them in.
        forEachParsedName (source,
                           [&] (const char* name, const juce::String& base, int, const juce::String& type)
                           {
                               if (type != "json" || base != documentName)
                                   return;

                               int size = 0;

                               // addDocument itself drops text that does not parse to a JSON
                               // object.
                               if (const char* data = source.lookup (name, size); data != nullptr && size > 0)
                                   config.addDocument (data, size);
                           });
    }

    forEachParsedName (source,
                       [&] (const char* name, const juce::String& base, int scale, const juce::String& type)
                       {
                           if (type != "png")
                               return;

                           int size = 0;
                           const char* data = source.lookup (name, size);

                           if (data == nullptr || size <= 0)
                               return;

                           // operator[] creates a null holder for a new base. Filling it here
                           // makes every scale of one base share one entry.
                           auto& entry = pieces[base.toStdString()];

                           if (entry == nullptr)
                               entry = std::make_unique<ArtEntry>();

                           // If one base and scale appear twice, the name later in the table
                           // replaces the earlier one.
                           entry->addScale (scale, data, size);
                       });
}

ArtEntry* ArtStore::find (const juce::String& name) const
{
    const auto found = pieces.find (name.toStdString());

    // An entry with no accepted scale counts as absent.
    if (found == pieces.end() || found->second->maxScale == 0)
        return nullptr;

    return found->second.get();
}

ArtStore* ArtStoreCache::get (const ArtSource& source)
{
    const juce::ScopedLock scope (lock);
    // A null names pointer is a valid key too, so every source without a table shares one empty
    // store.
    auto& store = stores[source.names];

    if (store == nullptr)
        store = std::make_unique<ArtStore> (source);

    // Stores are never removed, so this pointer stays valid as long as the cache lives.
    return store.get();
}

std::shared_ptr<ArtStoreCache> acquireArtStoreCache()
{
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<ArtStoreCache> cache;
    };

    static Holder holder;

    // The spin lock covers both the check and the creation, so two callers racing here get the
    // same cache.
    const juce::SpinLock::ScopedLockType scope (holder.lock);

    // Once the last holder has released the cache, the weak pointer has expired and a new, empty
    // cache is made; its stores are then rebuilt on request.
    if (auto alive = holder.cache.lock())
        return alive;

    auto made = std::make_shared<ArtStoreCache>();
    holder.cache = made;
    return made;
}
} // namespace ostrel
