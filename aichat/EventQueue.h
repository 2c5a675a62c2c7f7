#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <queue>

// Unbounded thread-safe FIFO.
template <typename T>
class EventQueue {
public:
    void Enqueue(const T& item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push(item);
        }
        cv_.notify_one();
    }

    bool IsEmpty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.empty();
    }

    // Blocks until an item is queued.
    std::optional<T> Dequeue() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return !queue_.empty(); });
        std::optional<T> item(std::move(queue_.front()));
        queue_.pop();
        return item;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::queue<T> queue_;
};
