/*
 * Checks that building the hotword engine throws a runtime_error and that the idle worker turns
 * this failure into a log line and no event.
 */
#include <stdexcept>
#include <thread>

#include "IdleState.h"
#include "harklo-detect-api.h"
#include "test_support.h"

namespace {

TEST(InterimEngine, ConstructionFailsWithAnEngineError) {
    EXPECT_THROW(HarkloDetectConstructor("third_party/harklo/resources/common.res",
                                         "third_party/harklo/resources/models/tovi.pmdl"),
                 std::runtime_error);
}

using InterimIdle = AppTest;

// The robot binary's client stays idle: the worker logs the error and ends.
TEST_F(InterimIdle, IdleWorkerLogsTheEngineErrorAndEnds) {
    testing::internal::CaptureStderr();
    // The flag is still true when join is called, so the worker has to end because of the error;
    // if it kept waiting for the flag, the test would hang. It is static, hence the reset
    // afterwards.
    IdleState::state_running_ = true;
    std::thread worker(&IdleState::Run, app_.get());
    worker.join();
    IdleState::state_running_ = false;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, ") Run: Hotword engine error: ")) << log;
    EXPECT_TRUE(DrainEvents().empty());
}

}  // namespace
