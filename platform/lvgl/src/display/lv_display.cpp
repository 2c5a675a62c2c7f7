/**
 * @file lv_display.cpp
 * Displays, screens, screen load animations and the refresh.
 */
#include "../lv_internal.h"

#include <string.h>

namespace {
// Keeps the linked list of displays and the default one, switches screens with or without
// animation, and redraws what has been invalidated. Changes reach lv_inv_area, which collects
// clipped areas per display; refresh, run by the timer or lv_refr_now, updates the layout, joins
// areas, renders them into the active buffer and hands them to the flush callback. A screen load
// moves through scr_to_load, act_scr and prev_scr, which drawing reads to decide what is shown.
// Most public functions accept NULL for the default display, so one has to exist before the
// setters are used.
lv_display_t * g_disp_head = nullptr;
lv_display_t * g_disp_default = nullptr;

// True for the types where only the old screen moves or fades. It must then be drawn above the new
// one, or the new screen would hide the effect.
bool is_out_anim(lv_screen_load_anim_t a)
{
    return a == LV_SCR_LOAD_ANIM_FADE_OUT || a == LV_SCR_LOAD_ANIM_OUT_LEFT || a == LV_SCR_LOAD_ANIM_OUT_RIGHT ||
           a == LV_SCR_LOAD_ANIM_OUT_TOP || a == LV_SCR_LOAD_ANIM_OUT_BOTTOM;
}

void set_x_anim(void * obj, int32_t v) { lv_obj_set_x(static_cast<lv_obj_t *>(obj), v); }
void set_y_anim(void * obj, int32_t v) { lv_obj_set_y(static_cast<lv_obj_t *>(obj), v); }
// Selector 0 is the main part in its default state. The same selector is used when the local
// opacity is removed after a load, so the two must stay in step.
void set_opa_anim(void * obj, int32_t v) { lv_obj_set_style_opa(static_cast<lv_obj_t *>(obj), static_cast<lv_opa_t>(v), 0); }

// Switches screens in one step, without deleting the old one; that is left to the caller. Start
// events go out while the old screen is still active, and the loaded and unloaded events after
// act_scr has changed, so handlers can rely on the active screen matching the event.
void scr_load_internal(lv_obj_t * scr)
{
    lv_display_t * d = lv_obj_get_display(scr);
    if(d == nullptr) return;
    lv_obj_t * old = d->act_scr;
    if(old) lv_obj_send_event(old, LV_EVENT_SCREEN_UNLOAD_START, nullptr);
    lv_obj_send_event(scr, LV_EVENT_SCREEN_LOAD_START, nullptr);
    d->act_scr = scr;
    d->scr_to_load = nullptr;
    lv_obj_send_event(scr, LV_EVENT_SCREEN_LOADED, nullptr);
    if(old) lv_obj_send_event(old, LV_EVENT_SCREEN_UNLOADED, nullptr);
    lv_obj_invalidate(scr);
}

/* The new screen's animation begins: it becomes the active one. */
void scr_load_anim_start(lv_anim_t * a)
{
    lv_obj_t * scr = static_cast<lv_obj_t *>(a->var);
    lv_display_t * d = lv_obj_get_display(scr);
    // From here until completion both screens are drawn. If the old screen was deleted during the
    // delay, lv_display_remove_screen has cleared act_scr and prev_scr simply becomes null.
    d->prev_scr = d->act_scr;
    d->act_scr = scr;
    lv_obj_send_event(d->act_scr, LV_EVENT_SCREEN_LOAD_START, nullptr);
}

/* The new screen's animation ended: the load is complete. */
void scr_anim_completed(lv_anim_t * a)
{
    lv_obj_t * var = static_cast<lv_obj_t *>(a->var);
    lv_display_t * d = lv_obj_get_display(var);
    if(d == nullptr) return;
    lv_obj_send_event(d->act_scr, LV_EVENT_SCREEN_LOADED, nullptr);
    if(d->prev_scr) lv_obj_send_event(d->prev_scr, LV_EVENT_SCREEN_UNLOADED, nullptr);
    // Deletion comes after the unloaded event, so its handlers still receive a live object.
    // Without auto delete the old screen stays in the display's list and can be loaded again.
    if(d->prev_scr && d->del_prev) lv_obj_delete(d->prev_scr);
    d->prev_scr = nullptr;
    d->draw_prev_over_act = 0;
    d->scr_to_load = nullptr;
    // The fade-in leaves a local opacity on the screen; removing it lets the screen's own styles
    // decide again.
    lv_obj_remove_local_style_prop(var, LV_STYLE_OPA, 0);
    if(d->act_scr) lv_obj_invalidate(d->act_scr);
}

// Merges invalid areas in place to avoid drawing shared pixels twice. A merged area j is only
// flagged in inv_area_joined and keeps its slot, so indexes stay stable and later loops must skip
// flagged entries. The passes repeat because a grown area may now meet one it missed before; they
// end because each join flags one more entry.
void area_join_all(lv_display_t * d)
{
    bool joined;
    do {
        joined = false;
        for(uint32_t i = 0; i < d->inv_p; i++) {
            if(d->inv_area_joined[i]) continue;
            for(uint32_t j = 0; j < d->inv_p; j++) {
                if(i == j || d->inv_area_joined[j]) continue;
                lv_area_t a = d->inv_areas[i], b = d->inv_areas[j];
                lv_area_t probe = a;
                lv_area_increase(&probe, 1, 1);
                if(!lv_area_is_on(&probe, &b)) continue;
                lv_area_t u;
                lv_area_join(&u, &a, &b);
                // Joining must save pixels. Two 10x10 areas at x 0..9 and 5..14 on the same rows
                // have a union of 150 against 200 and are joined; at x 0..9 and 10..19 it is 200
                // against 200, so they stay separate.
                if(lv_area_get_size(&u) < lv_area_get_size(&a) + lv_area_get_size(&b)) {
                    d->inv_areas[i] = u;
                    d->inv_area_joined[j] = 1;
                    joined = true;
                }
            }
        }
    } while(joined);
}

// Blocks until the driver has finished with the buffer, because the next area is drawn into the
// same memory. A wait callback is expected to return only when the transfer is done, and the flag
// is then cleared here on its behalf.
void wait_flush(lv_display_t * d)
{
    if(!d->flushing) return;
    if(d->flush_wait_cb) {
        d->flush_wait_cb(d);
        d->flushing = 0;
        return;
    }
    uint32_t start = lv_tick_get();
    while(d->flushing) {
        // After more than 1000 ms the wait is given up, so a driver that never reports back slows
        // the display instead of hanging the program.
        if(lv_tick_elaps(start) > 1000) {
            LV_LOG_WARN("flush callback did not call lv_display_flush_ready");
            d->flushing = 0;
            break;
        }
    }
}

// Paints from back to front: bottom layer, the two screens, top layer, system layer. The clip area
// is put back after every redraw so that a change made while drawing one tree does not cut off the
// next.
void draw_screens(lv_display_t * d, lv_layer_t * layer)
{
    lv_area_t clip = layer->_clip_area;
    if(d->bottom_layer) lv_obj_redraw(layer, d->bottom_layer);
    layer->_clip_area = clip;
    lv_obj_t * first = d->prev_scr;
    lv_obj_t * second = d->act_scr;
    // While an out animation is still in its delay this flag is already set but prev_scr is null;
    // the active screen is then drawn as the first one and the second is skipped.
    if(d->draw_prev_over_act) {
        first = d->act_scr;
        second = d->prev_scr;
    }
    if(first) lv_obj_redraw(layer, first);
    layer->_clip_area = clip;
    if(second) lv_obj_redraw(layer, second);
    layer->_clip_area = clip;
    if(d->top_layer) lv_obj_redraw(layer, d->top_layer);
    layer->_clip_area = clip;
    if(d->sys_layer) lv_obj_redraw(layer, d->sys_layer);
    layer->_clip_area = clip;
}

/* Draw one area into the buffer, whose first row is buf_y1. */
void render(lv_display_t * d, lv_draw_buf_t * buf, const lv_area_t * buf_area, const lv_area_t * area)
{
    lv_layer_t layer;
    lv_layer_init(&layer);
    layer.draw_buf = buf;
    layer.buf_area = *buf_area;
    layer.color_format = d->color_format;
    layer._clip_area = *area;
    layer.send_task_events = true;
    // Clearing works in buffer coordinates, so the area is shifted by the buffer's origin. For a
    // band at y 48..71 whose buffer also starts at y 48, the cleared rows are 0..23; for a
    // full-frame buffer the origin is 0 and nothing shifts.
    lv_area_t rel = *area;
    lv_area_move(&rel, -buf_area->x1, -buf_area->y1);
    // Old pixels are wiped first because the buffer is reused, and transparent parts of the
    // screens would otherwise show what was drawn there before.
    lv_draw_buf_clear(buf, &rel);
    draw_screens(d, &layer);
}

// Draws and flushes the pending areas of one display. Partial mode cuts each area into bands that
// fit the buffer; the other modes draw at the final position in a full-frame buffer and differ in
// how they flush.
void refresh(lv_display_t * d)
{
    // Layout comes before the area list is read, since moving or resizing objects can invalidate
    // more areas.
    lv_display_update_layout(d);
    // With no buffer or no flush callback the pending areas are dropped, not kept for later.
    if(d->inv_p == 0 || d->buf_act == nullptr || d->flush_cb == nullptr) {
        d->inv_p = 0;
        return;
    }
    lv_display_send_event(d, LV_EVENT_REFR_START, nullptr);
    area_join_all(d);
    d->rendering_in_progress = 1;
    // Index of the last area that survived joining, needed so that only the final flush of this
    // refresh is marked as last.
    uint32_t last = 0;
    for(uint32_t i = 0; i < d->inv_p; i++)
        if(!d->inv_area_joined[i]) last = i;

    lv_area_t full = {0, 0, d->hor_res - 1, d->ver_res - 1};
    if(d->render_mode == LV_DISPLAY_RENDER_MODE_PARTIAL) {
        uint32_t stride = lv_draw_buf_width_to_stride(static_cast<uint32_t>(d->hor_res), d->color_format);
        int32_t max_rows = static_cast<int32_t>(d->buf_act->data_size / stride);
        for(uint32_t i = 0; i < d->inv_p; i++) {
            if(d->inv_area_joined[i]) continue;
            lv_area_t a = d->inv_areas[i];
            int32_t w = lv_area_get_width(&a);
            uint32_t astride = lv_draw_buf_width_to_stride(static_cast<uint32_t>(w), d->color_format);
            // A narrow area gets more rows out of the same bytes. With 6400 bytes and a full
            // stride of 640, max_rows is 10; an area with a stride of 200 gets 32 rows, which is
            // above 10 * 3, so it falls back to 10. Either count fits the buffer.
            int32_t rows = static_cast<int32_t>(d->buf_act->data_size / astride);
            if(rows > max_rows * static_cast<int32_t>(stride / astride)) rows = max_rows;
            // An area at y 0..99 with 24 rows per band is drawn as 0..23, 24..47, 48..71, 72..95
            // and 96..99; LV_MIN trims the last one.
            for(int32_t y = a.y1; y <= a.y2; y += rows) {
                lv_area_t band = {a.x1, y, a.x2, LV_MIN(a.y2, y + rows - 1)};
                // The copy changes only the header, so the band is packed at its own width while
                // the pixels still go into buf_act's memory. The real buffer keeps its full-width
                // header for the next area.
                lv_draw_buf_t tmp = *d->buf_act;
                tmp.header.w = static_cast<uint16_t>(w);
                tmp.header.h = static_cast<uint16_t>(lv_area_get_height(&band));
                tmp.header.stride = static_cast<uint16_t>(astride);
                render(d, &tmp, &band, &band);
                // Raised before the callback, because a driver may call lv_display_flush_ready
                // from inside it. Setting it afterwards would undo that call and make wait_flush
                // run into its timeout.
                d->flushing = 1;
                // Both tests are needed: it must be the last remaining area and also that area's
                // bottom band.
                d->flushing_last = (i == last && band.y2 == a.y2) ? 1 : 0;
                d->flush_cb(d, &band, d->buf_act->data);
                wait_flush(d);
            }
        }
    }
    else {
        for(uint32_t i = 0; i < d->inv_p; i++) {
            if(d->inv_area_joined[i]) continue;
            render(d, d->buf_act, &full, &d->inv_areas[i]);
            if(d->render_mode == LV_DISPLAY_RENDER_MODE_DIRECT) {
                d->flushing = 1;
                d->flushing_last = i == last ? 1 : 0;
                // The pointer is the start of the whole frame, not of the area, so the callback
                // has to find the area's pixels through its coordinates and the buffer's stride.
                d->flush_cb(d, &d->inv_areas[i], d->buf_act->data);
                wait_flush(d);
            }
        }
        // Full mode sends the frame once, after all areas are drawn. Pixels outside them are those
        // left in the buffer by earlier refreshes.
        if(d->render_mode == LV_DISPLAY_RENDER_MODE_FULL) {
            d->flushing = 1;
            d->flushing_last = 1;
            d->flush_cb(d, &full, d->buf_act->data);
            wait_flush(d);
        }
    }
    d->rendering_in_progress = 0;
    // The list is emptied before the ready event, so an area invalidated by one of its handlers is
    // kept for the next refresh.
    d->inv_p = 0;
    memset(d->inv_area_joined, 0, sizeof(d->inv_area_joined));
    lv_display_send_event(d, LV_EVENT_REFR_READY, nullptr);
}
} // namespace

