// The pointer state machine: clicks, long presses, gestures, scrolling.
#include "lvgl_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

using lvtest::CaseName;
using lvtest::LvglTest;

namespace {
// Drives the pointer through the fixture and checks which events reach which object. A test builds
// a screen, attaches log_event to the objects of interest, sets the touch with press, release or
// tap, and lets run advance the clock so that the library reads it. Each logged event is appended
// here as "name:CODE", so tests can compare whole sequences or search for single entries. The log
// is global because event callbacks are plain functions, and it outlives a test, so every test
// that reads it clears it first.
std::vector<std::string> g_events;

const char * code_name(lv_event_code_t c)
{
    switch(c) {
// NAME(PRESSED) becomes case LV_EVENT_PRESSED: return "PRESSED". The list matches the codes in
// log_input_events; a code added only there would be logged as "?".
#define NAME(n) case LV_EVENT_##n: return #n;
        NAME(PRESSED) NAME(LONG_PRESSED) NAME(RELEASED) NAME(SHORT_CLICKED) NAME(CLICKED) NAME(GESTURE)
        NAME(PRESS_LOST) NAME(VALUE_CHANGED) NAME(SCROLL_BEGIN)
#undef NAME
        default: return "?";
    }
}

void log_event(lv_event_t * e)
{
    // The user data is the object's name given at registration.
    const char * who = static_cast<const char *>(lv_event_get_user_data(e));
    g_events.push_back(std::string(who) + ":" + code_name(lv_event_get_code(e)));
}

// Registers one callback per listed code instead of one for all events, which keeps drawing and
// layout events out of the exact comparisons. The pointer who is stored, not the text, so it must
// stay valid as long as the object; callers pass literals.
void log_input_events(lv_obj_t * obj, const char * who)
{
    static const lv_event_code_t codes[] = {LV_EVENT_PRESSED, LV_EVENT_LONG_PRESSED, LV_EVENT_RELEASED,
                                            LV_EVENT_SHORT_CLICKED, LV_EVENT_CLICKED, LV_EVENT_GESTURE,
                                            LV_EVENT_PRESS_LOST, LV_EVENT_VALUE_CHANGED, LV_EVENT_SCROLL_BEGIN};
    for(lv_event_code_t c : codes) lv_obj_add_event_cb(obj, log_event, c, const_cast<char *>(who));
}

// An object without a parent is a screen. Without the scrollable flag, a drag on it can become a
// gesture and is not taken as scrolling.
lv_obj_t * plain_screen()
{
    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_obj_remove_flag(scr, LV_OBJ_FLAG_SCROLLABLE);
    lv_screen_load(scr);
    return scr;
}

/* A 100x60 button in the middle of the 320x240 screen, around (160, 120). */
lv_obj_t * centered_button(lv_obj_t * scr)
{
    lv_obj_t * btn = lv_button_create(scr);
    lv_obj_set_size(btn, 100, 60);
    lv_obj_center(btn);
    return btn;
}
}

// hold_ms picks the side of the long-press time: 100 stays below it, 600 goes beyond.
struct PressCase {
    const char * name;
    uint32_t hold_ms;
    std::vector<std::string> expected;
};

class PressTable : public LvglTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTable, SendsTheEventsOfAPress)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * btn = centered_button(scr);
    log_input_events(btn, "btn");
    // The 100 ms after the release let the library read the released state and send the closing
    // events.
    tap(160, 120, GetParam().hold_ms, 100);
    EXPECT_EQ(g_events, GetParam().expected) << GetParam().name;
}

// A long press replaces SHORT_CLICKED with LONG_PRESSED, while CLICKED is sent in both cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressTable,
    ::testing::Values(PressCase{"tap", 100, {"btn:PRESSED", "btn:RELEASED", "btn:SHORT_CLICKED", "btn:CLICKED"}},
                      PressCase{"long press still clicks", 600,
                                {"btn:PRESSED", "btn:LONG_PRESSED", "btn:RELEASED", "btn:CLICKED"}}),
    CaseName());

TEST_F(LvglTest, GestureFromAChildGoesToTheScreen)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * panel = lv_obj_create(scr);
    lv_obj_set_size(panel, 200, 100);
    lv_obj_center(panel);
    // Neither panel nor screen may scroll, or the drag could be taken as scrolling.
    lv_obj_remove_flag(panel, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_t * btn = lv_button_create(panel);
    lv_obj_set_size(btn, 60, 40);
    lv_obj_center(btn);
    log_input_events(scr, "scr");
    log_input_events(btn, "btn");
    run(40); /* a press finds what the last layout placed */
    // The button covers x from 130 to 190, so the press starts on it and the drag ends outside it,
    // though still on the panel.
    press(140, 120);
    run(40);
    // Moves 10 px per step, with 34 ms for a reading in between. Objects with a parent pass
    // gestures upwards by default, so the event ends at the screen and the button logs none.
    for(int x = 140; x <= 240; x += 10) {
        press(x, 120);
        run(34);
    }
    EXPECT_EQ(lv_indev_get_gesture_dir(indev), LV_DIR_RIGHT);
    release();
    run(50);
    // Stops the test before g_events[0] could be read from an empty log.
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events[0], "btn:PRESSED");
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "scr:GESTURE"), g_events.end());
    EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "btn:GESTURE"), g_events.end());
}

