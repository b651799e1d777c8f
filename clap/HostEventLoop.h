#pragma once

#include "clap/ClapAbi.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

// A CLAP plug-in on Linux has no event loop of its own: JUCE's message loop is driven from the
// host's main thread through the host's timer and file-descriptor callbacks. Every descriptor
// JUCE watches (its message queue, the X display connection) is registered with the host and
// kept in step as JUCE adds or removes them; a timer dispatches whatever is pending.
class HostEventLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    // Attaches to the host's loop if it lends timers; descriptors are watched too if it lends
    // those as well.
    explicit HostEventLoop (const clapabi::Host& host);
    ~HostEventLoop() override;

    bool isAttached() const noexcept { return timerId != clapabi::invalidId; }

    void onTimer (clapabi::Id id);
    void onFd (int fd);

private:
    void fdCallbacksChanged() override;
    void dispatchPending();

    const clapabi::Host& host;
    const clapabi::HostTimerSupport* timers = nullptr;
    const clapabi::HostPosixFdSupport* fds = nullptr;
    clapabi::Id timerId = clapabi::invalidId;
    std::vector<int> registeredFds;
};
