/**
 * @file lv_event.cpp
 * Event lists. A callback removed while its list is being traversed is only
 * blanked, and the list is compacted afterwards.
 */
#include "lv_event_private.h"
#include "lv_mem.h"
#include "lv_assert.h"

namespace {
// Stores callbacks in per-owner lists and runs those whose filter matches an event, in a
// preprocess pass or a normal pass chosen by the caller. This head links the pushed events from
// newest to oldest, so lv_event_mark_deleted can flag each one that refers to a vanished target.
// lv_event_send does not push by itself: push the event before sending it and pop it afterwards.
lv_event_t * g_event_head = nullptr;

void compact(lv_event_list_t * list)
{
    if(list->traversing || !list->needs_compact) return;
    // The write index never passes the read index, so live entries slide down in place and keep
    // their registration order.
    uint32_t w = 0;
    for(uint32_t r = 0; r < list->cnt; r++) {
        if(list->dsc[r]->cb == nullptr) lv_free(list->dsc[r]);
        else list->dsc[w++] = list->dsc[r];
    }
    list->cnt = w;
    list->needs_compact = 0;
    // An emptied list drops its array too; the null pointer lets the next lv_realloc start afresh.
    if(w == 0) {
        lv_free(list->dsc);
        list->dsc = nullptr;
    }
}
}

void lv_event_push(lv_event_t * e)
{
    e->prev = g_event_head;
    g_event_head = e;
}

void lv_event_pop(lv_event_t * e)
{
    // Assumes e is the newest event, so pops must mirror pushes in reverse order.
    g_event_head = e->prev;
}

void lv_event_mark_deleted(void * target)
{
    // Walks the whole chain, because several nested events may refer to the same target.
    for(lv_event_t * e = g_event_head; e; e = e->prev) {
        if(e->current_target == target || e->original_target == target) e->deleted = 1;
    }
}

lv_result_t lv_event_send(lv_event_list_t * list, lv_event_t * e, bool preprocess)
{
    if(list == nullptr || list->cnt == 0) return LV_RESULT_OK;
    // The old value is restored at the end, so a nested send on the same list cannot trigger
    // compaction under the outer loop.
    uint8_t was = list->traversing;
    list->traversing = 1;
    lv_result_t res = LV_RESULT_OK;
    // Callbacks added during this pass lie beyond the saved count and wait for a later pass. The
    // second bound ends the loop if the list shrinks.
    uint32_t cnt = list->cnt;
    for(uint32_t i = 0; i < cnt && i < list->cnt; i++) {
        // Fetched through the list on each round, since a callback may add an entry and move the
        // array.
        lv_event_dsc_t * d = list->dsc[i];
        if(d->cb == nullptr) continue;
        bool is_pre = (d->filter & LV_EVENT_PREPROCESS) != 0;
        if(is_pre != preprocess) continue;
        // Without the preprocess bit the filter compares directly with the code: 0x8007 becomes 7,
        // LV_EVENT_CLICKED.
        uint32_t filter = d->filter & ~static_cast<uint32_t>(LV_EVENT_PREPROCESS);
        if(filter != LV_EVENT_ALL && filter != static_cast<uint32_t>(e->code)) continue;
        // Overwritten for each callback, so it is valid only during that call.
        e->user_data = d->user_data;
        d->cb(e);
        if(e->deleted) return LV_RESULT_INVALID; /* the list may be gone */
        if(e->stop_processing) break;
    }
    list->traversing = was;
    compact(list);
    return res;
}

lv_event_dsc_t * lv_event_add(lv_event_list_t * list, lv_event_cb_t cb, lv_event_code_t filter, void * user_data)
{
    compact(list);
    lv_event_dsc_t ** n = static_cast<lv_event_dsc_t **>(lv_realloc(list->dsc, (list->cnt + 1) * sizeof(void *)));
    LV_ASSERT_MALLOC(n);
    if(n == nullptr) return nullptr;
    // Stored at once because the old array may have moved. If the next allocation fails, the list
    // just has a spare slot and cnt is unchanged.
    list->dsc = n;
    lv_event_dsc_t * d = static_cast<lv_event_dsc_t *>(lv_malloc(sizeof(lv_event_dsc_t)));
    LV_ASSERT_MALLOC(d);
    if(d == nullptr) return nullptr;
    d->cb = cb;
    d->filter = filter;
    d->user_data = user_data;
    list->dsc[list->cnt++] = d;
    // The list owns the descriptor and frees it on removal, so the caller must not free it.
    return d;
}

