// The desktop window driver, on SDL's dummy video driver (no display needed).
#include "lvgl_fixture.h"

#if LV_USE_SDL
#include <SDL2/SDL.h>
#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Declares an object, so leak recording is off for this thread until the end of the enclosing
// scope. Without the sanitizer the macro is empty.
#define SDL_ALLOCATIONS_NOT_LEAK_CHECKED __lsan::ScopedDisabler lsan_off
#else
#define SDL_ALLOCATIONS_NOT_LEAK_CHECKED
#endif

using lvtest::LvglTest;

namespace {
// Queues the event and returns. Nothing reacts until a later run() lets the driver read SDL's
// queue, and the driver finds the display by the window id.
void push_button(uint32_t type, int x, int y, uint32_t window_id)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.windowID = window_id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}
}

TEST_F(LvglTest, SdlWindowShowsTheScreenAndTheMouseClicks)
{
    /* SDL's video back ends keep some allocations until the process ends. */
    SDL_ALLOCATIONS_NOT_LEAK_CHECKED;
    // Has to be set before the window is created, because SDL picks its video driver when it is
    // initialised.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    lv_display_t * win = lv_sdl_window_create(320, 240);
    ASSERT_NE(win, nullptr);
    lv_tick_set_cb(lvtest::Clock::get); /* the driver set SDL's clock as the tick */
    lv_indev_t * mouse = lv_sdl_mouse_create();
    ASSERT_NE(mouse, nullptr);
    // The mouse was made before win became the default display, so it is tied to win explicitly.
    lv_indev_set_display(mouse, win);
    lv_display_set_default(win);
    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_screen_load(scr);
    lv_obj_t * btn = lv_button_create(scr);
    lv_obj_set_size(btn, 100, 50);
    lv_obj_center(btn);
    static int clicks;
    clicks = 0;
    lv_obj_add_event_cb(btn, [](lv_event_t *) { clicks++; }, LV_EVENT_CLICKED, nullptr);
    run(50);
    SDL_Window * sw = SDL_GetWindowFromID(1);
    uint32_t id = sw ? SDL_GetWindowID(sw) : 1;
    push_button(SDL_MOUSEBUTTONDOWN, 160, 120, id);
    // Lets LVGL see the button held down. If press and release were handled together, it would
    // read a released mouse and report no click.
    run(80);
    push_button(SDL_MOUSEBUTTONUP, 160, 120, id);
    run(80);
    EXPECT_EQ(clicks, 1);
    // LVGL is shut down while SDL is still up, then started again so that it is initialised when
    // the test body returns.
    lv_deinit();
    lv_sdl_quit();
    lv_init();
}
#endif
