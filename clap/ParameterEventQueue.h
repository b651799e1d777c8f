#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// Parameter changes and gestures made in the editor, on their way to the host. Any non-audio
// thread may push (pushes are serialised among themselves); the one consumer, the audio thread
// in process or whichever thread calls flush, pops without locking or allocating. When the
// queue overflows, nothing is lost: the consumer is told to send every value again.
class ParameterEventQueue
{
public:
    enum class Kind : std::uint8_t
    {
        value,
        gestureBegin,
        gestureEnd
    };

    struct Item
    {
        Kind kind = Kind::value;
        int index = 0;
        double value = 0.0;
    };

    void push (const Item& item)
    {
        const std::lock_guard<std::mutex> lock (producerMutex);
        auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            overflowed.store (true, std::memory_order_release);
            return;
        }
        items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = item;
    }

    // Calls handle (item) for every queued item in order; returns true if the queue overflowed
    // since the last call, in which case the caller should resend all values.
    template <typename Handler>
    bool drain (Handler&& handle)
    {
        const int ready = fifo.getNumReady();
        if (ready > 0)
        {
            auto scope = fifo.read (ready);
            for (int i = 0; i < scope.blockSize1; ++i)
                handle (items[(size_t) (scope.startIndex1 + i)]);
            for (int i = 0; i < scope.blockSize2; ++i)
                handle (items[(size_t) (scope.startIndex2 + i)]);
        }
        return overflowed.exchange (false, std::memory_order_acq_rel);
    }

private:
    static constexpr int capacity = 2048;

    std::mutex producerMutex;
    juce::AbstractFifo fifo { capacity };
    std::array<Item, capacity> items {};
    std::atomic<bool> overflowed { false };
};
