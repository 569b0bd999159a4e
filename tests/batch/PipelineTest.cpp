// SPDX-License-Identifier: MIT
// The run's pipeline on its own: workers at uneven speeds, the writer taking items strictly in
// order, the window that bounds what is under way, and the stop after a failed item.
#include "Pipeline.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace tessarin::batch {
namespace {

struct Item {
    std::uint64_t Index = 0;
    bool Failed = false;
};

// Works items until the pipeline runs dry: a short random pause per item, so workers finish out
// of order; item `failAt` fails. `started` counts the items taken.
void Work(Pipeline<Item>& pipeline, std::atomic<std::uint64_t>& started, std::uint64_t failAt,
          unsigned seed) {
    std::minstd_rand random(seed);
    std::uint64_t index = 0;
    while (pipeline.Take(index)) {
        ++started;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        const bool failed = index == failAt;
        pipeline.Finish(index, {index, failed}, failed);
        if (failed)
            return;
    }
}

TEST(PipelineTest, TheWriterGetsEveryItemInOrderWithinTheWindow) {
    constexpr std::uint64_t count = 400;
    constexpr std::size_t window = 8;
    Pipeline<Item> pipeline(count, window);
    std::atomic<std::uint64_t> started{0};
    std::uint64_t mostAhead = 0;
    {
        Workers<Item> workers(pipeline, 5);
        for (unsigned i = 0; i < 5; ++i)
            workers.Start(Work, std::ref(pipeline), std::ref(started), count, i + 1);
        for (std::uint64_t i = 0; i < count; ++i) {
            mostAhead = std::max<std::uint64_t>(mostAhead, started - i);
            const Item item = pipeline.Next(i);
            ASSERT_EQ(item.Index, i);
            ASSERT_FALSE(item.Failed);
        }
    }
    EXPECT_EQ(started, count) << "each item handed out once";
    EXPECT_LE(mostAhead, window) << "items started before the writer took the ones before";
}

TEST(PipelineTest, AFailedItemStopsTheHandOutAfterTheItemsBeforeIt) {
    constexpr std::uint64_t count = 1000, failAt = 37;
    constexpr std::size_t window = 12;
    Pipeline<Item> pipeline(count, window);
    std::atomic<std::uint64_t> started{0};
    Workers<Item> workers(pipeline, 4);
    for (unsigned i = 0; i < 4; ++i)
        workers.Start(Work, std::ref(pipeline), std::ref(started), failAt, i + 1);
    for (std::uint64_t i = 0; i < failAt; ++i)
        ASSERT_FALSE(pipeline.Next(i).Failed) << i;
    EXPECT_TRUE(pipeline.Next(failAt).Failed);
    EXPECT_LE(started, failAt + window) << "items handed out after the failure";
}

TEST(PipelineTest, WorkersWaitingForASlotEndWhenTheWriterStopsEarly) {
    // The writer takes two items of many and leaves: the workers, blocked on a full ring, are
    // stopped and joined by Workers on the way out.
    Pipeline<Item> pipeline(1000000, 4);
    std::atomic<std::uint64_t> started{0};
    {
        Workers<Item> workers(pipeline, 3);
        for (unsigned i = 0; i < 3; ++i)
            workers.Start(Work, std::ref(pipeline), std::ref(started), 1000000, i + 1);
        EXPECT_EQ(pipeline.Next(0).Index, 0u);
        EXPECT_EQ(pipeline.Next(1).Index, 1u);
    }
    EXPECT_LE(started, 2u + 4u);
}

} // namespace
} // namespace tessarin::batch
