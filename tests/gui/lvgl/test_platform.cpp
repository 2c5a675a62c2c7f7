// Log line format, run-time checks, evdev input from a FIFO.
#include "lvgl_fixture.h"

#include <fcntl.h>
#include <linux/input.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using lvtest::Clock;
using lvtest::LvglTest;

namespace {
std::string g_last_log;
}

TEST_F(LvglTest, LogLineHasTheLibraryFormat)
{
    lv_log_register_print_cb([](lv_log_level_t, const char * buf) { g_last_log = buf; });
    Clock::now = 12345;
    LV_LOG_WARN("first %d", 1);
    Clock::now = 12400;
    LV_LOG_USER("second");
    lv_log_register_print_cb(nullptr);
    const std::string head = "[User]\t(12.400, +55)\t ";
    const std::string tail = ": second test_platform.cpp:";
    EXPECT_EQ(g_last_log.compare(0, head.size(), head), 0) << g_last_log;
    EXPECT_NE(g_last_log.find(tail), std::string::npos) << g_last_log;
    EXPECT_EQ(g_last_log.back(), '\n');
}

TEST_F(LvglTest, TraceAndInfoAreBelowTheLogLevel)
{
    g_last_log.clear();
    lv_log_register_print_cb([](lv_log_level_t, const char * buf) { g_last_log = buf; });
    LV_LOG_INFO("hidden");
    LV_LOG_TRACE("hidden");
    lv_log_register_print_cb(nullptr);
    EXPECT_TRUE(g_last_log.empty());
}

TEST(LvglDeathTest, FailedCheckPrintsItsPlaceAndAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dup2(2, 1); /* the log goes to standard output */
            lv_init();
            LV_ASSERT_NULL(nullptr);
        },
        "Asserted at expression");
}

TEST(LvglDeathTest, EventOnADeletedObjectAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            lv_init();
            lv_display_t * d = lv_display_create(320, 240);
            (void)d;
            lv_obj_t * o = lv_obj_create(lv_screen_active());
            lv_obj_delete(o);
            lv_obj_add_flag(o, LV_OBJ_FLAG_HIDDEN);
            lv_obj_add_event_cb(o, nullptr, LV_EVENT_ALL, nullptr);
        },
        "");
}

namespace {
void write_ev(int fd, uint16_t type, uint16_t code, int32_t value)
{
    struct input_event ev = {};
    ev.type = type;
    ev.code = code;
    ev.value = value;
    ASSERT_EQ(write(fd, &ev, sizeof(ev)), static_cast<ssize_t>(sizeof(ev)));
}

/* A FIFO in a temporary folder as the pointer device, in place of the
 * fixture's own, written through wfd. */
struct EvdevFifo {
    explicit EvdevFifo(lv_indev_t *& fixture_indev)
    {
        if(mkdtemp(dir) == nullptr) return;
        path = std::string(dir) + "/touch";
        if(mkfifo(path.c_str(), 0600) != 0) return;
        ev = lv_evdev_create(LV_INDEV_TYPE_POINTER, path.c_str());
        lv_indev_delete(fixture_indev); /* only the FIFO drives the pointer */
        fixture_indev = nullptr;
        wfd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    }
    ~EvdevFifo()
    {
        if(wfd >= 0) close(wfd);
        if(ev) lv_indev_delete(ev);
        unlink(path.c_str());
        rmdir(dir);
    }
    bool ready() const { return ev != nullptr && wfd >= 0; }

    char dir[32] = "/tmp/lvgl_evdev_XXXXXX";
    std::string path;
    lv_indev_t * ev = nullptr;
    int wfd = -1;
};
}

