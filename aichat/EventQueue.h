#pragma once

#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <queue>

#include "Log.h"

// Thread-safe FIFO. Enqueue always appends; TryEnqueue, for what a peer
// sends, refuses items once `capacity` are waiting and then warns once, until
// the queue has drained.
template <typename T>
class EventQueue {
public:
    explicit EventQueue(size_t capacity = std::numeric_limits<size_t>::max(),
                        const char* what = "items")
        : capacity_(capacity), what_(what) {}

    void Enqueue(const T& item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push(item);
        }
        cv_.notify_one();
    }

    // False when the item was dropped because the queue is full.
    bool TryEnqueue(const T& item) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.size() >= capacity_) {
                if (!dropping_) LOG_WARN("Too many %s queued (%zu): dropping new ones.", what_, capacity_);
                dropping_ = true;
                return false;
            }
            queue_.push(item);
        }
        cv_.notify_one();
        return true;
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
        if (queue_.empty()) dropping_ = false;
        return item;
    }

private:
    const size_t capacity_;
    const char* const what_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::queue<T> queue_;
    bool dropping_ = false;
};
