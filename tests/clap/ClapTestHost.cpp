/*
 * Loads a CLAP plug-in library at run time, opens its plug-in factory and drives one plug-in
 * instance through a test host for testing. ClapLibrary resolves the library's entry once per
 * process, and FactoryScope pairs the entry's init with its deinit. TestHost answers the plug-in's
 * host callbacks by counting requests and recording timers, file descriptors and dirty marks, so
 * tests can check what the plug-in asked for. PluginInstance creates, activates and processes the
 * plug-in using in-memory event lists and streams. Every C callback finds its C++ object through a
 * ctx or hostData pointer set in that object's constructor.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

const char* ClapLibrary::path()
{
    // The path is a compile-time macro, so the library under test is fixed when the test binary is
    // built.
    return TARNWICK_CLAP_PATH;
}

const clapabi::PluginEntry& ClapLibrary::entry()
{
    // A function-local static is initialised once per process. If the lambda throws, the next call
    // tries again. The handle is never closed, so the library stays loaded until exit.
    static const clapabi::PluginEntry* entry = []
    {
        void* handle = dlopen (path(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error (std::string ("dlopen failed: ") + dlerror());
        // clap_entry is an exported object rather than a function, so the symbol's address is the
        // entry struct itself.
        auto* symbol = static_cast<const clapabi::PluginEntry*> (dlsym (handle, "clap_entry"));
        if (symbol == nullptr)
            throw std::runtime_error ("no clap_entry");
        return symbol;
    }();
    return *entry;
}

//==============================================================================
FactoryScope::FactoryScope()
{
    const auto& entry = ClapLibrary::entry();
    // If the constructor throws, the destructor does not run. deinit is therefore called only for
    // a scope that finished constructing.
    if (! entry.init (ClapLibrary::path()))
        throw std::runtime_error ("init failed");
    pluginFactory = static_cast<const clapabi::PluginFactory*> (entry.getFactory (clapabi::pluginFactoryId));
    if (pluginFactory == nullptr)
        throw std::runtime_error ("no plug-in factory");
}

FactoryScope::~FactoryScope()
{
    ClapLibrary::entry().deinit();
}

//==============================================================================
TestHost& TestHost::from (const clapabi::Host* h)
{
    // hostData holds the address set in the constructor, so a TestHost must stay at that address
    // while any plug-in holds its host pointer.
    return *static_cast<TestHost*> (h->hostData);
}

TestHost::TestHost()
{
    host.clapVersion = clapabi::builtAgainst;
    host.hostData = this;
    host.name = "Tarnwick test host";
    host.vendor = "Brassmoth";
    host.url = "";
    host.version = "1.0";
    // Unknown ids get nullptr. Timer and fd support are offered only when lendsTimers or lendsFds
    // is set, so tests can run the plug-in with and without those host extensions.
    host.getExtension = [] (const clapabi::Host* h, const char* id) -> const void*
    {
        auto& self = from (h);
        if (std::strcmp (id, clapabi::extParams) == 0)
            return &self.params;
        if (std::strcmp (id, clapabi::extLatency) == 0)
            return &self.latency;
        if (std::strcmp (id, clapabi::extState) == 0)
            return &self.state;
        if (std::strcmp (id, clapabi::extGui) == 0)
            return &self.gui;
        if (self.lendsTimers && std::strcmp (id, clapabi::extTimerSupport) == 0)
            return &self.timerSupport;
        if (self.lendsFds && std::strcmp (id, clapabi::extPosixFdSupport) == 0)
            return &self.fdSupport;
        return nullptr;
    };
    // Counters let tests assert how many restarts and callbacks the plug-in requested. Process
    // requests are ignored.
    host.requestRestart = [] (const clapabi::Host* h) { ++from (h).restartRequests; };
    host.requestProcess = [] (const clapabi::Host*) {};
    host.requestCallback = [] (const clapabi::Host* h) { ++from (h).callbackRequests; };

    // Counts every rescan but keeps only the flags of the latest one.
    params.rescan = [] (const clapabi::Host* h, std::uint32_t flags)
    {
        ++from (h).paramRescans;
        from (h).lastRescanFlags = flags;
    };
    params.clear = [] (const clapabi::Host*, clapabi::Id, std::uint32_t) {};
    params.requestFlush = [] (const clapabi::Host* h) { ++from (h).flushRequests; };
    latency.changed = [] (const clapabi::Host*) {};
    state.markDirty = [] (const clapabi::Host* h)
    {
        auto& self = from (h);
        // The calling thread decides which counter grows, so tests can tell dirty marks made off
        // the main thread from ordinary ones.
        ++(std::this_thread::get_id() == self.mainThread ? self.dirtyMarks : self.dirtyMarksOffMainThread);
    };

    // Ids come from nextTimerId in rising order and are never reused. The map keeps each timer's
    // period, and registration always succeeds.
    timerSupport.registerTimer = [] (const clapabi::Host* h, std::uint32_t period, clapabi::Id* id)
    {
        auto& self = from (h);
        *id = self.nextTimerId++;
        self.timers[*id] = period;
        return true;
    };
    // erase returns the number removed, so this returns true only for an id that is currently
    // registered.
    timerSupport.unregisterTimer = [] (const clapabi::Host* h, clapabi::Id id)
    { return from (h).timers.erase (id) == 1; };
    // emplace refuses an fd already in the map: a second registration returns false and keeps the
    // first flags.
    fdSupport.registerFd = [] (const clapabi::Host* h, int fd, std::uint32_t flags)
    { return from (h).fds.emplace (fd, flags).second; };
    // Modifying an fd that was never registered fails rather than adding it.
    fdSupport.modifyFd = [] (const clapabi::Host* h, int fd, std::uint32_t flags)
    {
        auto& watched = from (h).fds;
        auto found = watched.find (fd);
        if (found == watched.end())
            return false;
        found->second = flags;
        return true;
    };
    fdSupport.unregisterFd = [] (const clapabi::Host* h, int fd) { return from (h).fds.erase (fd) == 1; };

    gui.resizeHintsChanged = [] (const clapabi::Host*) {};
    // Every GUI request is refused, so the plug-in cannot resize, show or hide its window through
    // this host.
    gui.requestResize = [] (const clapabi::Host*, std::uint32_t, std::uint32_t) { return false; };
    gui.requestShow = [] (const clapabi::Host*) { return false; };
    gui.requestHide = [] (const clapabi::Host*) { return false; };
    gui.closed = [] (const clapabi::Host*, bool) {};
}

//==============================================================================
InputEventList::InputEventList()
{
    // The list must stay at this address while the plug-in reads it, because the callbacks reach
    // it through ctx.
    list.ctx = this;
    list.size = [] (const clapabi::InputEvents* l)
    { return (std::uint32_t) static_cast<const InputEventList*> (l->ctx)->events.size(); };
    list.get = [] (const clapabi::InputEvents* l, std::uint32_t index) -> const clapabi::EventHeader*
    {
        const auto& all = static_cast<const InputEventList*> (l->ctx)->events;
        // An out-of-range index yields nullptr instead of reading past the vector.
        return index < all.size() ? &all[index].header : nullptr;
    };
}

void InputEventList::addValue (std::uint32_t time, clapabi::Id id, double value, void* cookie, std::uint16_t space)
{
    clapabi::ParamValueEvent event {};
    // The header fields are size, time, space, type and flags, with flags left at zero.
    event.header = { sizeof (event), time, space, clapabi::eventParamValue, 0 };
    event.paramId = id;
    event.cookie = cookie;
    // In CLAP, -1 for note, port, channel and key is a wildcard, so the value applies to the
    // parameter as a whole.
    event.noteId = -1;
    event.portIndex = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    events.push_back (event);
}

OutputEventList::OutputEventList()
{
    list.ctx = this;
    list.tryPush = [] (const clapabi::OutputEvents* l, const clapabi::EventHeader* header)
    {
        auto& self = *static_cast<OutputEventList*> (l->ctx);
        // Every pushed event is kept with its type and time. The id stays invalid and the value
        // zero unless the type is recognised and the size check shows the event is large enough to
        // read those fields. tryPush always accepts.
        Event event { header->type, header->time, clapabi::invalidId, 0.0 };
        if (header->type == clapabi::eventParamValue && header->size >= sizeof (clapabi::ParamValueEvent))
        {
            const auto* value = reinterpret_cast<const clapabi::ParamValueEvent*> (header);
            event.id = value->paramId;
            event.value = value->value;
        }
        else if ((header->type == clapabi::eventParamGestureBegin || header->type == clapabi::eventParamGestureEnd)
                 && header->size >= sizeof (clapabi::ParamGestureEvent))
        {
            event.id = reinterpret_cast<const clapabi::ParamGestureEvent*> (header)->paramId;
        }
        self.events.push_back (event);
        return true;
    };
}

//==============================================================================
MemoryOutputStream::MemoryOutputStream (std::size_t maxPerCallToUse) : maxPerCall (maxPerCallToUse)
{
    stream.ctx = this;
    stream.write = [] (const clapabi::OutputStream* s, const void* buffer, std::uint64_t size) -> std::int64_t
    {
        auto& self = *static_cast<MemoryOutputStream*> (s->ctx);
        // Each write is capped at maxPerCall and reports the short count, which tests whether the
        // plug-in loops on partial writes. For example, with maxPerCall 4, a 10-byte write stores
        // and returns 4.
        const auto n = (std::size_t) std::min<std::uint64_t> (size, self.maxPerCall);
        const auto* written = static_cast<const std::uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), written, written + n);
        return (std::int64_t) n;
    };
}

MemoryInputStream::MemoryInputStream (std::vector<std::uint8_t> dataToRead, std::size_t maxPerCallToUse,
                                      std::size_t failAtToUse)
    : data (std::move (dataToRead)),
      maxPerCall (maxPerCallToUse),
      failAt (failAtToUse)
{
    stream.ctx = this;
    stream.read = [] (const clapabi::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t
    {
        auto& self = *static_cast<MemoryInputStream*> (s->ctx);
        // Once position reaches failAt, every read returns -1. A failAt of 0 fails the very first
        // read.
        if (self.position >= self.failAt)
            return -1;
        // Takes the smallest of request, cap and bytes left. For example, with 10 bytes, position
        // 8, cap 4 and a 16-byte request, n is 2. At the end, n is 0, which signals end of stream.
        const auto n = std::min ({ (std::size_t) size, self.maxPerCall, self.data.size() - self.position });
        if (n > 0)
            std::memcpy (buffer, self.data.data() + self.position, n);
        self.position += n;
        return (std::int64_t) n;
    };
}

//==============================================================================
PluginInstance::PluginInstance (const clapabi::PluginFactory& factory, TestHost& host)
{
    // Both a null plug-in and a failed init end in the same exception.
    plugin = factory.createPlugin (&factory, host.get(), TARNWICK_CLAP_ID);
    if (plugin == nullptr || ! plugin->init (plugin))
        throw std::runtime_error ("the plug-in did not start");

    // Extensions the plug-in lacks stay null. Methods such as parameterInfos use params without
    // checking, so they need a plug-in that offers it.
    const auto extension = [this] (const char* id) { return plugin->getExtension (plugin, id); };
    params = static_cast<const clapabi::PluginParams*> (extension (clapabi::extParams));
    state = static_cast<const clapabi::PluginState*> (extension (clapabi::extState));
    audioPorts = static_cast<const clapabi::PluginAudioPorts*> (extension (clapabi::extAudioPorts));
    audioPortsConfig = static_cast<const clapabi::PluginAudioPortsConfig*> (extension (clapabi::extAudioPortsConfig));
    latency = static_cast<const clapabi::PluginLatency*> (extension (clapabi::extLatency));
    gui = static_cast<const clapabi::PluginGui*> (extension (clapabi::extGui));
    timerSupport = static_cast<const clapabi::PluginTimerSupport*> (extension (clapabi::extTimerSupport));
    fdSupport = static_cast<const clapabi::PluginPosixFdSupport*> (extension (clapabi::extPosixFdSupport));
}

PluginInstance::~PluginInstance()
{
    // Stopping and deactivating first matches the CLAP order, which requires an inactive plug-in
    // before destroy.
    deactivate();
    plugin->destroy (plugin);
}

bool PluginInstance::activate (double sampleRate, std::uint32_t maxFrames)
{
    // Activates with a minimum of 1 frame. Processing starts only after a successful activation.
    // If activation succeeds but start fails, active stays true, so deactivate still undoes it.
    active = plugin->activate (plugin, sampleRate, 1, maxFrames);
    processing = active && plugin->startProcessing (plugin);
    return processing;
}

void PluginInstance::deactivate()
{
    // Each flag records a step that succeeded, so only those steps are undone. A second call does
    // nothing.
    if (processing)
        plugin->stopProcessing (plugin);
    if (active)
        plugin->deactivate (plugin);
    active = processing = false;
}

std::vector<clapabi::ParamInfo> PluginInstance::parameterInfos() const
{
    // The vector is sized from count. Any failing getInfo throws, and all infos are discarded.
    std::vector<clapabi::ParamInfo> infos (params->count (plugin));
    for (std::uint32_t i = 0; i < infos.size(); ++i)
        if (! params->getInfo (plugin, i, &infos[i]))
            throw std::runtime_error ("get_info failed");
    return infos;
}

double PluginInstance::value (clapabi::Id id) const
{
    double result = 0.0;
    if (! params->getValue (plugin, id, &result))
        throw std::runtime_error ("get_value failed");
    return result;
}

void PluginInstance::setByFlush (clapabi::Id id, double newValue) const
{
    // Sends one value change at time 0 through flush, outside process. Events the plug-in outputs
    // are discarded.
    InputEventList in;
    in.addValue (0, id, newValue);
    OutputEventList out;
    params->flush (plugin, in.get(), out.get());
}

std::int32_t PluginInstance::process (std::vector<std::vector<float>>& outputs,
                                      const std::vector<std::vector<float>>* inputs, std::uint32_t frames,
                                      const InputEventList* in, OutputEventList* out)
{
    // The pointers point into the caller's vectors, which must not be resized until process
    // returns.
    std::vector<float*> outputPointers, inputPointers;
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());
    if (inputs != nullptr)
        for (auto& channel : *inputs)
            inputPointers.push_back (const_cast<float*> (channel.data()));
    else
        inputPointers = outputPointers;

    // Each buffer gives 32-bit channel pointers, no 64-bit data, and zero latency and constant
    // mask. Each direction has a single port.
    clapabi::AudioBuffer inputBuffer { inputPointers.data(), nullptr, (std::uint32_t) inputPointers.size(), 0, 0 };
    clapabi::AudioBuffer outputBuffer { outputPointers.data(), nullptr, (std::uint32_t) outputPointers.size(), 0, 0 };

    InputEventList noEvents;
    OutputEventList ignored;
    clapabi::Process data {};
    data.steadyTime = steadyTime;
    data.framesCount = frames;
    data.audioInputs = &inputBuffer;
    data.audioOutputs = &outputBuffer;
    data.audioInputsCount = 1;
    data.audioOutputsCount = 1;
    // Null event lists are replaced by empty local ones, so the plug-in always receives valid
    // lists.
    data.inEvents = (in != nullptr ? in : &noEvents)->get();
    data.outEvents = (out != nullptr ? out : &ignored)->get();
    // steadyTime grows by frames after being copied, so each call reports the total frames passed
    // in earlier calls.
    steadyTime += frames;
    return plugin->process (plugin, &data);
}

// Computes the id a test expects from a parameter's string id. The hash multiplies by 31 and adds
// each byte, wrapping at 32 bits. For example, "ab" gives 97, then 31 × 97 + 98 = 3105.
clapabi::Id expectedParameterId (const std::string& parameterId)
{
    std::uint32_t hash = 0;
    for (unsigned char c : parameterId)
        hash = 31u * hash + c;
    return hash;
}
