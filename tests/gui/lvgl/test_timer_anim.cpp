// Timers and animations on the fake clock.
#include "lvgl_fixture.h"

#include <vector>

using lvtest::Clock;
using lvtest::CaseName;
using lvtest::LvglTest;

namespace {
// Shared by both timers as their user data. The deleting timer counts in runs and removes other,
// whose own count has to stay 0.
struct TimerLog {
    int runs = 0;
    lv_timer_t * other = nullptr;
    int other_runs = 0;
};
}

TEST_F(LvglTest, TimerMayDeleteItselfOrAnotherInItsCallback)
{
    static TimerLog log;
    log = TimerLog();
    /* The newest timer runs first among those due: create the deleting one last. */
    log.other = lv_timer_create([](lv_timer_t * t) { static_cast<TimerLog *>(lv_timer_get_user_data(t))->other_runs++; },
                                10, &log);
    lv_timer_t * self = lv_timer_create(
        [](lv_timer_t * t) {
            TimerLog * l = static_cast<TimerLog *>(lv_timer_get_user_data(t));
            l->runs++;
            // Removes a timer that is due in the same pass, while the handler is walking its list.
            // The timer then deletes itself as its last step and is not touched again.
            lv_timer_delete(l->other);
            lv_timer_delete(t);
        },
        10, &log);
    ASSERT_NE(self, nullptr);
    run(100);
    // 100 ms leave room for many 10 ms periods, so a count of 1 shows that the timer really went.
    EXPECT_EQ(log.runs, 1);
    EXPECT_EQ(log.other_runs, 0);
}

TEST_F(LvglTest, TimerWithRepeatCountRunsThatOftenThenGoes)
{
    static int runs;
    runs = 0;
    lv_timer_t * t = lv_timer_create([](lv_timer_t *) { runs++; }, 20, nullptr);
    // Three runs at 20 ms take about 60 of the 200 ms below. LVGL deletes the timer when the count
    // is used up, so t is afterwards compared but not followed.
    lv_timer_set_repeat_count(t, 3);
    run(200);
    EXPECT_EQ(runs, 3);
    /* The timer is gone: the handler's list no longer holds it. */
    for(lv_timer_t * i = lv_timer_get_next(nullptr); i; i = lv_timer_get_next(i)) EXPECT_NE(i, t);
}

namespace {
// One call of the exec callback: ms since g_start and the value passed.
struct Sample {
    uint32_t t;
    int32_t v;
};
std::vector<Sample> g_samples;
int g_completed;
// Meaningful only after a completion; tests check g_completed before reading it.
uint32_t g_completed_at;
uint32_t g_start;

void record(void *, int32_t v) { g_samples.push_back({Clock::now - g_start, v}); }
void on_completed(lv_anim_t *)
{
    g_completed++;
    g_completed_at = Clock::now - g_start;
}

// Times are in ms. done_at is delay + runs * (duration + playback), where repeat 0 counts as one
// run: two runs of 100 forward and 50 back give 2 * 150 = 300. With playback the final value is
// the start value, 0.
struct AnimCase {
    const char * name;
    uint32_t delay, duration, playback, repeat;
    int32_t final_value;
    uint32_t done_at; /* expected completion time (ms after start) */
    int peaks; /* how many times the value reaches the end value (forward runs) */
};
}

class AnimTimeline : public LvglTest, public ::testing::WithParamInterface<AnimCase> {};

