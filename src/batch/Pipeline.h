// SPDX-License-Identifier: MIT
// The run's pipeline: workers take items by index, and one writer takes them back strictly in
// index order through a ring of a few slots, so the order of the output never depends on the
// workers' pace, and only a window of items is under way or waiting at any time.
#pragma once

#include "Exceptions.h"
#include "Messages.h"
#include "system/Console.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tessarin::batch {

// Items are handed out in index order, and item i may only start once item i - window has been
// taken by the writer, so each item under way has a slot of its own in the ring.
template <class Item> class Pipeline {
public:
    // `count` items (0 to count - 1), `window` of them at most under way or waiting (at least 1).
    Pipeline(std::uint64_t count, std::size_t window)
        : FCount(count), FWakeBatch(std::max<std::size_t>(window / 8, 1)),
          FRing(std::max<std::size_t>(window, 1)) {}

    // The next item for a worker, or false when there is none left or the run stops. A worker
    // woken for a free slot wakes the next one while slots are left, so the writer, whose pace
    // sets the run's, wakes one worker for a batch of slots instead of one for each.
    bool Take(std::uint64_t& index) {
        std::unique_lock lock(FMutex);
        ++FWaiting;
        FCanTake.wait(lock, [&] { return FStop || FNext >= FCount || SlotFree(); });
        --FWaiting;
        if (FStop || FNext >= FCount)
            return false;
        index = FNext++;
        const bool wakeAnother = FWaiting > 0 && SlotFree();
        lock.unlock();
        if (wakeAnother)
            FCanTake.notify_one();
        return true;
    }

    // Hands item `index` (one Take gave) to the writer. After a failed item no further item is
    // handed out; every item before it is out already, so the writer still gets them all and
    // this one.
    void Finish(std::uint64_t index, Item item, bool failed) {
        {
            std::lock_guard lock(FMutex);
            FStop = FStop || failed;
            Slot& slot = FRing[index % FRing.size()];
            slot.Value = std::move(item);
            slot.Ready = true;
        }
        FCanWrite.notify_one();
        if (failed)
            FCanTake.notify_all();
    }

    // Waits for item `index` (the writer takes them strictly in order) and frees its slot. Waiting
    // workers are woken once a batch of slots is free, or before the writer itself waits.
    Item Next(std::uint64_t index) {
        Item item;
        bool wake = false;
        {
            std::unique_lock lock(FMutex);
            Slot& slot = FRing[index % FRing.size()];
            if (!slot.Ready && FWaiting > 0 && SlotFree()) {
                lock.unlock();
                FCanTake.notify_one();
                lock.lock();
            }
            FCanWrite.wait(lock, [&] { return slot.Ready; });
            item = std::move(slot.Value);
            slot = Slot{};
            ++FTaken;
            wake = FWaiting > 0 && FTaken + FRing.size() - FNext >= FWakeBatch;
        }
        if (wake)
            FCanTake.notify_one();
        return item;
    }

    // No further item is handed out; workers waiting in Take return false.
    void Stop() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FCanTake.notify_all();
    }

private:
    struct Slot {
        bool Ready = false;
        Item Value{};
    };

    bool SlotFree() const { return FNext < FTaken + FRing.size(); }

    std::mutex FMutex;
    std::condition_variable FCanTake;
    std::condition_variable FCanWrite;
    const std::uint64_t FCount;
    const std::size_t FWakeBatch; // free slots for which the writer wakes a worker
    std::uint64_t FNext = 0;
    std::uint64_t FTaken = 0;
    std::size_t FWaiting = 0; // workers waiting for a slot
    bool FStop = false;
    std::vector<Slot> FRing;
};

// The worker threads of a pipeline, stopped and joined on every way out of the scope that holds
// them. They block the stop signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT), so these reach the
// calling thread.
template <class Item> class Workers {
public:
    // `count`: the workers to be started, for the message when one cannot be.
    Workers(Pipeline<Item>& pipeline, std::size_t count) : FPipeline(pipeline), FCount(count) {}
    ~Workers() {
        FPipeline.Stop();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts a thread running `args`; raises an Exception saying so when the system cannot start
    // another thread.
    template <typename... Args> void Start(Args&&... args) {
        const StopSignalsBlocked blocked;
        try {
            FThreads.emplace_back(std::forward<Args>(args)...);
        } catch (const std::system_error& error) {
            throw Exception(Tr("cannot start worker thread {1} of {2}",
                               {std::to_string(FThreads.size() + 1), std::to_string(FCount)}),
                            SystemReason(error.code().value()));
        }
    }

private:
    Pipeline<Item>& FPipeline;
    std::size_t FCount;
    std::vector<std::thread> FThreads;
};

} // namespace tessarin::batch