/* ---- internal ---- */

lv_display_t * lv_display_get_first(void)
{
    return g_disp_head;
}

// Grows the list by one pointer and marks the layout of everything on the display as outdated, not
// just that of the new screen.
void lv_display_add_screen(lv_display_t * disp, lv_obj_t * scr)
{
    void * n = lv_realloc(disp->screens, (disp->screen_cnt + 1) * sizeof(lv_obj_t *));
    LV_ASSERT_MALLOC(n);
    disp->screens = static_cast<lv_obj_t **>(n);
    disp->screens[disp->screen_cnt++] = scr;
    lv_display_mark_layout_dirty(disp);
}

// Finds the owner by pointer comparison, looking at the active screen and the layers as well as
// the list, because layers are taken out of the list on creation. Returns null if no display has
// it.
lv_display_t * lv_display_of_screen(const lv_obj_t * scr)
{
    for(lv_display_t * d = g_disp_head; d; d = d->next) {
        if(scr == d->act_scr || scr == d->top_layer || scr == d->sys_layer || scr == d->bottom_layer) return d;
        for(uint32_t i = 0; i < d->screen_cnt; i++)
            if(d->screens[i] == scr) return d;
    }
    return nullptr;
}

// Drops every pointer the display holds to the object, so none dangles once it is deleted. It also
// serves for layers, which are not in the list and only have their own pointer cleared.
void lv_display_remove_screen(lv_display_t * disp, lv_obj_t * scr)
{
    for(uint32_t i = 0; i < disp->screen_cnt; i++) {
        if(disp->screens[i] == scr) {
            // Closes the gap and keeps the order: with 4 screens and i = 1, the 2 pointers behind
            // it move down.
            memmove(&disp->screens[i], &disp->screens[i + 1], (disp->screen_cnt - i - 1) * sizeof(lv_obj_t *));
            disp->screen_cnt--;
            break;
        }
    }
    if(disp->act_scr == scr) disp->act_scr = nullptr;
    if(disp->prev_scr == scr) disp->prev_scr = nullptr;
    if(disp->scr_to_load == scr) disp->scr_to_load = nullptr;
    if(disp->top_layer == scr) disp->top_layer = nullptr;
    if(disp->sys_layer == scr) disp->sys_layer = nullptr;
    if(disp->bottom_layer == scr) disp->bottom_layer = nullptr;
}

