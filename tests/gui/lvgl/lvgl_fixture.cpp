/*
 * Gives the fixture's static clock and pointer their storage, and registers an environment that
 * sends device paths, file paths and service addresses to per-process names under /tmp or to the
 * local host.
 */
#include "lvgl_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace lvtest {
uint32_t Clock::now = 0;
lv_point_t Touch::point = {0, 0};
lv_indev_state_t Touch::state = LV_INDEV_STATE_RELEASED;
}

namespace {
/* Every redirect setting points away from the machine's devices and services. */
class RedirectEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The process id keeps two runs at once apart: process 42 gets /tmp/lvgl_tests_42-fb.raw.
        std::string dir = "/tmp/lvgl_tests_" + std::to_string(getpid());
        setenv("LV_LINUX_FBDEV_DEVICE", (dir + "-fb.raw").c_str(), 1);
        setenv("LV_LINUX_EVDEV_POINTER_DEVICE", (dir + "-touch").c_str(), 1);
        setenv("ROBOT_FS_ROOT", (dir + "-root").c_str(), 1);
        setenv("ROBOT_NTP_SERVER", "127.0.0.1:9", 1);
        setenv("ROBOT_PROBE_ADDR", "127.0.0.1:9", 1);
        setenv("ROBOT_MAP_BASE_URL", "http://127.0.0.1:9", 1);
        setenv("ROBOT_CLOCK_FILE", (dir + "-clock").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
};
// Registered during static initialization, so its SetUp runs before the first test; googletest
// owns the object and deletes it.
const ::testing::Environment * const g_env = ::testing::AddGlobalTestEnvironment(new RedirectEnvironment);
}
