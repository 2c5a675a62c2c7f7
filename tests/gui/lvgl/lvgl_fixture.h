// Test fixture: the graphics library on a fake clock, a 320x240 display
// drawn into a memory frame, and a pointer driven by the test.
#pragma once

#include "lvgl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace lvtest {

struct Clock {
    static uint32_t now;
    static uint32_t get() { return now; }
};

struct Touch {
    static lv_point_t point;
    static lv_indev_state_t state;
    static void read(lv_indev_t *, lv_indev_data_t * data)
    {
        data->point = point;
        data->state = state;
    }
};

class LvglTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::now = 1000;
        Touch::state = LV_INDEV_STATE_RELEASED;
        Touch::point = {0, 0};
        lv_init();
        lv_tick_set_cb(Clock::get);
        disp = lv_display_create(320, 240);
        frame.assign(320 * 240, 0);
        lv_display_set_buffers(disp, frame.data(), nullptr, static_cast<uint32_t>(frame.size() * 2),
                               LV_DISPLAY_RENDER_MODE_DIRECT);
        lv_display_set_flush_cb(disp, [](lv_display_t * d, const lv_area_t *, uint8_t *) { lv_display_flush_ready(d); });
        indev = lv_indev_create();
        lv_indev_set_type(indev, LV_INDEV_TYPE_POINTER);
        lv_indev_set_read_cb(indev, Touch::read);
    }

    void TearDown() override
    {
        lv_deinit();
        lv_tick_set_cb(nullptr);
    }

    /* Advance the clock by ms in 1 ms steps, running the timer handler at each. */
    void run(uint32_t ms)
    {
        for(uint32_t i = 0; i < ms; i++) {
            Clock::now++;
            lv_timer_handler();
        }
    }

    void press(int32_t x, int32_t y)
    {
        Touch::point = {x, y};
        Touch::state = LV_INDEV_STATE_PRESSED;
    }

    void release() { Touch::state = LV_INDEV_STATE_RELEASED; }

    /* Press at (x, y) for hold_ms, release, then run on for after_ms. */
    void tap(int32_t x, int32_t y, uint32_t hold_ms, uint32_t after_ms)
    {
        press(x, y);
        run(hold_ms);
        release();
        run(after_ms);
    }

    /* Draw everything now and read one pixel as 0xRRGGBB (RGB565 widened). */
    uint32_t pixel(int32_t x, int32_t y)
    {
        uint16_t c = frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
        uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }

    void refresh() { lv_refr_now(disp); }

    lv_display_t * disp = nullptr;
    lv_indev_t * indev = nullptr;
    std::vector<uint16_t> frame;
};

/* Test name of a table case from its description, for
 * INSTANTIATE_TEST_SUITE_P: "long press still clicks" gives
 * "LongPressStillClicks". */
struct CaseName {
    template<class Case>
    std::string operator()(const ::testing::TestParamInfo<Case> & info) const
    {
        std::string out;
        bool word_start = true;
        for(const char * c = info.param.name; *c; c++) {
            unsigned char ch = static_cast<unsigned char>(*c);
            if(!std::isalnum(ch)) {
                word_start = true;
                continue;
            }
            out += word_start ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
            word_start = false;
        }
        return out;
    }
};

} // namespace lvtest