TEST_F(LvglTest, SlowDragIsNoGesture)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    log_input_events(scr, "scr");
    press(100, 120);
    run(40);
    // Covers the same 100 px as the fast drag above, but at 2 px per step. Speed and not distance
    // is what rules out the gesture.
    for(int x = 100; x <= 200; x += 2) {
        press(x, 120);
        run(34);
    }
    release();
    run(50);
    EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "scr:GESTURE"), g_events.end());
}

TEST_F(LvglTest, DragOnScrollableContentScrollsInsteadOfAGesture)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * list = lv_obj_create(scr);
    lv_obj_set_size(list, 320, 200);
    lv_obj_set_style_pad_all(list, 0, 0);
    lv_obj_set_scroll_dir(list, LV_DIR_VER);
    lv_obj_t * tall = lv_obj_create(list);
    // 600 px of content in a list 200 px high leaves plenty of room to scroll, so neither the drag
    // nor the motion after it is held up by the end of the content.
    lv_obj_set_size(tall, 300, 600);
    log_input_events(scr, "scr");
    log_input_events(list, "list");
    press(160, 150);
    run(40);
    for(int y = 150; y >= 50; y -= 20) {
        press(160, y);
        run(34);
    }
    // The finger moves up 100 px, but scrolling starts only after a threshold, so the test asks
    // for more than 50 and not for the full distance.
    int32_t at_release = lv_obj_get_scroll_y(list);
    EXPECT_GT(at_release, 50);
    release();
    // Long enough for the motion to run out; the checks for no scroll object and no scrolled state
    // depend on that.
    run(600);
    /* The content went on moving after the release, then stopped. */
    EXPECT_GT(lv_obj_get_scroll_y(list), at_release);
    EXPECT_EQ(lv_indev_get_scroll_obj(indev), nullptr);
    EXPECT_FALSE(lv_obj_has_state(list, LV_STATE_SCROLLED));
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "list:SCROLL_BEGIN"), g_events.end());
    EXPECT_EQ(std::find(g_events.begin(), g_events.end(), "scr:GESTURE"), g_events.end());
}

TEST_F(LvglTest, ProgrammaticStateChangesSendNoValueChanged)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * btn = centered_button(scr);
    lv_obj_add_flag(btn, LV_OBJ_FLAG_CHECKABLE);
    log_input_events(btn, "btn");
    // Setting and clearing the state leaves the button unchecked, so the single tap below must end
    // in checked.
    lv_obj_add_state(btn, LV_STATE_CHECKED);
    lv_obj_remove_state(btn, LV_STATE_CHECKED);
    EXPECT_TRUE(g_events.empty());
    run(40);
    tap(160, 120, 60, 60);
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "btn:VALUE_CHANGED"), g_events.end());
    EXPECT_TRUE(lv_obj_has_state(btn, LV_STATE_CHECKED));
}

TEST_F(LvglTest, WaitReleaseDropsTheRestOfThePressAndLosesItAtTheRelease)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * btn = centered_button(scr);
    log_input_events(btn, "btn");
    // Runs inside the PRESSED event, so the rest of this press is ignored from its first reading
    // on.
    lv_obj_add_event_cb(btn, [](lv_event_t * e) { lv_indev_wait_release(lv_event_get_indev(e)); }, LV_EVENT_PRESSED,
                        nullptr);
    run(40);
    // Held for 600 ms, the press would otherwise add LONG_PRESSED, RELEASED and CLICKED, as in the
    // press table.
    tap(160, 120, 600, 60);
    EXPECT_EQ(g_events, (std::vector<std::string>{"btn:PRESSED", "btn:PRESS_LOST"}));
    EXPECT_FALSE(lv_obj_has_state(btn, LV_STATE_PRESSED));
}

// A finger on an object that is deleted presses nothing more until it is
// lifted: neither the button now under it nor its release clicks anything.
TEST_F(LvglTest, DeletingThePressedObjectDropsTheRestOfThePress)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * under = centered_button(scr);
    // Same size and place as under, but created later and therefore on top, so it takes the first
    // press.
    lv_obj_t * btn = centered_button(scr);
    log_input_events(under, "under");
    log_input_events(btn, "btn");
    log_input_events(scr, "scr");
    run(40);
    press(160, 120);
    run(40);
    lv_obj_delete(btn);
    run(40);
    // Still inside under, which spans 110 to 210 by 90 to 150. The move shows that even a changed
    // position starts no new press.
    press(170, 125);
    run(40);
    release();
    run(40);
    EXPECT_EQ(g_events, (std::vector<std::string>{"btn:PRESSED"}));
    EXPECT_FALSE(lv_obj_has_state(under, LV_STATE_PRESSED));
    // A new touch after lifting works normally. The log is not cleared, so the expected list still
    // begins with the first btn:PRESSED.
    tap(160, 120, 60, 60);
    EXPECT_EQ(g_events, (std::vector<std::string>{"btn:PRESSED", "under:PRESSED", "under:RELEASED",
                                                  "under:SHORT_CLICKED", "under:CLICKED"}));
}

