// SPDX-License-Identifier: MIT
// A few threads of an object's own that run what they are given, in the order given (std::thread,
// on Windows too): the book's pages finished and its answers made again while it draws.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarin {

class TaskThreads {
public:
    explicit TaskThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            FThreads.emplace_back([this] { Work(); });
    }
    // What was given and has not begun is dropped.
    ~TaskThreads() {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
            FTasks.clear();
        }
        FWake.notify_all();
        for (std::thread& thread : FThreads)
            thread.join();
    }
    TaskThreads(const TaskThreads&) = delete;
    TaskThreads& operator=(const TaskThreads&) = delete;

    void Run(std::function<void()> task) {
        {
            const std::lock_guard lock(FMutex);
            FTasks.push_back(std::move(task));
        }
        FWake.notify_one();
    }

private:
    void Work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return FStop || !FTasks.empty(); });
                if (FStop)
                    return;
                task = std::move(FTasks.front());
                FTasks.pop_front();
            }
            task();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FTasks;
    bool FStop = false;
    std::vector<std::thread> FThreads;
};

} // namespace tessarin