bool lv_obj_is_layer(const lv_obj_t * obj)
{
    lv_display_t * d = lv_obj_get_display(obj);
    return d && (obj == d->top_layer || obj == d->sys_layer || obj == d->bottom_layer);
}

// Only sets flags; the work is done later by lv_display_update_layout. NULL marks the screens and
// layers of all displays.
void lv_display_mark_layout_dirty(lv_display_t * disp)
{
    for(lv_display_t * d = g_disp_head; d; d = d->next) {
        if(disp && d != disp) continue;
        for(uint32_t i = 0; i < d->screen_cnt; i++) d->screens[i]->scr_layout_inv = 1;
        lv_obj_t * layers[] = {d->bottom_layer, d->top_layer, d->sys_layer};
        for(lv_obj_t * l : layers)
            if(l) l->scr_layout_inv = 1;
    }
}

// Screens that are not shown keep their outdated flag and are skipped here. NULL covers all
// displays.
void lv_display_update_layout(lv_display_t * disp)
{
    /* what the display shows: the screens and the layers */
    for(lv_display_t * d = g_disp_head; d; d = d->next) {
        if(disp && d != disp) continue;
        lv_obj_t * shown[] = {d->act_scr, d->prev_scr, d->bottom_layer, d->top_layer, d->sys_layer};
        for(lv_obj_t * s : shown)
            if(s) lv_obj_update_layout(s);
    }
}

