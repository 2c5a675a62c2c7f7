/**
 * @file lv_sdl.cpp
 * SDL2 desktop window as a display, and its mouse as a pointer. Events are
 * polled by a timer; closing the last window ends the process.
 */
#include "../../lv_internal.h"
#include "lv_sdl_window.h"
#include "lv_sdl_mouse.h"

#include <SDL2/SDL.h>

#include <new>
#include <stdlib.h>

namespace {
// Shows LVGL displays in SDL windows and feeds the mouse back as an input device. Each display
// carries a Window as its driver data; LVGL draws into that window's frame memory, and the last
// flush of a refresh uploads the frame and presents it. One timer, shared by the windows, drains
// SDL's event queue, finds the display by window id and stores the pointer in the shared Mouse,
// which the input device's read callback copies out. The timer starts with the first window and is
// deleted with the last.
struct Window {
    SDL_Window * window = nullptr;
    SDL_Renderer * renderer = nullptr;
    SDL_Texture * texture = nullptr;
    uint8_t * fb = nullptr;
    // Window pixels per display pixel. It must not be 0, since the event code divides by it;
    // lv_sdl_window_set_zoom() refuses that value.
    uint8_t zoom = 1;
    uint32_t id = 0;
};

// Last known pointer in display pixels. It is kept between events because LVGL reads the input
// device at its own pace.
struct Mouse {
    lv_point_t point{0, 0};
    lv_indev_state_t state = LV_INDEV_STATE_RELEASED;
};

lv_timer_t * g_event_timer = nullptr;
int g_windows = 0;
Mouse * g_mouse = nullptr;

Window * win(lv_display_t * disp)
{
    return static_cast<Window *>(lv_display_get_driver_data(disp));
}

// Returns null when no display owns the window id, as can happen for an event still queued after
// its window was destroyed.
lv_display_t * disp_of(uint32_t id)
{
    for(lv_display_t * d = lv_display_get_next(nullptr); d; d = lv_display_get_next(d)) {
        Window * w = win(d);
        if(d->flush_cb && w && w->id == id && w->window) return d;
    }
    return nullptr;
}

void present(lv_display_t * disp)
{
    Window * w = win(disp);
    // The pitch is hor_res * 2 bytes, matching the RGB565 texture. The copy below, given no
    // rectangles, stretches the texture over the whole window, and this is where the zoom takes
    // effect.
    SDL_UpdateTexture(w->texture, nullptr, w->fb, disp->hor_res * 2);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    SDL_RenderPresent(w->renderer);
}

void flush_cb(lv_display_t * disp, const lv_area_t *, uint8_t *)
{
    // The area and pixel arguments are not needed: in direct mode the frame memory already holds
    // every area once the last one arrives.
    if(lv_display_flush_is_last(disp)) present(disp);
    lv_display_flush_ready(disp);
}

void event_timer_cb(lv_timer_t *)
{
    SDL_Event e;
    while(SDL_PollEvent(&e)) {
        switch(e.type) {
            case SDL_QUIT:
                // LVGL goes down first, so that delete callbacks run from here still find SDL
                // working.
                lv_deinit();
                SDL_Quit();
                exit(0);
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if(g_mouse == nullptr) break;
                uint32_t id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
                lv_display_t * d = disp_of(id);
                // An event from an unknown window keeps its coordinates unscaled.
                int zoom = d ? win(d)->zoom : 1;
                if(e.type == SDL_MOUSEMOTION) {
                    // Back to display pixels: at zoom 2, window x 301 gives 150.
                    g_mouse->point.x = e.motion.x / zoom;
                    g_mouse->point.y = e.motion.y / zoom;
                }
                else if(e.button.button == SDL_BUTTON_LEFT) {
                    // The position is taken from the click as well, so a press lands in the right
                    // place even if no motion came before it. Other buttons change nothing.
                    g_mouse->point.x = e.button.x / zoom;
                    g_mouse->point.y = e.button.y / zoom;
                    g_mouse->state = e.type == SDL_MOUSEBUTTONDOWN ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
                }
                break;
            }
            case SDL_WINDOWEVENT: {
                lv_display_t * d = disp_of(e.window.windowID);
                // The stored frame is shown again without asking LVGL to redraw.
                if(d && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                    present(d);
                break;
            }
            default:
                break;
        }
    }
}

void window_delete_cb(lv_event_t * e)
{
    lv_display_t * disp = static_cast<lv_display_t *>(lv_event_get_current_target(e));
    Window * w = win(disp);
    if(w == nullptr) return;
    // Children go before their parents: destroying the renderer also frees its textures, so the
    // texture could not be destroyed after it.
    if(w->texture) SDL_DestroyTexture(w->texture);
    if(w->renderer) SDL_DestroyRenderer(w->renderer);
    if(w->window) SDL_DestroyWindow(w->window);
    lv_free(w->fb);
    lv_free(w);
    lv_display_set_driver_data(disp, nullptr);
    if(--g_windows == 0 && g_event_timer) {
        lv_timer_delete(g_event_timer);
        g_event_timer = nullptr;
    }
}

void mouse_read(lv_indev_t *, lv_indev_data_t * data)
{
    if(g_mouse == nullptr) return;
    data->point = g_mouse->point;
    data->state = g_mouse->state;
}

void mouse_delete_cb(lv_event_t *)
{
    lv_free(g_mouse);
    // A null pointer tells the event timer and mouse_read() that there is no mouse.
    g_mouse = nullptr;
}
} // namespace

