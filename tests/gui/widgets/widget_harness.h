// A headless display (320 x 240 RGB565 in memory), a scripted touch pointer
// and a clock that tests advance by hand, for driving widgets as a user would.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lvgl.h"

namespace widget_test {

struct Pointer {
    lv_point_t point{0, 0};
    bool pressed = false;
};

class Harness {
public:
    static constexpr int kW = 320;
    static constexpr int kH = 240;

    Harness()
    {
        lv_init();
        lv_log_register_print_cb(&Harness::log_cb);
        warnings().clear();
        disp_ = lv_display_create(kW, kH);
        lv_display_set_color_format(disp_, LV_COLOR_FORMAT_RGB565);
        draw_buf_.assign(kW * kH * 2, 0);
        frame().assign(kW * kH, 0);
        lv_display_set_buffers(disp_, draw_buf_.data(), nullptr, draw_buf_.size(), LV_DISPLAY_RENDER_MODE_FULL);
        lv_display_set_flush_cb(disp_, &Harness::flush_cb);
        indev_ = lv_indev_create();
        lv_indev_set_type(indev_, LV_INDEV_TYPE_POINTER);
        lv_indev_set_read_cb(indev_, &Harness::read_cb);
        pointer() = Pointer{};
    }

    ~Harness() { lv_deinit(); }

    /** Let `ms` milliseconds pass in 5 ms steps, running timers (input, refresh). */
    void run(uint32_t ms)
    {
        for(uint32_t t = 0; t < ms; t += 5) {
            lv_tick_inc(5);
            lv_timer_handler();
        }
    }

    void press(int32_t x, int32_t y)
    {
        pointer().point = {x, y};
        pointer().pressed = true;
        run(50);
    }

    void move(int32_t x, int32_t y)
    {
        pointer().point = {x, y};
        run(50);
    }

    void release()
    {
        pointer().pressed = false;
        run(50);
    }

    void tap(int32_t x, int32_t y)
    {
        press(x, y);
        release();
    }

    /** Render now and return the pixel (RGB565) at x, y. */
    uint16_t pixel(int32_t x, int32_t y)
    {
        return render()[y * kW + x];
    }

    /** Render the whole screen now and return its pixels (RGB565, rows of kW). */
    const std::vector<uint16_t> & render()
    {
        lv_obj_invalidate(lv_screen_active());
        lv_refr_now(disp_);
        return frame();
    }

    static uint16_t rgb565(uint32_t hex)
    {
        return (uint16_t)((((hex >> 16) & 0xF8) << 8) | (((hex >> 8) & 0xFC) << 3) | ((hex & 0xFF) >> 3));
    }

    static std::vector<std::string> & warnings()
    {
        static std::vector<std::string> w;
        return w;
    }

    static Pointer & pointer()
    {
        static Pointer p;
        return p;
    }

    lv_indev_t * indev() { return indev_; }

private:
    static std::vector<uint16_t> & frame()
    {
        static std::vector<uint16_t> f;
        return f;
    }

    static void flush_cb(lv_display_t * disp, const lv_area_t * area, uint8_t * px_map)
    {
        int32_t w = area->x2 - area->x1 + 1;
        for(int32_t y = area->y1; y <= area->y2; y++) {
            std::memcpy(&frame()[y * kW + area->x1], px_map + (size_t)(y - area->y1) * w * 2, (size_t)w * 2);
        }
        lv_display_flush_ready(disp);
    }

    static void read_cb(lv_indev_t *, lv_indev_data_t * data)
    {
        data->point = pointer().point;
        data->state = pointer().pressed ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
    }

    static void log_cb(lv_log_level_t level, const char * buf)
    {
        if(level >= LV_LOG_LEVEL_WARN) warnings().push_back(buf);
    }

    lv_display_t * disp_ = nullptr;
    lv_indev_t * indev_ = nullptr;
    std::vector<uint8_t> draw_buf_;
};

/** Counts the events of one code on an object. */
struct EventCounter {
    int count = 0;
    void attach(lv_obj_t * obj, lv_event_code_t code)
    {
        lv_obj_add_event_cb(obj, [](lv_event_t * e) { static_cast<EventCounter *>(lv_event_get_user_data(e))->count++; },
                            code, this);
    }
};

/** Centre of an object on the screen. */
inline lv_point_t centre(lv_obj_t * obj)
{
    lv_obj_update_layout(obj);
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    return {(a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2};
}

}  // namespace widget_test