void lv_display_core_deinit(void)
{
    while(g_disp_head) lv_display_delete(g_disp_head);
    g_disp_default = nullptr;
}

/* ---- public ---- */

lv_display_t * lv_display_create(int32_t hor_res, int32_t ver_res)
{
    lv_display_t * d = static_cast<lv_display_t *>(lv_malloc_zeroed(sizeof(lv_display_t)));
    LV_ASSERT_MALLOC(d);
    if(d == nullptr) return nullptr;
    d->hor_res = hor_res;
    d->ver_res = ver_res;
    // Not above zero means not set, and the getters then report the logical resolution.
    d->physical_hor_res = -1;
    d->physical_ver_res = -1;
    d->dpi = LV_DPI_DEF;
    d->color_format = LV_COLOR_FORMAT_RGB565;
    d->antialiasing = 1;
    d->render_mode = LV_DISPLAY_RENDER_MODE_PARTIAL;
    // Invalidation is enabled while this count is above zero, so a new display starts enabled.
    d->inv_en_cnt = 1;
    d->last_activity_time = lv_tick_get();
    d->refr_timer = lv_timer_create(lv_display_refr_timer, LV_DEF_REFR_PERIOD, d);

    // Walking the links themselves appends at the end without a special case for an empty list, so
    // iteration follows creation order.
    lv_display_t ** tail = &g_disp_head;
    while(*tail) tail = &(*tail)->next;
    *tail = d;
    lv_display_t * old_default = g_disp_default;
    // A screen created without a parent goes to the default display, so this one has to be the
    // default while its screens and layers are built.
    g_disp_default = d;

#if LV_USE_THEME_DEFAULT
    // The theme is set before the first lv_obj_create, so it is already there when the screens are
    // made.
    d->theme = lv_theme_default_init(d, lv_palette_main(LV_PALETTE_BLUE), lv_palette_main(LV_PALETTE_RED),
                                     LV_THEME_DEFAULT_DARK, LV_FONT_DEFAULT);
#endif
    d->bottom_layer = lv_obj_create(nullptr);
    d->act_scr = lv_obj_create(nullptr);
    d->top_layer = lv_obj_create(nullptr);
    d->sys_layer = lv_obj_create(nullptr);
    lv_obj_t * layers[] = {d->bottom_layer, d->top_layer, d->sys_layer};
    for(lv_obj_t * l : layers) {
        // Without styles a layer paints no background over the screens below it, and without the
        // clickable flag it does not catch presses meant for them.
        lv_obj_remove_style_all(l);
        lv_obj_remove_flag(l, LV_OBJ_FLAG_CLICKABLE);
        lv_obj_remove_flag(l, LV_OBJ_FLAG_SCROLLABLE);
    }
    /* Layers are not screens: take them out of the screen list. */
    for(lv_obj_t * l : layers) {
        for(uint32_t i = 0; i < d->screen_cnt; i++) {
            if(d->screens[i] == l) {
                memmove(&d->screens[i], &d->screens[i + 1], (d->screen_cnt - i - 1) * sizeof(lv_obj_t *));
                d->screen_cnt--;
                break;
            }
        }
    }
    // A default that existed before is restored; otherwise the new display stays the default.
    if(old_default) g_disp_default = old_default;
    lv_inv_area(d, nullptr);
    return d;
}