lv_display_t * lv_sdl_window_create(int32_t hor_res, int32_t ver_res)
{
    // Only the call that starts SDL video also sets the tick source; later windows skip both.
    if(!SDL_WasInit(SDL_INIT_VIDEO)) {
        if(SDL_Init(SDL_INIT_VIDEO) != 0) {
            LV_LOG_ERROR("SDL_Init failed: %s", SDL_GetError());
            return nullptr;
        }
        /* as LVGL's driver does: SDL's clock becomes the tick source */
        lv_tick_set_cb(SDL_GetTicks);
    }
    Window * w = static_cast<Window *>(lv_malloc_zeroed(sizeof(Window)));
    if(w == nullptr) return nullptr;
    // Zeroed memory is not enough, because the member initialisers, such as the zoom of 1, are
    // applied by the constructor.
    new(w) Window();
    w->zoom = 1;
    w->window = SDL_CreateWindow("Desk robot", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, hor_res, ver_res, 0);
    if(w->window == nullptr) {
        LV_LOG_ERROR("SDL_CreateWindow failed: %s", SDL_GetError());
        lv_free(w);
        return nullptr;
    }
    // SDL events name their window by this id, which disp_of() compares.
    w->id = SDL_GetWindowID(w->window);
    w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if(w->renderer) w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, hor_res, ver_res);
    if(w->renderer == nullptr || w->texture == nullptr) {
        LV_LOG_ERROR("SDL renderer failed: %s", SDL_GetError());
        if(w->renderer) SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->window);
        lv_free(w);
        return nullptr;
    }
    uint32_t size = static_cast<uint32_t>(hor_res * ver_res * 2);
    w->fb = static_cast<uint8_t *>(lv_malloc_zeroed(size));
    if(w->fb == nullptr) {
        SDL_DestroyTexture(w->texture);
        SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->window);
        lv_free(w);
        return nullptr;
    }
    lv_display_t * disp = lv_display_create(hor_res, ver_res);
    if(disp == nullptr) {
        lv_free(w->fb);
        SDL_DestroyTexture(w->texture);
        SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->window);
        lv_free(w);
        return nullptr;
    }
    lv_display_set_driver_data(disp, w);
    lv_display_set_buffers(disp, w->fb, nullptr, size, LV_DISPLAY_RENDER_MODE_DIRECT);
    lv_display_set_flush_cb(disp, flush_cb);
    lv_display_add_event_cb(disp, window_delete_cb, LV_EVENT_DELETE, nullptr);
    g_windows++;
    if(g_event_timer == nullptr) g_event_timer = lv_timer_create(event_timer_cb, 5, nullptr);
    return disp;
}

void lv_sdl_window_set_resizeable(lv_display_t * disp, bool value)
{
    Window * w = win(disp);
    if(w) SDL_SetWindowResizable(w->window, value ? SDL_TRUE : SDL_FALSE);
}

void lv_sdl_window_set_zoom(lv_display_t * disp, uint8_t zoom)
{
    Window * w = win(disp);
    if(w == nullptr || zoom == 0) return;
    w->zoom = zoom;
    // Only the window grows; resolution and frame memory stay as they are. A 320 x 240 display at
    // zoom 2 gets a 640 x 480 window, and the size event that follows presents the frame again.
    SDL_SetWindowSize(w->window, disp->hor_res * zoom, disp->ver_res * zoom);
}

uint8_t lv_sdl_window_get_zoom(lv_display_t * disp)
{
    Window * w = win(disp);
    return w ? w->zoom : 1;
}

void lv_sdl_window_set_title(lv_display_t * disp, const char * title)
{
    Window * w = win(disp);
    if(w) SDL_SetWindowTitle(w->window, title);
}

void * lv_sdl_window_get_renderer(lv_display_t * disp)
{
    Window * w = win(disp);
    return w ? w->renderer : nullptr;
}

void lv_sdl_quit(void)
{
    // Shuts down all of SDL, not just one window.
    SDL_Quit();
}

lv_indev_t * lv_sdl_mouse_create(void)
{
    // Pointer state is shared, so a further call reuses what is there.
    if(g_mouse == nullptr) {
        g_mouse = static_cast<Mouse *>(lv_malloc_zeroed(sizeof(Mouse)));
        if(g_mouse == nullptr) return nullptr;
        new(g_mouse) Mouse();
    }
    lv_indev_t * indev = lv_indev_create();
    if(indev == nullptr) return nullptr;
    lv_indev_set_type(indev, LV_INDEV_TYPE_POINTER);
    lv_indev_set_read_cb(indev, mouse_read);
    lv_indev_add_event_cb(indev, mouse_delete_cb, LV_EVENT_DELETE, nullptr);
    return indev;
}
