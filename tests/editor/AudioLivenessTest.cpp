#include "editor/AudioLiveness.h"

#include <gtest/gtest.h>

namespace
{
// Audio stops counting only after more than six stale ticks and 300 ms without a block; one new
// block wakes it at once.
TEST (AudioLiveness, StopsAfterSixStaleTicksAndThreeHundredMilliseconds)
{
    const struct
    {
        double tickMs;
        int staleTicks;
        bool running;
    } cases[] = {
        { 16.0, 7, true },   // 112 ms: large host buffers still count as playing
        { 16.0, 18, true },  // 288 ms
        { 16.0, 19, false }, // 304 ms
        { 33.0, 9, true },   // 297 ms
        { 33.0, 10, false }, // 330 ms
        { 100.0, 4, true },  // 400 ms, but only four ticks
        { 100.0, 6, true },  { 100.0, 7, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.staleTicks << " ticks of " << c.tickMs << " ms");
        int counter = 40;
        double now = 1000.0;
        AudioLiveness liveness (counter);
        ASSERT_TRUE (liveness.update (++counter, now));

        bool running = true;
        for (int t = 1; t <= c.staleTicks; ++t)
            running = liveness.update (counter, now += c.tickMs);

        EXPECT_EQ (running, c.running);
        EXPECT_TRUE (liveness.update (++counter, now += c.tickMs)) << "one block wakes it at once";
    }
}
} // namespace