bool lv_event_remove_dsc(lv_event_list_t * list, lv_event_dsc_t * dsc)
{
    for(uint32_t i = 0; i < list->cnt; i++) {
        // The pointer is matched before dsc is read, and an entry already blanked gives false.
        if(list->dsc[i] == dsc && dsc->cb) {
            dsc->cb = nullptr;
            list->needs_compact = 1;
            compact(list);
            return true;
        }
    }
    return false;
}

uint32_t lv_event_get_count(lv_event_list_t * list)
{
    // Skips blanked entries, so the result can be lower than list->cnt while callbacks run.
    uint32_t n = 0;
    for(uint32_t i = 0; i < list->cnt; i++)
        if(list->dsc[i]->cb) n++;
    return n;
}

lv_event_dsc_t * lv_event_get_dsc(lv_event_list_t * list, uint32_t index)
{
    for(uint32_t i = 0; i < list->cnt; i++) {
        if(list->dsc[i]->cb == nullptr) continue;
        // The index counts live entries only: with live, blank, live, index 1 is the third slot.
        if(index == 0) return list->dsc[i];
        index--;
    }
    return nullptr;
}

lv_event_cb_t lv_event_dsc_get_cb(lv_event_dsc_t * dsc) { return dsc ? dsc->cb : nullptr; }
void * lv_event_dsc_get_user_data(lv_event_dsc_t * dsc) { return dsc ? dsc->user_data : nullptr; }

bool lv_event_remove(lv_event_list_t * list, uint32_t index)
{
    lv_event_dsc_t * d = lv_event_get_dsc(list, index);
    return d ? lv_event_remove_dsc(list, d) : false;
}

void lv_event_remove_all(lv_event_list_t * list)
{
    // Frees entries at once, even during a traversal; the zero count then ends the running loop.
    for(uint32_t i = 0; i < list->cnt; i++) lv_free(list->dsc[i]);
    lv_free(list->dsc);
    list->dsc = nullptr;
    list->cnt = 0;
    list->needs_compact = 0;
}

void * lv_event_get_target(lv_event_t * e) { return e->original_target; }
void * lv_event_get_current_target(lv_event_t * e) { return e->current_target; }
lv_event_code_t lv_event_get_code(lv_event_t * e) { return static_cast<lv_event_code_t>(e->code & ~LV_EVENT_PREPROCESS); }
void * lv_event_get_param(lv_event_t * e) { return e->param; }
void * lv_event_get_user_data(lv_event_t * e) { return e->user_data; }
// Does not affect lv_event_send: the remaining callbacks of the list still run, unlike with
// lv_event_stop_processing.
void lv_event_stop_bubbling(lv_event_t * e) { e->stop_bubbling = 1; }
void lv_event_stop_processing(lv_event_t * e) { e->stop_processing = 1; }

uint32_t lv_event_register_id(void)
{
    static uint32_t last = LV_EVENT_LAST;
    // Incremented first, so the first id handed out is LV_EVENT_LAST + 1.
    return ++last;
}

const char * lv_event_code_get_name(lv_event_code_t code)
{
    // Indexed by code, so the order must follow the enum. Display events and registered ids lie
    // past the end and give "?".
    static const char * const names[] = {
        "ALL", "PRESSED", "PRESSING", "PRESS_LOST", "SHORT_CLICKED", "LONG_PRESSED", "LONG_PRESSED_REPEAT", "CLICKED",
        "RELEASED", "SCROLL_BEGIN", "SCROLL_THROW_BEGIN", "SCROLL_END", "SCROLL", "GESTURE", "KEY", "ROTARY", "FOCUSED",
        "DEFOCUSED", "LEAVE", "HIT_TEST", "INDEV_RESET", "HOVER_OVER", "HOVER_LEAVE", "COVER_CHECK",
        "REFR_EXT_DRAW_SIZE", "DRAW_MAIN_BEGIN", "DRAW_MAIN", "DRAW_MAIN_END", "DRAW_POST_BEGIN", "DRAW_POST",
        "DRAW_POST_END", "DRAW_TASK_ADDED", "VALUE_CHANGED", "INSERT", "REFRESH", "READY", "CANCEL", "CREATE",
        "DELETE", "CHILD_CHANGED", "CHILD_CREATED", "CHILD_DELETED", "SCREEN_UNLOAD_START", "SCREEN_LOAD_START",
        "SCREEN_LOADED", "SCREEN_UNLOADED", "SIZE_CHANGED", "STYLE_CHANGED", "LAYOUT_CHANGED", "GET_SELF_SIZE"};
    uint32_t c = code & ~LV_EVENT_PREPROCESS;
    return c < sizeof(names) / sizeof(names[0]) ? names[c] : "?";
}