// Takes a display apart while it is still in the list, so that its objects can find it as they are
// deleted. Unlinking and freeing come last. The drawing buffers are not freed here and remain the
// caller's.
void lv_display_delete(lv_display_t * disp)
{
    if(disp == nullptr) return;
    lv_display_send_event(disp, LV_EVENT_DELETE, nullptr);
    lv_display_t * old_default = g_disp_default;
    // Made the default for the duration of the teardown, so code run by the deletions that asks
    // for the default display gets this one.
    g_disp_default = disp;
    lv_obj_t * layers[] = {disp->bottom_layer, disp->top_layer, disp->sys_layer};
    for(lv_obj_t * l : layers) {
        if(l) lv_obj_delete(l);
    }
    while(disp->screen_cnt) lv_obj_delete(disp->screens[disp->screen_cnt - 1]);
    g_disp_default = old_default == disp ? nullptr : old_default;
    lv_free(disp->screens);
    lv_timer_delete(disp->refr_timer);
    lv_event_remove_all(&disp->event_list);
    // Input devices outlive the display, so they are detached from it and not left with a pointer
    // to freed memory.
    for(lv_indev_t * i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i))
        if(lv_indev_get_display(i) == disp) lv_indev_set_display(i, nullptr);
    lv_display_t ** pp = &g_disp_head;
    while(*pp && *pp != disp) pp = &(*pp)->next;
    if(*pp) *pp = disp->next;
    // If the deleted display was the default, the first remaining one takes over. This has to
    // follow the unlinking, or the head could still be the display about to be freed. It stays
    // null if none is left.
    if(g_disp_default == nullptr) g_disp_default = g_disp_head;
    lv_free(disp);
}

void lv_display_set_default(lv_display_t * disp) { g_disp_default = disp; }
lv_display_t * lv_display_get_default(void) { return g_disp_default; }
// NULL starts the iteration at the first display.
lv_display_t * lv_display_get_next(lv_display_t * disp) { return disp ? disp->next : g_disp_head; }

// Turns NULL into the default display. The result is still null when there is no display, so
// functions that use it unchecked need one to exist.
static lv_display_t * resolve(const lv_display_t * disp)
{
    return disp ? const_cast<lv_display_t *>(disp) : g_disp_default;
}

// An unchanged size returns early, without redraw or event. The event goes out last, when the new
// size is stored and the layout is already marked.
void lv_display_set_resolution(lv_display_t * disp, int32_t hor_res, int32_t ver_res)
{
    disp = resolve(disp);
    if(disp->hor_res == hor_res && disp->ver_res == ver_res) return;
    disp->hor_res = hor_res;
    disp->ver_res = ver_res;
    lv_display_mark_layout_dirty(disp);
    lv_inv_area(disp, nullptr);
    lv_display_send_event(disp, LV_EVENT_RESOLUTION_CHANGED, nullptr);
}

void lv_display_set_physical_resolution(lv_display_t * disp, int32_t hor_res, int32_t ver_res)
{
    disp = resolve(disp);
    disp->physical_hor_res = hor_res;
    disp->physical_ver_res = ver_res;
}

void lv_display_set_offset(lv_display_t * disp, int32_t x, int32_t y)
{
    disp = resolve(disp);
    disp->offset_x = x;
    disp->offset_y = y;
}

void lv_display_set_rotation(lv_display_t * disp, lv_display_rotation_t rotation) { resolve(disp)->rotation = rotation; }
void lv_display_set_dpi(lv_display_t * disp, int32_t dpi) { resolve(disp)->dpi = static_cast<uint32_t>(dpi); }

int32_t lv_display_get_horizontal_resolution(const lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->hor_res : 0;
}

int32_t lv_display_get_vertical_resolution(const lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->ver_res : 0;
}

// Falls back to the logical width while no physical one is set: a display created as 800 wide
// reports 800 until lv_display_set_physical_resolution is called.
int32_t lv_display_get_physical_horizontal_resolution(const lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? (d->physical_hor_res > 0 ? d->physical_hor_res : d->hor_res) : 0;
}

int32_t lv_display_get_physical_vertical_resolution(const lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? (d->physical_ver_res > 0 ? d->physical_ver_res : d->ver_res) : 0;
}

int32_t lv_display_get_offset_x(const lv_display_t * disp) { return resolve(disp)->offset_x; }
int32_t lv_display_get_offset_y(const lv_display_t * disp) { return resolve(disp)->offset_y; }
lv_display_rotation_t lv_display_get_rotation(lv_display_t * disp) { return resolve(disp)->rotation; }

int32_t lv_display_get_dpi(const lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? static_cast<int32_t>(d->dpi) : LV_DPI_DEF;
}

// Wraps raw memory in the display's own buffer descriptors; buf_size is in bytes per buffer, and
// the memory must stay valid while the display draws. Stride and height come from the resolution
// at the time of the call, so set the resolution first.
void lv_display_set_buffers(lv_display_t * disp, void * buf1, void * buf2, uint32_t buf_size,
                            lv_display_render_mode_t render_mode)
{
    uint32_t w = static_cast<uint32_t>(disp->hor_res);
    uint32_t stride = lv_draw_buf_width_to_stride(w, disp->color_format);
    uint32_t h = stride ? buf_size / stride : 0;
    if(buf1) {
        lv_draw_buf_init(&disp->_static_buf1, w, h, disp->color_format, stride, buf1, buf_size);
        disp->buf_1 = &disp->_static_buf1;
    }
    if(buf2) {
        lv_draw_buf_init(&disp->_static_buf2, w, h, disp->color_format, stride, buf2, buf_size);
        disp->buf_2 = &disp->_static_buf2;
    }
    disp->buf_act = disp->buf_1;
    // Direct and full mode need room for the whole frame. On a 320x240 display with a stride of
    // 640, 15360 bytes hold 24 rows; 24 is below 240, so partial mode is used.
    if(render_mode != LV_DISPLAY_RENDER_MODE_PARTIAL && h < static_cast<uint32_t>(disp->ver_res)) {
        LV_LOG_WARN("buffer too small for a full frame, drawing in bands");
        render_mode = LV_DISPLAY_RENDER_MODE_PARTIAL;
    }
    disp->render_mode = render_mode;
    lv_inv_area(disp, nullptr);
}

