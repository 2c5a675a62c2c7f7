// lvgl_demo: a small screen of the graphics layer that takes touches and
// writes the frame.
//   lvgl_demo [--seconds N] [--sdl]
// Display: the frame buffer named by LV_LINUX_FBDEV_DEVICE (a device, or a
// regular file taken as a raw 320x240 RGB565 frame); without it /dev/fb0
// where that device exists, else the file fb.raw in the working directory.
// With --sdl a desktop window. Touch: evdev on LV_LINUX_EVDEV_POINTER_DEVICE
// (default /dev/input/event0), or the mouse in the window.
#include "lvgl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Written by the signal handlers and polled by the main loop; volatile sig_atomic_t is the type a
// handler may store to portably.
volatile std::sig_atomic_t g_stop = 0;
lv_obj_t * g_status;
lv_obj_t * g_counter;
int g_taps;

/* A 48 x 48 disc with a soft edge, RGB565 with an alpha plane. */
uint8_t g_disc_data[48 * 48 * 3];
lv_image_dsc_t g_disc;

// Fills the colour plane, 2 bytes a pixel, then the alpha plane, 1 byte a pixel, which starts at
// byte 48 * 48 * 2 = 4608. It must run before build(), which hands the descriptor to an image
// widget.
void make_disc()
{
    for(int y = 0; y < 48; y++)
        for(int x = 0; x < 48; x++) {
            int i = y * 48 + x;
            // Red grows with x from 0 to 31 and green with y from 0 to 63, the full ranges of
            // their 5 and 6 bits; blue stays at 16.
            uint16_t c = static_cast<uint16_t>(((x * 31 / 47) << 11) | ((y * 63 / 47) << 5) | 0x10);
            // RGB565 pixels are stored low byte first.
            g_disc_data[i * 2] = static_cast<uint8_t>(c & 0xFF);
            g_disc_data[i * 2 + 1] = static_cast<uint8_t>(c >> 8);
            int dx = x - 24, dy = y - 24;
            int d2 = dx * dx + dy * dy;
            // Squared distances avoid a square root. Inside radius 20 the disc is opaque, from
            // radius 24 it is clear, and between them alpha falls linearly in the squared
            // distance: at dx = 21, dy = 0, d2 is 441 and alpha is 255 * 135 / 176 = 195.
            g_disc_data[48 * 48 * 2 + i] = d2 < 20 * 20 ? 255 : d2 < 24 * 24 ? static_cast<uint8_t>(255 * (24 * 24 - d2) / (24 * 24 - 20 * 20)) : 0;
        }
    g_disc.header.magic = LV_IMAGE_HEADER_MAGIC;
    g_disc.header.cf = LV_COLOR_FORMAT_RGB565A8;
    g_disc.header.w = 48;
    g_disc.header.h = 48;
    // Bytes in one row of the colour plane: 48 pixels of 2 bytes.
    g_disc.header.stride = 96;
    g_disc.data_size = sizeof(g_disc_data);
    g_disc.data = g_disc_data;
}

// Registered for all events, so it filters by code. That also drops events sent while build() is
// still running, before the two labels exist. LVGL sends CLICKED on release even after a long
// press, so a long press shows "Long press", then "Clicked", and counts as a tap.
void on_button(lv_event_t * e)
{
    lv_event_code_t code = lv_event_get_code(e);
    if(code == LV_EVENT_CLICKED) {
        g_taps++;
        lv_label_set_text_fmt(g_counter, "Taps: %d", g_taps);
        lv_label_set_text(g_status, "Clicked");
    }
    else if(code == LV_EVENT_LONG_PRESSED) {
        lv_label_set_text(g_status, "Long press");
    }
}

void on_gesture(lv_event_t *)
{
    // Indexed by the direction's bit value: left 1, right 2, top 4, bottom 8. The empty strings
    // fill the values between, and the bound check below keeps larger ones out of the table.
    const char * names[] = {"", "left", "right", "", "up", "", "", "", "down"};
    lv_dir_t d = lv_indev_get_gesture_dir(lv_indev_active());
    lv_label_set_text_fmt(g_status, "Swipe %s", d <= LV_DIR_BOTTOM ? names[d] : "?");
}

// The frame buffer to draw into, as the header says.
const char * frame_buffer()
{
    const char * fb = std::getenv("LV_LINUX_FBDEV_DEVICE");
    if(fb && fb[0]) return fb;
    struct stat st;
    // Only a character device counts, so a regular file left at that path is passed over.
    if(stat("/dev/fb0", &st) == 0 && S_ISCHR(st.st_mode)) return "/dev/fb0";
    // Static, so the returned pointer stays valid after the function ends.
    static const char file[] = "fb.raw";
    // Append mode creates the file if it is missing and leaves existing contents alone.
    if(std::FILE * f = std::fopen(file, "ab")) std::fclose(f);
    std::printf("lvgl_demo: no frame-buffer device; drawing into %s (fb2png %s out.png turns it into a picture)\n",
                file, file);
    std::fflush(stdout);
    return file;
}

