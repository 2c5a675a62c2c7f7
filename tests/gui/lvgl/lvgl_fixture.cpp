#include "lvgl_fixture.h"

namespace lvtest {
uint32_t Clock::now = 0;
lv_point_t Touch::point = {0, 0};
lv_indev_state_t Touch::state = LV_INDEV_STATE_RELEASED;
}