// Stores the caller's descriptors by pointer, so they must outlive their use. Unlike
// lv_display_set_buffers, this neither checks the size against the render mode nor requests a
// redraw.
void lv_display_set_draw_buffers(lv_display_t * disp, lv_draw_buf_t * buf1, lv_draw_buf_t * buf2)
{
    disp->buf_1 = buf1;
    disp->buf_2 = buf2;
    disp->buf_act = buf1;
}

void lv_display_set_render_mode(lv_display_t * disp, lv_display_render_mode_t render_mode) { disp->render_mode = render_mode; }
void lv_display_set_flush_cb(lv_display_t * disp, lv_display_flush_cb_t flush_cb) { disp->flush_cb = flush_cb; }
void lv_display_set_flush_wait_cb(lv_display_t * disp, lv_display_flush_wait_cb_t wait_cb) { disp->flush_wait_cb = wait_cb; }

// Other formats only produce a warning; the display stays on RGB565.
void lv_display_set_color_format(lv_display_t * disp, lv_color_format_t color_format)
{
    if(color_format != LV_COLOR_FORMAT_RGB565) LV_LOG_WARN("only RGB565 rendering is supported");
    disp->color_format = LV_COLOR_FORMAT_RGB565;
}

lv_color_format_t lv_display_get_color_format(lv_display_t * disp) { return resolve(disp)->color_format; }
void lv_display_set_antialiasing(lv_display_t * disp, bool en) { resolve(disp)->antialiasing = en ? 1 : 0; }
bool lv_display_get_antialiasing(lv_display_t * disp) { return resolve(disp)->antialiasing; }
// Ends the wait in wait_flush. A driver calls it once the buffer may be overwritten, either within
// the flush callback or later.
void lv_display_flush_ready(lv_display_t * disp) { disp->flushing = 0; }
// Meant to be read during a flush: true only for the final piece of a refresh, for instance to
// switch the panel once per frame.
bool lv_display_flush_is_last(lv_display_t * disp) { return disp->flushing_last != 0; }
bool lv_display_is_double_buffered(lv_display_t * disp) { return disp->buf_2 != nullptr; }
lv_draw_buf_t * lv_display_get_buf_active(lv_display_t * disp) { return resolve(disp)->buf_act; }

lv_obj_t * lv_display_get_screen_active(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->act_scr : nullptr;
}

lv_obj_t * lv_display_get_screen_prev(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->prev_scr : nullptr;
}

lv_obj_t * lv_display_get_layer_top(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->top_layer : nullptr;
}

lv_obj_t * lv_display_get_layer_sys(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->sys_layer : nullptr;
}

lv_obj_t * lv_display_get_layer_bottom(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->bottom_layer : nullptr;
}

lv_obj_t * lv_screen_active(void) { return lv_display_get_screen_active(nullptr); }
lv_obj_t * lv_layer_top(void) { return lv_display_get_layer_top(nullptr); }
lv_obj_t * lv_layer_sys(void) { return lv_display_get_layer_sys(nullptr); }
lv_obj_t * lv_layer_bottom(void) { return lv_display_get_layer_bottom(nullptr); }

void lv_screen_load(lv_obj_t * scr)
{
    lv_screen_load_anim(scr, LV_SCR_LOAD_ANIM_NONE, 0, 0, false);
}

