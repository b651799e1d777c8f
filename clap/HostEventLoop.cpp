#include "clap/HostEventLoop.h"

#include <algorithm>

namespace juce
{
// JUCE's Linux message loop step: dispatches what is pending without waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// 50 Hz: smooth enough for the editor's animation, light on the host.
constexpr std::uint32_t timerPeriodMs = 20;
} // namespace

HostEventLoop::HostEventLoop (const clapabi::Host& hostToUse) : host (hostToUse)
{
    timers = static_cast<const clapabi::HostTimerSupport*> (host.getExtension (&host, clapabi::extTimerSupport));
    fds = static_cast<const clapabi::HostPosixFdSupport*> (host.getExtension (&host, clapabi::extPosixFdSupport));

    if (timers == nullptr || timers->registerTimer == nullptr || timers->unregisterTimer == nullptr)
        return;

    clapabi::Id id = clapabi::invalidId;
    if (! timers->registerTimer (&host, timerPeriodMs, &id))
        return;
    timerId = id;

    // Without descriptor callbacks the timer alone still polls everything JUCE watches.
    if (fds == nullptr || fds->registerFd == nullptr || fds->unregisterFd == nullptr)
    {
        fds = nullptr;
        return;
    }
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    fdCallbacksChanged();
}

HostEventLoop::~HostEventLoop()
{
    if (! isAttached())
        return;

    if (fds != nullptr)
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        for (int fd : registeredFds)
            fds->unregisterFd (&host, fd);
    }
    timers->unregisterTimer (&host, timerId);
}

void HostEventLoop::fdCallbacksChanged()
{
    auto current = juce::LinuxEventLoopInternal::getRegisteredFds();

    for (int fd : registeredFds)
        if (std::find (current.begin(), current.end(), fd) == current.end())
            fds->unregisterFd (&host, fd);

    std::vector<int> kept;
    for (int fd : current)
    {
        const bool known = std::find (registeredFds.begin(), registeredFds.end(), fd) != registeredFds.end();
        if (known || fds->registerFd (&host, fd, clapabi::fdRead | clapabi::fdError))
            kept.push_back (fd);
    }
    registeredFds = std::move (kept);
}

void HostEventLoop::onTimer (clapabi::Id id)
{
    if (id == timerId)
        dispatchPending();
}

void HostEventLoop::onFd (int fd)
{
    if (std::find (registeredFds.begin(), registeredFds.end(), fd) != registeredFds.end())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostEventLoop::dispatchPending()
{
    // Bounded, so that a flood of messages cannot hold the host's main thread.
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}