// Animation callback; v is in tenths of a degree, the unit LVGL uses for image rotation.
void spin(void * img, int32_t v)
{
    lv_image_set_rotation(static_cast<lv_obj_t *>(img), v);
}

void build()
{
    // The theme is set before any widget is made because LVGL applies it to objects as they are
    // created.
    lv_theme_t * th = lv_theme_default_init(lv_display_get_default(), lv_palette_main(LV_PALETTE_BLUE),
                                            lv_palette_main(LV_PALETTE_RED), true, &lv_font_montserrat_14);
    lv_display_set_theme(lv_display_get_default(), th);
    lv_obj_t * scr = lv_obj_create(nullptr);
    // A drag that scrolls an object yields no gesture event, so scrolling is turned off to let
    // swipes through.
    lv_obj_remove_flag(scr, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_add_event_cb(scr, on_gesture, LV_EVENT_GESTURE, nullptr);

    lv_obj_t * title = lv_label_create(scr);
    lv_label_set_text(title, "Graphics layer demo");
    lv_obj_set_style_text_font(title, &lv_font_montserrat_20, 0);
    lv_obj_align(title, LV_ALIGN_TOP_MID, 0, 10);

    lv_obj_t * card = lv_obj_create(scr);
    lv_obj_set_size(card, 140, 110);
    lv_obj_align(card, LV_ALIGN_LEFT_MID, 10, 10);
    lv_obj_set_style_radius(card, 16, 0);
    lv_obj_remove_flag(card, LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_t * disc = lv_image_create(card);
    lv_image_set_src(disc, &g_disc);
    lv_obj_center(disc);
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, disc);
    lv_anim_set_exec_cb(&a, spin);
    // 0 to 3600 is one full turn, taking 4 s; both ends look the same, so the endless repeat shows
    // no jump.
    lv_anim_set_values(&a, 0, 3600);
    lv_anim_set_duration(&a, 4000);
    lv_anim_set_repeat_count(&a, LV_ANIM_REPEAT_INFINITE);
    // LVGL copies the descriptor here, so the local variable may go out of scope.
    lv_anim_start(&a);

    lv_obj_t * btn = lv_button_create(scr);
    lv_obj_set_size(btn, 130, 50);
    lv_obj_align(btn, LV_ALIGN_RIGHT_MID, -15, -20);
    lv_obj_add_event_cb(btn, on_button, LV_EVENT_ALL, nullptr);
    lv_obj_t * bl = lv_label_create(btn);
    lv_label_set_text(bl, "Tap me");
    lv_obj_center(bl);

    g_counter = lv_label_create(scr);
    lv_label_set_text(g_counter, "Taps: 0");
    lv_obj_align(g_counter, LV_ALIGN_RIGHT_MID, -40, 30);

    g_status = lv_label_create(scr);
    lv_label_set_text(g_status, "Touch or swipe");
    lv_obj_set_style_text_color(g_status, lv_palette_main(LV_PALETTE_AMBER), 0);
    lv_obj_align(g_status, LV_ALIGN_BOTTOM_MID, 0, -12);

    lv_screen_load(scr);
}
} // namespace

int main(int argc, char ** argv)
{
    long seconds = -1;
    bool sdl = false;
    for(int i = 1; i < argc; i++) {
        // Without a value after it, --seconds falls through to the usage message. The default of
        // -1, like any negative value, means run until a signal.
        if(std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::strtol(argv[++i], nullptr, 10);
        else if(std::strcmp(argv[i], "--sdl") == 0) sdl = true;
        else {
            std::fprintf(stderr, "usage: lvgl_demo [--seconds N] [--sdl]\n");
            return 2;
        }
    }
    // The handlers only set the flag; the loop then ends and lv_deinit() runs in normal context.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });

    lv_init();
    if(sdl) {
#if LV_USE_SDL
        lv_sdl_window_create(320, 240);
        lv_sdl_mouse_create();
#else
        std::fprintf(stderr, "lvgl_demo: built without SDL2\n");
        return 1;
#endif
    }
    else {
        // The display comes first because a new input device attaches to the default display.
        lv_display_t * disp = lv_linux_fbdev_create();
        lv_linux_fbdev_set_file(disp, frame_buffer());
        const char * touch = std::getenv("LV_LINUX_EVDEV_POINTER_DEVICE");
        lv_evdev_create(LV_INDEV_TYPE_POINTER, touch && touch[0] ? touch : "/dev/input/event0");
    }
    make_disc();
    build();
    uint32_t start = lv_tick_get();
    // Elapsed time is compared in milliseconds: --seconds 2 ends the loop once 2000 ms have
    // passed.
    while(!g_stop && (seconds < 0 || lv_tick_elaps(start) < static_cast<uint32_t>(seconds) * 1000u)) {
        lv_timer_handler();
        usleep(1000);
    }
    lv_deinit();
    return 0;
}