TEST_F(LvglTest, EvdevReadsTouchesFromAFifo)
{
    EvdevFifo touch(indev);
    ASSERT_TRUE(touch.ready());
    lv_indev_t * ev = touch.ev;
    const int wfd = touch.wfd;

    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_screen_load(scr);
    lv_obj_t * btn = lv_button_create(scr);
    lv_obj_set_size(btn, 80, 60);
    lv_obj_set_pos(btn, 100, 100);
    static int clicks;
    clicks = 0;
    lv_obj_add_event_cb(btn, [](lv_event_t *) { clicks++; }, LV_EVENT_CLICKED, nullptr);
    run(40); /* laid out before the touch */

    /* Multi-touch position, touch key and sync, then the release in the same
     * burst: one reading takes both and leaves the pointer released where the
     * finger was, so the button never sees the press. */
    auto press_at = [wfd](int32_t x, int32_t y) {
        write_ev(wfd, EV_ABS, ABS_MT_TRACKING_ID, 1);
        write_ev(wfd, EV_ABS, ABS_MT_POSITION_X, x);
        write_ev(wfd, EV_ABS, ABS_MT_POSITION_Y, y);
        write_ev(wfd, EV_KEY, BTN_TOUCH, 1);
        write_ev(wfd, EV_SYN, SYN_REPORT, 0);
    };
    auto release = [wfd]() {
        write_ev(wfd, EV_ABS, ABS_MT_TRACKING_ID, -1);
        write_ev(wfd, EV_KEY, BTN_TOUCH, 0);
        write_ev(wfd, EV_SYN, SYN_REPORT, 0);
    };
    press_at(130, 120);
    release();
    run(100);
    EXPECT_EQ(clicks, 0);
    lv_point_t p;
    lv_indev_get_point(ev, &p);
    EXPECT_EQ(p.x, 130);
    EXPECT_EQ(p.y, 120);
    EXPECT_EQ(lv_indev_get_state(ev), LV_INDEV_STATE_RELEASED);

    /* Read between them, the same touch clicks. */
    press_at(131, 121);
    run(50);
    EXPECT_EQ(lv_indev_get_state(ev), LV_INDEV_STATE_PRESSED);
    release();
    run(50);
    EXPECT_EQ(clicks, 1);

    /* Plain absolute axes work too. */
    write_ev(wfd, EV_ABS, ABS_X, 20);
    write_ev(wfd, EV_ABS, ABS_Y, 20);
    write_ev(wfd, EV_KEY, BTN_TOUCH, 1);
    write_ev(wfd, EV_SYN, SYN_REPORT, 0);
    run(50);
    EXPECT_EQ(lv_indev_get_state(ev), LV_INDEV_STATE_PRESSED);
    write_ev(wfd, EV_KEY, BTN_TOUCH, 0);
    write_ev(wfd, EV_SYN, SYN_REPORT, 0);
    run(50);
    EXPECT_EQ(lv_indev_get_state(ev), LV_INDEV_STATE_RELEASED);
    EXPECT_EQ(clicks, 1);
}

/* A mouse-like stream of huge relative motions stays at the ends of the
 * range: two steps of the largest value add up with saturation, not with a
 * signed overflow, and the point stays on the screen. */
TEST_F(LvglTest, EvdevRelativeMotionSaturates)
{
    EvdevFifo mouse(indev);
    ASSERT_TRUE(mouse.ready());
    lv_screen_load(lv_obj_create(nullptr));

    struct Step {
        int32_t dx, dy;
        int32_t x, y; /* where the pointer is then */
    } steps[] = {
        {INT32_MAX, INT32_MIN, 319, 0},
        {INT32_MAX, INT32_MIN, 319, 0},
        {INT32_MIN, INT32_MAX, 0, 0},   /* from the ends: -1, -1 */
        {INT32_MIN, INT32_MAX, 0, 239}, /* INT32_MIN, INT32_MAX - 1 */
        {INT32_MAX, 100, 0, 239},       /* -1, INT32_MAX */
        {INT32_MAX, 0, 319, 239},
    };
    for(const Step & s : steps) {
        write_ev(mouse.wfd, EV_REL, REL_X, s.dx);
        write_ev(mouse.wfd, EV_REL, REL_Y, s.dy);
        write_ev(mouse.wfd, EV_SYN, SYN_REPORT, 0);
        run(50);
        lv_point_t p;
        lv_indev_get_point(mouse.ev, &p);
        EXPECT_EQ(p.x, s.x);
        EXPECT_EQ(p.y, s.y);
    }
}
