/*
 * Declares the C-layout CLAP structures that a plug-in and a host exchange. The entry point
 * returns a factory when asked for its id, the factory creates Plugin objects for a Host, and then
 * each side asks the other for extension tables by string id. Behaviour crosses the boundary only
 * through function-pointer tables. The opaque pluginData, hostData and ctx pointers carry each
 * side's own state back into its callbacks. Static asserts at the end pin the layouts on 64-bit
 * targets.
 */
#pragma once

// The parts of the CLAP 1.2 plug-in ABI this plug-in and its test host use, declared from the
// published ABI: plain C structs with their members in ABI order, function pointers with C
// linkage. Only what is needed is here; everything keeps the ABI's natural alignment.

#include <cstddef>
#include <cstdint>

extern "C" {

namespace clapabi
{
using Id = std::uint32_t;
// All bits set, the value that stands for "no id", for example an audio port with no in-place
// partner.
constexpr Id invalidId = UINT32_MAX;
// Sizes of the fixed char arrays inside ParamInfo, AudioPortInfo and AudioPortsConfig. Only
// ParamInfo::module uses pathSize.
constexpr std::uint32_t nameSize = 256;
constexpr std::uint32_t pathSize = 1024;

struct Version
{
    std::uint32_t major, minor, revision;
};

// The version of the ABI these declarations follow.
constexpr Version builtAgainst { 1, 2, 7 };

// Declared ahead because the factory and the Plugin table refer to Host, and Host's own functions
// take Host pointers.
struct Host;
struct Plugin;

//==============================================================================
struct PluginDescriptor
{
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    // A null-terminated array of feature strings.
    const char* const* features;
};

// The one exported symbol. The host calls init once with the plug-in's path, then getFactory
// (pluginFactoryId) to get a PluginFactory, and calls deinit last.
struct PluginEntry
{
    Version clapVersion;
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory) (const char* factoryId);
};

struct PluginFactory
{
    std::uint32_t (*getPluginCount) (const PluginFactory*);
    const PluginDescriptor* (*getPluginDescriptor) (const PluginFactory*, std::uint32_t index);
    // The Plugin it returns must still go through init before anything else is called on it.
    const Plugin* (*createPlugin) (const PluginFactory*, const Host*, const char* pluginId);
};

constexpr const char* pluginFactoryId = "clap.plugin-factory";

//==============================================================================
struct Host
{
    Version clapVersion;
    // Opaque to the plug-in; the host uses it to find its own state from a Host pointer.
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null, or the host's table for an id such as extParams or extState.
    const void* (*getExtension) (const Host*, const char* extensionId);
    void (*requestRestart) (const Host*);
    void (*requestProcess) (const Host*);
    // Asks the host to call Plugin::onMainThread later on its main thread.
    void (*requestCallback) (const Host*);
};

//==============================================================================
struct EventHeader
{
    // Byte size of the whole event, header included, so a reader can step over event types it does
    // not know. time is the frame offset inside the current block.
    std::uint32_t size;
    std::uint32_t time;
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

constexpr std::uint16_t coreEventSpace = 0;
// Bit in EventHeader::flags.
constexpr std::uint32_t eventIsLive = 1u << 0;

enum EventType : std::uint16_t
{
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
};

struct ParamValueEvent
{
    EventHeader header;
    Id paramId;
    // The ParamInfo cookie for this parameter, handed back so the plug-in can skip a lookup by id.
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

struct ParamGestureEvent
{
    EventHeader header;
    Id paramId;
};

struct InputEvents
{
    // Event lists are host-owned. get returns a header, which is cast to ParamValueEvent or
    // ParamGestureEvent after checking spaceId == coreEventSpace and type.
    void* ctx;
    std::uint32_t (*size) (const InputEvents*);
    const EventHeader* (*get) (const InputEvents*, std::uint32_t index);
};

struct OutputEvents
{
    void* ctx;
    // Returns false when the host does not take the event.
    bool (*tryPush) (const OutputEvents*, const EventHeader*);
};

//==============================================================================
struct AudioBuffer
{
    // Each holds channelCount channel pointers for 32-bit or 64-bit samples, depending on which
    // one the host filled.
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    // One bit per channel, set when that channel holds a constant value for the whole block.
    std::uint64_t constantMask;
};

struct Process
{
    std::int64_t steadyTime;
    // Number of frames in every buffer of this call; it lies between activate's minFrames and
    // maxFrames.
    std::uint32_t framesCount;
    // Kept opaque; transport fields are never read through these declarations.
    const void* transport;
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// What process returns, as an int32, to tell the host whether and how to keep calling it.
enum ProcessStatus : std::int32_t
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4,
};

// The standard call order is init, activate, startProcessing, then repeated process calls, then
// stopProcessing, deactivate and finally destroy. Audio-thread calls are only made between start
// and stop.
struct Plugin
{
    const PluginDescriptor* desc;
    void* pluginData;
    bool (*init) (const Plugin*);
    void (*destroy) (const Plugin*);
    bool (*activate) (const Plugin*, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void (*deactivate) (const Plugin*);
    bool (*startProcessing) (const Plugin*);
    void (*stopProcessing) (const Plugin*);
    void (*reset) (const Plugin*);
    std::int32_t (*process) (const Plugin*, const Process*);
    const void* (*getExtension) (const Plugin*, const char* extensionId);
    void (*onMainThread) (const Plugin*);
};

//==============================================================================
// "clap.audio-ports"
constexpr const char* extAudioPorts = "clap.audio-ports";
// Marks the port the host should route the main signal through.
constexpr std::uint32_t audioPortIsMain = 1u << 0;
constexpr const char* portMono = "mono";
constexpr const char* portStereo = "stereo";

struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    // Id of the port on the other side whose buffers may be shared with this one in place, or
    // invalidId for none.
    Id inPlacePair;
};

struct PluginAudioPorts
{
    std::uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, std::uint32_t index, bool isInput, AudioPortInfo*);
};

// "clap.audio-ports-config"
constexpr const char* extAudioPortsConfig = "clap.audio-ports-config";

struct AudioPortsConfig
{
    Id id;
    char name[nameSize];
    std::uint32_t inputPortCount;
    std::uint32_t outputPortCount;
    bool hasMainInput;
    std::uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    std::uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

struct PluginAudioPortsConfig
{
    std::uint32_t (*count) (const Plugin*);
    bool (*get) (const Plugin*, std::uint32_t index, AudioPortsConfig*);
    bool (*select) (const Plugin*, Id configId);
};

//==============================================================================
// "clap.params"
constexpr const char* extParams = "clap.params";

// Bits ORed into ParamInfo::flags.
enum ParamFlags : std::uint32_t
{
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadonly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16,
};

struct ParamInfo
{
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[nameSize];
    // Slash-separated group path a host may use to show parameters in folders.
    char module[pathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};

struct PluginParams
{
    std::uint32_t (*count) (const Plugin*);
    bool (*getInfo) (const Plugin*, std::uint32_t index, ParamInfo*);
    bool (*getValue) (const Plugin*, Id, double* value);
    bool (*valueToText) (const Plugin*, Id, double value, char* text, std::uint32_t capacity);
    bool (*textToValue) (const Plugin*, Id, const char* text, double* value);
    // Exchanges parameter events while the plug-in is not processing.
    void (*flush) (const Plugin*, const InputEvents*, const OutputEvents*);
};

enum ParamRescanFlags : std::uint32_t
{
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3,
};

struct HostParams
{
    // Takes ParamRescanFlags bits saying what the host must read again.
    void (*rescan) (const Host*, std::uint32_t flags);
    void (*clear) (const Host*, Id, std::uint32_t flags);
    void (*requestFlush) (const Host*);
};

//==============================================================================
// "clap.state"
constexpr const char* extState = "clap.state";

struct InputStream
{
    void* ctx;
    // Both read and write return the number of bytes moved, or a negative value on error. A read
    // that returns 0 means the end of the stream.
    std::int64_t (*read) (const InputStream*, void* buffer, std::uint64_t size);
};

struct OutputStream
{
    void* ctx;
    std::int64_t (*write) (const OutputStream*, const void* buffer, std::uint64_t size);
};

struct PluginState
{
    bool (*save) (const Plugin*, const OutputStream*);
    bool (*load) (const Plugin*, const InputStream*);
};

struct HostState
{
    // Tells the host the saved state no longer matches the plug-in.
    void (*markDirty) (const Host*);
};

//==============================================================================
// "clap.latency"
constexpr const char* extLatency = "clap.latency";

struct PluginLatency
{
    // Latency in samples. After calling HostLatency::changed, the host reads it again.
    std::uint32_t (*get) (const Plugin*);
};

struct HostLatency
{
    void (*changed) (const Host*);
};

//==============================================================================
// "clap.gui"
constexpr const char* extGui = "clap.gui";
constexpr const char* windowApiX11 = "x11";

struct Window
{
    // Names which member of the union holds the handle; with windowApiX11 it is the integer x11.
    const char* api;
    union
    {
        void* cocoa;
        void* uikit;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// The aspect ratio values matter only when preserveAspectRatio is set.
struct GuiResizeHints
{
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

// The usual order is create, setScale, getSize, setParent, then show and hide any number of times,
// and destroy last.
struct PluginGui
{
    bool (*isApiSupported) (const Plugin*, const char* api, bool isFloating);
    bool (*getPreferredApi) (const Plugin*, const char** api, bool* isFloating);
    bool (*create) (const Plugin*, const char* api, bool isFloating);
    void (*destroy) (const Plugin*);
    bool (*setScale) (const Plugin*, double scale);
    bool (*getSize) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize) (const Plugin*);
    bool (*getResizeHints) (const Plugin*, GuiResizeHints*);
    // Rounds the host's proposed size in place to the nearest size the plug-in accepts.
    bool (*adjustSize) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize) (const Plugin*, std::uint32_t width, std::uint32_t height);
    bool (*setParent) (const Plugin*, const Window*);
    bool (*setTransient) (const Plugin*, const Window*);
    void (*suggestTitle) (const Plugin*, const char* title);
    bool (*show) (const Plugin*);
    bool (*hide) (const Plugin*);
};

struct HostGui
{
    void (*resizeHintsChanged) (const Host*);
    bool (*requestResize) (const Host*, std::uint32_t width, std::uint32_t height);
    bool (*requestShow) (const Host*);
    bool (*requestHide) (const Host*);
    void (*closed) (const Host*, bool wasDestroyed);
};

//==============================================================================
// "clap.timer-support" and "clap.posix-fd-support": the host's event loop, lent to plug-ins
// that have none of their own.
constexpr const char* extTimerSupport = "clap.timer-support";
constexpr const char* extPosixFdSupport = "clap.posix-fd-support";

// Bits combined in registerFd, modifyFd and onFd to say which readiness the plug-in wants or got.
enum PosixFdFlags : std::uint32_t
{
    fdRead = 1u << 0,
    fdWrite = 1u << 1,
    fdError = 1u << 2,
};

struct PluginTimerSupport
{
    void (*onTimer) (const Plugin*, Id timerId);
};

struct HostTimerSupport
{
    // Writes the new timer's id into timerId; the host then calls onTimer with that id every
    // periodMs.
    bool (*registerTimer) (const Host*, std::uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer) (const Host*, Id timerId);
};

struct PluginPosixFdSupport
{
    void (*onFd) (const Plugin*, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*registerFd) (const Host*, int fd, std::uint32_t flags);
    bool (*modifyFd) (const Host*, int fd, std::uint32_t flags);
    bool (*unregisterFd) (const Host*, int fd);
};

// The ABI's layout, as the published headers give it on 64-bit targets.
static_assert (sizeof (EventHeader) == 16);
// On 64-bit: paramId sits at 16, cookie pads to 24, noteId is at 32, the three int16 end at 42,
// and value pads to 48, giving 56 in all. EventHeader is 4+4+2+2+4 = 16 and the gesture event adds
// 4 to reach 20.
static_assert (sizeof (ParamValueEvent) == 56 && offsetof (ParamValueEvent, value) == 48);
static_assert (sizeof (ParamGestureEvent) == 20);
// The sizeof (void*) != 8 test makes these checks pass trivially on other pointer widths. Here,
// id, flags and the 8-byte cookie fill 16 bytes, and 256 + 1024 bytes of text bring minValue to
// 1296.
static_assert (sizeof (void*) != 8 || offsetof (ParamInfo, minValue) == 1296);
// 8 + 4 + 4 of padding + 3 pointers + 2 × 4 + 2 pointers = 64.
static_assert (sizeof (void*) != 8 || sizeof (Process) == 64);
static_assert (sizeof (void*) != 8 || sizeof (AudioBuffer) == 32);
// Version is 12 bytes, so hostData pads out to the next 8-byte boundary, 16.
static_assert (sizeof (void*) != 8 || offsetof (Host, hostData) == 16);
// 4 + 256 + 4 + 4 = 268, padded to 272 for the pointer.
static_assert (sizeof (void*) != 8 || offsetof (AudioPortInfo, portType) == 272);
// Three bools and one byte of padding, then two uint32 values: 4 + 8 = 12.
static_assert (sizeof (GuiResizeHints) == 12);
} // namespace clapabi
}