TEST_P(AnimTimeline, RunsItsTimeline)
{
    const AnimCase & c = GetParam();
    g_samples.clear();
    g_completed = 0;
    g_start = Clock::now;
    static int var;
    lv_anim_t a;
    lv_anim_init(&a);
    // The address serves as the animation's identity; record() ignores it and keeps the values in
    // g_samples.
    lv_anim_set_var(&a, &var);
    lv_anim_set_exec_cb(&a, record);
    lv_anim_set_values(&a, 0, 100);
    lv_anim_set_duration(&a, c.duration);
    lv_anim_set_delay(&a, c.delay);
    lv_anim_set_playback_duration(&a, c.playback);
    lv_anim_set_repeat_count(&a, c.repeat);
    lv_anim_set_completed_cb(&a, on_completed);
    // Early apply would call record() at time 0 even for a delayed animation and break the check
    // that the first sample comes no earlier than the delay.
    lv_anim_set_early_apply(&a, false);
    lv_anim_start(&a);
    // The extra 200 ms cover the latest completion allowed below: four phases can be late by 4 *
    // 33 = 132 ms.
    run(c.done_at + 200);
    ASSERT_EQ(g_completed, 1) << c.name;
    /* Each phase ends at the first animation tick (every 33 ms) after its time. */
    uint32_t phases = (c.playback ? 2u : 1u) * (c.repeat ? c.repeat : 1u);
    EXPECT_GE(g_completed_at, c.done_at) << c.name;
    // For two runs with playback this allows 300 + 33 * 4 = 432 ms.
    EXPECT_LE(g_completed_at, c.done_at + 33 * phases) << c.name;
    ASSERT_FALSE(g_samples.empty());
    EXPECT_EQ(g_samples.back().v, c.final_value) << c.name;
    EXPECT_GE(g_samples.front().t, c.delay) << c.name;
    int peaks = 0;
    // Several samples of 100 in a row are one peak; a new one counts only after the value has
    // dropped.
    for(size_t i = 0; i < g_samples.size(); i++)
        if(g_samples[i].v == 100 && (i == 0 || g_samples[i - 1].v != 100)) peaks++;
    EXPECT_EQ(peaks, c.peaks) << c.name;
    EXPECT_EQ(lv_anim_count_running(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimTimeline,
                         ::testing::Values(AnimCase{"single", 0, 100, 0, 1, 100, 100, 1},
                                           AnimCase{"repeat zero is one run", 0, 100, 0, 0, 100, 100, 1},
                                           AnimCase{"delayed", 200, 100, 0, 1, 100, 300, 1},
                                           AnimCase{"playback swaps start and end", 0, 100, 100, 1, 0, 200, 1},
                                           AnimCase{"three runs", 0, 100, 0, 3, 100, 300, 3},
                                           AnimCase{"two runs with playback", 0, 100, 50, 2, 0, 300, 2}),
                         CaseName());

TEST_F(LvglTest, EarlyApplySetsTheStartValueAtOnce)
{
    static int32_t value;
    // A value outside 40..80, so the 40 expected below can only come from the callback. The clock
    // is not run between start and check.
    value = -1;
    static int var;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, &var);
    lv_anim_set_exec_cb(&a, [](void *, int32_t v) { value = v; });
    lv_anim_set_values(&a, 40, 80);
    lv_anim_set_delay(&a, 500);
    lv_anim_start(&a);
    EXPECT_EQ(value, 40);
}

TEST_F(LvglTest, DelayedAnimationReplacesARunningOneWhenItStarts)
{
    static int32_t value;
    static int var;
    auto exec = [](void *, int32_t v) { value = v; };
    lv_anim_t up;
    lv_anim_init(&up);
    lv_anim_set_var(&up, &var);
    lv_anim_set_exec_cb(&up, exec);
    lv_anim_set_values(&up, 0, 255);
    lv_anim_set_duration(&up, 500);
    // The copy below inherits this. With early apply, starting the delayed animation would write
    // 255 at once, in the middle of the first one.
    lv_anim_set_early_apply(&up, false);
    lv_anim_start(&up);
    // Same variable and same callback: that pair is how LVGL knows that the two animations
    // compete.
    lv_anim_t down = up;
    lv_anim_set_values(&down, 255, 0);
    lv_anim_set_delay(&down, 300);
    lv_anim_start(&down);
    run(200);
    // A waiting animation counts as running too. After 200 of 500 ms the rising one is near 255 *
    // 200 / 500 = 102.
    EXPECT_EQ(lv_anim_count_running(), 2);
    EXPECT_GT(value, 50);
    EXPECT_LT(value, 200);
    run(150);
    // At 350 ms the falling one has passed its 300 ms delay and removed the rising one, which
    // would have run until 500.
    EXPECT_EQ(lv_anim_count_running(), 1);
    run(600);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(lv_anim_count_running(), 0);
}

TEST_F(LvglTest, AnimationsOfOneVariableInSequenceEachRunWhenTheirDelayPasses)
{
    /* Three steps started together, each waiting for the one before: a step
     * that begins ends only the running ones, never those still waiting. */
    static int32_t value;
    static int var;
    g_completed = 0;
    value = -1;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, &var);
    lv_anim_set_exec_cb(&a, [](void *, int32_t v) { value = v; });
    lv_anim_set_duration(&a, 100);
    lv_anim_set_completed_cb(&a, on_completed);
    lv_anim_set_early_apply(&a, false);
    for(int i = 0; i < 3; i++) {
        lv_anim_set_values(&a, 10 * i, 10 * (i + 1));
        lv_anim_set_delay(&a, 200 * i);
        // Start copies the descriptor, so it can be changed for the next step. The steps cover
        // 0..100, 200..300 and 400..500 ms and move the value to 10, 20 and 30.
        lv_anim_start(&a);
    }
    /* Each ends at the first animation tick (33 ms) after its time. */
    run(350);
    EXPECT_EQ(value, 20);
    // At 350 ms two steps are over and the third is waiting for its 400 ms.
    EXPECT_EQ(lv_anim_count_running(), 1);
    run(300);
    EXPECT_EQ(value, 30);
    EXPECT_EQ(g_completed, 3);
}

