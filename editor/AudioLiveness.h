#pragma once

// Whether audio is running, as the face's tick sees the processor's block counter. Audio counts
// as stopped after six ticks and 300 ms without a new block: a host with large buffers (8192
// samples at 44.1 kHz arrive every 186 ms) keeps the meters up between blocks, and a new block
// wakes them at once.
class AudioLiveness
{
public:
    explicit AudioLiveness (int blockCounter) noexcept : lastBlockCounter (blockCounter) {}

    // One tick's look at the counter at that time, in milliseconds.
    bool update (int blockCounter, double nowMs) noexcept
    {
        if (blockCounter == lastBlockCounter)
        {
            ++staleTicks;
        }
        else
        {
            staleTicks = 0;
            lastBlockMs = nowMs;
        }

        lastBlockCounter = blockCounter;
        running = staleTicks <= 6 || nowMs - lastBlockMs < 300.0;
        return running;
    }

    bool isRunning() const noexcept { return running; }

private:
    int lastBlockCounter;
    int staleTicks = 0;
    double lastBlockMs = -1.0e9;
    bool running = true;
};