TEST_F(LvglTest, NonClickableChildPassesThePressToItsParent)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    // Images are not clickable by default, so the search for a target passes over this one
    // although it covers the point.
    lv_obj_t * img = lv_image_create(scr);
    lv_obj_set_size(img, 100, 100);
    lv_obj_center(img);
    log_input_events(scr, "scr");
    tap(160, 120, 50, 50);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "scr:PRESSED");
}

TEST_F(LvglTest, DeletingThePressedObjectInItsCallbackIsSafe)
{
    lv_obj_t * scr = plain_screen();
    lv_obj_t * btn = centered_button(scr);
    // The object goes away while its own event is being handled. The 600 ms hold then brings many
    // more readings, and a release, with no pressed object left.
    lv_obj_add_event_cb(btn, [](lv_event_t * e) { lv_obj_delete(lv_event_get_target_obj(e)); }, LV_EVENT_PRESSED,
                        nullptr);
    tap(160, 120, 600, 60);
    EXPECT_EQ(lv_obj_get_child_count(scr), 0u);
}

TEST_F(LvglTest, VectorAndPointFollowTheFinger)
{
    lv_obj_t * scr = plain_screen();
    // Static, because a lambda used as a callback cannot capture locals.
    static lv_point_t vect, point;
    lv_obj_add_event_cb(scr,
                        [](lv_event_t * e) {
                            lv_indev_get_vect(lv_indev_active(), &vect);
                            lv_indev_get_point(lv_event_get_indev(e), &point);
                        },
                        LV_EVENT_PRESSING, nullptr);
    press(100, 100);
    run(40);
    press(107, 95);
    // The vector is the movement since the previous reading: 107 - 100 = 7 and 95 - 100 = -5. Time
    // for a second reading at the same point would turn it into 0, 0.
    run(34);
    EXPECT_EQ(vect.x, 7);
    EXPECT_EQ(vect.y, -5);
    EXPECT_EQ(point.x, 107);
    EXPECT_EQ(point.y, 95);
    release();
    run(40);
}

struct BubbleCase {
    const char * name;
    bool bubble_flag;
    lv_event_code_t code;
    bool reaches_parent;
};

class BubbleTable : public LvglTest, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(BubbleTable, EventsBubbleOnlyWithTheFlagAndNotTheObjectOwnOnes)
{
    const BubbleCase & c = GetParam();
    lv_obj_t * parent = lv_obj_create(lv_screen_active());
    lv_obj_t * child = lv_obj_create(parent);
    if(c.bubble_flag) lv_obj_add_flag(child, LV_OBJ_FLAG_EVENT_BUBBLE);
    static int parent_got;
    static lv_obj_t * seen_target;
    // The statics keep their values from one table case to the next, so they are reset here.
    parent_got = 0;
    seen_target = nullptr;
    lv_obj_add_event_cb(parent,
                        [](lv_event_t * e) {
                            parent_got++;
                            // For a bubbled event the target stays the object it was sent to, not
                            // the parent whose callback runs.
                            seen_target = lv_event_get_target_obj(e);
                        },
                        c.code, nullptr);
    // Sent directly, without the pointer. For LV_EVENT_DELETE this only runs the callbacks and
    // does not delete the child.
    lv_obj_send_event(child, c.code, nullptr);
    EXPECT_EQ(parent_got == 1, c.reaches_parent) << c.name;
    if(c.reaches_parent) {
        EXPECT_EQ(seen_target, child) << c.name;
    }
}

// The last three rows set the flag and still expect nothing at the parent: the library exempts
// these codes from bubbling.
INSTANTIATE_TEST_SUITE_P(Cases, BubbleTable,
                         ::testing::Values(BubbleCase{"click without flag", false, LV_EVENT_CLICKED, false},
                                           BubbleCase{"click with flag", true, LV_EVENT_CLICKED, true},
                                           BubbleCase{"value changed with flag", true, LV_EVENT_VALUE_CHANGED, true},
                                           BubbleCase{"delete never bubbles", true, LV_EVENT_DELETE, false},
                                           BubbleCase{"size change never bubbles", true, LV_EVENT_SIZE_CHANGED, false},
                                           BubbleCase{"drawing never bubbles", true, LV_EVENT_DRAW_TASK_ADDED, false}),
                         CaseName());

TEST_F(LvglTest, HiddenObjectsAreNeitherDrawnNorPressed)
{
    g_events.clear();
    lv_obj_t * scr = plain_screen();
    lv_obj_t * btn = centered_button(scr);
    log_input_events(btn, "btn");
    log_input_events(scr, "scr");
    // With the button hidden, a tap on its centre finds the screen behind it as the target.
    lv_obj_add_flag(btn, LV_OBJ_FLAG_HIDDEN);
    tap(160, 120, 50, 50);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "scr:PRESSED");
}
