/**
 * @file lv_display_private.h
 * The display struct, for drivers.
 */
#ifndef LV_DISPLAY_PRIVATE_H
#define LV_DISPLAY_PRIVATE_H

#include "lv_display.h"
#include "../draw/lv_draw_buf.h"
#include "../misc/lv_anim.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the whole state of one display in a single struct: geometry, draw buffers, areas waiting
   to be redrawn, screens and layers, and the refresh timer. An area handed to lv_inv_area() waits
   here until lv_display_refr_timer(), which finds the display through the timer's user data,
   redraws it. LV_INV_BUF_SIZE sizes both inv_areas and inv_area_joined, so the two arrays share
   their index. */
#define LV_INV_BUF_SIZE 32

struct _lv_display_t {
    int32_t hor_res;
    int32_t ver_res;
    int32_t physical_hor_res;
    int32_t physical_ver_res;
    int32_t offset_x;
    int32_t offset_y;
    uint32_t dpi;

    lv_draw_buf_t * buf_1;
    lv_draw_buf_t * buf_2;
    lv_draw_buf_t * buf_act;
    lv_draw_buf_t _static_buf1;
    lv_draw_buf_t _static_buf2;
    lv_display_flush_cb_t flush_cb;
    lv_display_flush_wait_cb_t flush_wait_cb;
    /* Volatile, so that a loop waiting on it reads it again each time; lv_display_flush_ready()
       may be called from an interrupt. */
    volatile int flushing;
    volatile int flushing_last;
    lv_display_render_mode_t render_mode;
    lv_color_format_t color_format;
    uint32_t antialiasing : 1;
    uint32_t rendering_in_progress : 1;
    uint32_t inv_en_cnt;

    lv_area_t inv_areas[LV_INV_BUF_SIZE];
    uint8_t inv_area_joined[LV_INV_BUF_SIZE];
    uint32_t inv_p;

    lv_obj_t ** screens;
    uint32_t screen_cnt;
    lv_obj_t * act_scr;
    lv_obj_t * prev_scr;
    /* Set apart from act_scr because an animated load makes the new screen active only after its
       delay. */
    lv_obj_t * scr_to_load;
    lv_obj_t * bottom_layer;
    lv_obj_t * top_layer;
    lv_obj_t * sys_layer;
    uint8_t draw_prev_over_act : 1;
    uint8_t del_prev : 1;

    lv_theme_t * theme;
    lv_timer_t * refr_timer;
    lv_event_list_t event_list;
    lv_display_rotation_t rotation;
    void * driver_data;
    void * user_data;
    uint32_t last_activity_time;
    lv_display_t * next;
};
/** The refresh timer's callback (its user data is the display). */
void lv_display_refr_timer(lv_timer_t * timer);
/** Add an area to redraw (NULL: the whole screen). */
void lv_inv_area(lv_display_t * disp, const lv_area_t * area_p);

#ifdef __cplusplus
}
#endif

#endif /* LV_DISPLAY_PRIVATE_H */
