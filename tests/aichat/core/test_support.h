/*
 * Gives each test a fresh application and helpers that empty its queues. Construction and
 * destruction run under a stderr capture of their own, so a test must have read its own capture
 * before it ends.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"

// An application that is never run: nothing connects and no sound device
// is opened unless a test starts a stream.
class AppTest : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        app_ = std::make_unique<Application>("127.0.0.1", 1, "token-secret", "device-1",
                                             "key-secret", 1, 16000, 1, 40);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        testing::internal::CaptureStderr();
        app_.reset();
        testing::internal::GetCapturedStderr();
    }

    // Returns the events in queue order. The emptiness check guards the dereference, which holds
    // only while no other thread takes events.
    std::vector<int> DrainEvents() {
        std::vector<int> events;
        while (!app_->event_queue().IsEmpty()) events.push_back(*app_->event_queue().Dequeue());
        return events;
    }
    int DrainIntents() {
        int n = 0;
        while (!app_->intent_queue().IsEmpty()) {
            app_->intent_queue().Dequeue();
            ++n;
        }
        return n;
    }

    std::unique_ptr<Application> app_;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
