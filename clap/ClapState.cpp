#include "clap/ClapPlugin.h"

#include "processor/plugin/TarnwickProcessor.h"

using namespace tarnwick;

// The state extension: the processor's own state block, streamed as it stands.

namespace
{
// A state block larger than this is not one of ours.
constexpr std::size_t largestState = 16u << 20;
} // namespace

const clapabi::PluginState ClapPlugin::stateExtension {
    [] (const clapabi::Plugin* p, const clapabi::OutputStream* stream)
    { return stream != nullptr && stream->write != nullptr && from (p).saveState (*stream); },
    [] (const clapabi::Plugin* p, const clapabi::InputStream* stream)
    { return stream != nullptr && stream->read != nullptr && from (p).loadState (*stream); },
};

//==============================================================================
bool ClapPlugin::saveState (const clapabi::OutputStream& stream)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    std::size_t written = 0;
    while (written < block.getSize())
    {
        const auto result = stream.write (&stream, bytes + written, block.getSize() - written);
        if (result <= 0 || (std::uint64_t) result > block.getSize() - written)
            return false;
        written += (std::size_t) result;
    }
    return true;
}

bool ClapPlugin::loadState (const clapabi::InputStream& stream)
{
    juce::MemoryBlock block;
    char chunk[4096];
    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));
        if (result == 0)
            break;
        if (result < 0 || (std::uint64_t) result > sizeof (chunk)
            || block.getSize() + (std::size_t) result > largestState)
            return false;
        block.append (chunk, (std::size_t) result);
    }

    // Refuse what the processor would ignore, so that the host learns the state did not load.
    // The processor's own reader judges: it checks the block before JUCE's parser sees it.
    if (TarnwickProcessor::readState (block.getData(), (int) block.getSize()) == nullptr)
        return false;

    // The host asked for this load and reads the values back itself; no rescan is sent. A host
    // that takes a rescan's new values as a change (qtractor, which hears it before it restores
    // its own view of them) would show a project it has just opened as modified.
    restoringState.store (true);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    restoringState.store (false);
    return true;
}