// Starts a screen change, which passes through a delay, the animation and completion. During the
// delay the old screen stays active and only scr_to_load names the new one; scr_load_anim_start
// swaps them, and scr_anim_completed finishes and cleans up. With time and delay both 0 everything
// happens within this call.
void lv_screen_load_anim(lv_obj_t * new_scr, lv_screen_load_anim_t anim_type, uint32_t time, uint32_t delay,
                         bool auto_del)
{
    lv_display_t * d = lv_obj_get_display(new_scr);
    if(d == nullptr) return;
    lv_obj_t * act = d->act_scr;
    // Asking again for the screen that is active or already on its way changes nothing, so its
    // running animation is not restarted.
    if(act == new_scr || d->scr_to_load == new_scr) return;

    /* A load whose animation has not begun yet completes at once. */
    if(d->scr_to_load && act != d->scr_to_load) {
        // Kept in a local because scr_load_internal clears scr_to_load, while the steps after it
        // still need the screen.
        lv_obj_t * pending = d->scr_to_load;
        scr_load_internal(pending);
        lv_anim_delete(pending, nullptr);
        lv_obj_set_pos(pending, 0, 0);
        lv_obj_remove_local_style_prop(pending, LV_STYLE_OPA, 0);
        d->prev_scr = nullptr;
        d->draw_prev_over_act = 0;
        d->scr_to_load = nullptr;
        // The pending screen is now the active one, so it is the screen that leaves in the new
        // change.
        act = d->act_scr;
    }
    /* The screen an animation is still taking out goes now, without its events. */
    if(d->prev_scr && d->del_prev) {
        lv_obj_t * prev = d->prev_scr;
        d->prev_scr = nullptr;
        lv_obj_delete(prev);
    }
    d->scr_to_load = new_scr;
    // The drawing order and the deletion choice are stored on the display because the draw code
    // and the completion callback read them after this function has returned.
    d->draw_prev_over_act = is_out_anim(anim_type) ? 1 : 0;
    d->del_prev = auto_del ? 1 : 0;

    /* no other animation on the screens, both in their normal place */
    lv_anim_delete(new_scr, nullptr);
    if(d->act_scr) lv_anim_delete(d->act_scr, nullptr);
    lv_obj_set_pos(new_scr, 0, 0);
    lv_obj_remove_local_style_prop(new_scr, LV_STYLE_OPA, 0);
    if(d->act_scr) {
        lv_obj_set_pos(d->act_scr, 0, 0);
        lv_obj_remove_local_style_prop(d->act_scr, LV_STYLE_OPA, 0);
    }

    // The old screen is deleted only after the switch, when its unloaded event has been sent.
    if(time == 0 && delay == 0) {
        scr_load_internal(new_scr);
        if(auto_del && act) lv_obj_delete(act);
        return;
    }

    int32_t w = d->hor_res, h = d->ver_res;
    lv_anim_t a_new, a_old;
    lv_anim_init(&a_new);
    lv_anim_set_var(&a_new, new_scr);
    lv_anim_set_start_cb(&a_new, scr_load_anim_start);
    lv_anim_set_completed_cb(&a_new, scr_anim_completed);
    lv_anim_set_duration(&a_new, time);
    lv_anim_set_delay(&a_new, delay);

    // Same duration and delay as the new screen's animation, so both move in step. Types that give
    // it no exec callback leave the old screen where it is.
    lv_anim_init(&a_old);
    lv_anim_set_var(&a_old, d->act_scr);
    lv_anim_set_duration(&a_old, time);
    lv_anim_set_delay(&a_old, delay);

    switch(anim_type) {
        case LV_SCR_LOAD_ANIM_NONE:
            /* only the delay: the values stay */
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, 0, 0);
            break;
        // LEFT names the direction of travel: on a 320 wide display the new screen starts at x =
        // 320, just outside the right edge, and slides to 0. RIGHT starts at -320; TOP and BOTTOM
        // do the same with the height.
        case LV_SCR_LOAD_ANIM_OVER_LEFT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, w, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_RIGHT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, -w, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_TOP:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, h, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_BOTTOM:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, -h, 0);
            break;
        // Both screens travel by a full width, so their edges stay together: the new one from 320
        // to 0 while the old one goes from 0 to -320.
        case LV_SCR_LOAD_ANIM_MOVE_LEFT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, w, 0);
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, -w);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_RIGHT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, -w, 0);
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, w);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_TOP:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, h, 0);
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, -h);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_BOTTOM:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, -h, 0);
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, h);
            break;
        case LV_SCR_LOAD_ANIM_FADE_IN:
            lv_anim_set_exec_cb(&a_new, set_opa_anim);
            lv_anim_set_values(&a_new, LV_OPA_TRANSP, LV_OPA_COVER);
            break;
        // The new screen's animation has no exec callback here or in the OUT cases. It still runs
        // for the delay and duration, because its start and completed callbacks carry out the
        // switch.
        case LV_SCR_LOAD_ANIM_FADE_OUT:
            lv_anim_set_exec_cb(&a_old, set_opa_anim);
            lv_anim_set_values(&a_old, LV_OPA_COVER, LV_OPA_TRANSP);
            break;
        case LV_SCR_LOAD_ANIM_OUT_LEFT:
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, -w);
            break;
        case LV_SCR_LOAD_ANIM_OUT_RIGHT:
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, w);
            break;
        case LV_SCR_LOAD_ANIM_OUT_TOP:
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, -h);
            break;
        case LV_SCR_LOAD_ANIM_OUT_BOTTOM:
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, h);
            break;
    }
    /* the old screen starts leaving now; the new one arrives with the animation's first step */
    if(act) lv_obj_send_event(act, LV_EVENT_SCREEN_UNLOAD_START, nullptr);
    lv_anim_start(&a_new);
    lv_anim_start(&a_old);
}

void lv_display_add_event_cb(lv_display_t * disp, lv_event_cb_t event_cb, lv_event_code_t filter, void * user_data)
{
    lv_event_add(&disp->event_list, event_cb, filter, user_data);
}

uint32_t lv_display_get_event_count(lv_display_t * disp) { return lv_event_get_count(&disp->event_list); }
lv_event_dsc_t * lv_display_get_event_dsc(lv_display_t * disp, uint32_t index) { return lv_event_get_dsc(&disp->event_list, index); }
bool lv_display_delete_event(lv_display_t * disp, uint32_t index) { return lv_event_remove(&disp->event_list, index); }

uint32_t lv_display_remove_event_cb_with_user_data(lv_display_t * disp, lv_event_cb_t event_cb, void * user_data)
{
    uint32_t removed = 0;
    // Runs from the end so that a removal does not shift entries still to be visited. Callback and
    // user data must both match, and every match is removed.
    for(int32_t i = static_cast<int32_t>(lv_event_get_count(&disp->event_list)) - 1; i >= 0; i--) {
        lv_event_dsc_t * d = lv_event_get_dsc(&disp->event_list, static_cast<uint32_t>(i));
        if(d && d->cb == event_cb && d->user_data == user_data) {
            lv_event_remove_dsc(&disp->event_list, d);
            removed++;
        }
    }
    return removed;
}