TEST_F(LvglTest, AnimationStartedWithoutDelayReplacesTheRunningOneAtOnce)
{
    static int var;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, &var);
    lv_anim_set_exec_cb(&a, [](void *, int32_t) {});
    lv_anim_start(&a);
    // Same variable and callback as the line above, so it takes the first one's place; two
    // independent animations would count 2.
    lv_anim_start(&a);
    EXPECT_EQ(lv_anim_count_running(), 1);
}

TEST_F(LvglTest, DeleteAllStopsEveryAnimationWithoutCompletion)
{
    static int var1, var2;
    g_completed = 0;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_exec_cb(&a, [](void *, int32_t) {});
    lv_anim_set_completed_cb(&a, on_completed);
    lv_anim_set_var(&a, &var1);
    lv_anim_start(&a);
    // A second variable, so that this start does not replace the first animation and there are two
    // to delete.
    lv_anim_set_var(&a, &var2);
    lv_anim_start(&a);
    lv_anim_delete_all();
    EXPECT_EQ(lv_anim_count_running(), 0);
    // Gives an animation that was left behind time to complete and be counted.
    run(1000);
    EXPECT_EQ(g_completed, 0);
}

TEST_F(LvglTest, PathsShapeTheTimeline)
{
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_values(&a, 0, 1000);
    lv_anim_set_duration(&a, 1000);
    // The path functions just compute from the descriptor, so time is set by hand and nothing is
    // started. At half time linear gives 500; ease-out, fast at first, is already past 600.
    a.act_time = 500;
    EXPECT_EQ(lv_anim_path_linear(&a), 500);
    EXPECT_GT(lv_anim_path_ease_out(&a), 600);
    EXPECT_NEAR(lv_anim_path_ease_in_out(&a), 500, 10);
    a.act_time = 200;
    EXPECT_LT(lv_anim_path_ease_in_out(&a), 200);
    a.act_time = 1000;
    EXPECT_EQ(lv_anim_path_ease_out(&a), 1000);
    EXPECT_EQ(lv_anim_path_ease_in_out(&a), 1000);
}

TEST_F(LvglTest, AnimationMayDeleteItselfInItsExecCallback)
{
    static int var;
    static int calls;
    calls = 0;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, &var);
    lv_anim_set_exec_cb(&a, [](void * v, int32_t) {
        calls++;
        // A null callback matches any animation of this variable, including the one being stepped
        // right now. The handler must survive that and not call again.
        lv_anim_delete(v, nullptr);
    });
    // Otherwise the callback would already run inside lv_anim_start.
    lv_anim_set_early_apply(&a, false);
    lv_anim_start(&a);
    run(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lv_anim_count_running(), 0);
}