// Runs the handlers in two passes, those registered for preprocessing first; the second pass is
// skipped if the first does not return LV_RESULT_OK. The event lives on the stack, so it must be
// popped before returning.
lv_result_t lv_display_send_event(lv_display_t * disp, lv_event_code_t code, void * param)
{
    lv_event_t e;
    memset(&e, 0, sizeof(e));
    e.code = code;
    e.current_target = disp;
    e.original_target = disp;
    e.param = param;
    lv_event_push(&e);
    lv_result_t r = lv_event_send(&disp->event_list, &e, true);
    if(r == LV_RESULT_OK) r = lv_event_send(&disp->event_list, &e, false);
    lv_event_pop(&e);
    return r;
}

// Screens that already have children, or displays with more than one screen, are not restyled
// here.
void lv_display_set_theme(lv_display_t * disp, lv_theme_t * th)
{
    disp = resolve(disp);
    disp->theme = th;
    /* The display's first, still empty screen takes the new theme. */
    if(disp->screen_cnt == 1 && lv_obj_get_child_count(disp->screens[0]) == 0) lv_theme_apply(disp->screens[0]);
}

lv_theme_t * lv_display_get_theme(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d ? d->theme : nullptr;
}

// NULL asks for the shortest idle time of all displays, so activity on one counts for all. With no
// display the result is UINT32_MAX.
uint32_t lv_display_get_inactive_time(const lv_display_t * disp)
{
    if(disp) return lv_tick_elaps(disp->last_activity_time);
    uint32_t t = UINT32_MAX;
    for(lv_display_t * d = g_disp_head; d; d = d->next) t = LV_MIN(t, lv_tick_elaps(d->last_activity_time));
    return t;
}

void lv_display_trigger_activity(lv_display_t * disp)
{
    resolve(disp)->last_activity_time = lv_tick_get();
}

// Calls are counted, so two enables need two disables. The count stops at 0: from the initial 1,
// disabling twice is undone by a single enable.
void lv_display_enable_invalidation(lv_display_t * disp, bool en)
{
    disp = resolve(disp);
    if(en) disp->inv_en_cnt++;
    else if(disp->inv_en_cnt) disp->inv_en_cnt--;
}

bool lv_display_is_invalidation_enabled(lv_display_t * disp)
{
    lv_display_t * d = resolve(disp);
    return d && d->inv_en_cnt > 0;
}

lv_timer_t * lv_display_get_refr_timer(lv_display_t * disp) { return resolve(disp)->refr_timer; }

// Stops the periodic refresh; drawing then happens only through lv_refr_now. The pointer is
// cleared so the getter does not hand out a deleted timer.
void lv_display_delete_refr_timer(lv_display_t * disp)
{
    disp = resolve(disp);
    lv_timer_delete(disp->refr_timer);
    disp->refr_timer = nullptr;
}

void lv_display_set_user_data(lv_display_t * disp, void * user_data) { disp->user_data = user_data; }
void lv_display_set_driver_data(lv_display_t * disp, void * driver_data) { disp->driver_data = driver_data; }
void * lv_display_get_user_data(lv_display_t * disp) { return disp->user_data; }
void * lv_display_get_driver_data(lv_display_t * disp) { return disp->driver_data; }

// Adds an area to be redrawn, in absolute display coordinates with inclusive ends. Nothing is
// drawn until the next refresh. While invalidation is disabled, requests are lost and not queued.
void lv_inv_area(lv_display_t * disp, const lv_area_t * area_p)
{
    disp = resolve(disp);
    if(disp == nullptr || !lv_display_is_invalidation_enabled(disp)) return;
    lv_area_t scr = {0, 0, disp->hor_res - 1, disp->ver_res - 1};
    // A full redraw covers whatever was pending, so the list restarts with the whole display as
    // its only entry.
    if(area_p == nullptr) {
        disp->inv_p = 0;
        memset(disp->inv_area_joined, 0, sizeof(disp->inv_area_joined));
        disp->inv_areas[disp->inv_p++] = scr;
        return;
    }
    lv_area_t a;
    // Areas entirely off the display are ignored, and others are cut to it, so refresh never draws
    // outside the frame.
    if(!lv_area_intersect(&a, area_p, &scr)) return;
    for(uint32_t i = 0; i < disp->inv_p; i++)
        if(lv_area_is_in(&a, &disp->inv_areas[i], 0)) return;
    // When the list is full, it is replaced by one entry for the whole display: more pixels to
    // draw, but no change is lost.
    if(disp->inv_p >= LV_INV_BUF_SIZE) {
        disp->inv_p = 0;
        memset(disp->inv_area_joined, 0, sizeof(disp->inv_area_joined));
        a = scr;
    }
    disp->inv_area_joined[disp->inv_p] = 0;
    disp->inv_areas[disp->inv_p++] = a;
}

int32_t lv_display_dpx(const lv_display_t * disp, int32_t n)
{
    return LV_DPX_CALC(lv_display_get_dpi(disp), n);
}

// Uses the default display's density, or LV_DPI_DEF when there is no display, so it can be called
// before one is created.
int32_t lv_dpx(int32_t n)
{
    return LV_DPX_CALC(lv_display_get_dpi(nullptr), n);
}

void lv_refr_now(lv_display_t * disp)
{
    // Brings animated values up to the present first, so the forced redraw does not show an
    // outdated step.
    lv_anim_refr_now();
    if(disp) refresh(disp);
    else
        for(lv_display_t * d = g_disp_head; d; d = d->next) refresh(d);
}

void lv_display_refr_timer(lv_timer_t * timer)
{
    refresh(static_cast<lv_display_t *>(lv_timer_get_user_data(timer)));
}
