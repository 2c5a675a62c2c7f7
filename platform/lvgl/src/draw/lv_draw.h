/**
 * @file lv_draw.h
 * Layers and draw tasks.
 *
 * A layer is a draw buffer with the absolute area it covers (buf_area) and a
 * clip area (_clip_area). The lv_draw_rect/label/image/line/arc/fill/border
 * functions render into the layer at once, clipped to _clip_area. When the
 * layer belongs to the display refresh and the descriptor's base.obj has
 * LV_OBJ_FLAG_SEND_DRAW_TASK_EVENTS, each primitive is first handed to that
 * object as an LV_EVENT_DRAW_TASK_ADDED event (lv_event_get_draw_task()), so
 * the callback can change the descriptor (colour, radius, ...) before it is
 * drawn. lv_draw_rect() produces separate FILL, BORDER and BOX_SHADOW tasks.
 * Because drawing is immediate, draw_task_head stays NULL and
 * lv_draw_dispatch() has nothing to do.
 */
#ifndef LV_DRAW_H
#define LV_DRAW_H

#include "../misc/lv_types.h"
#include "../misc/lv_area.h"
#include "../misc/lv_color.h"
#include "../misc/lv_style.h"
#include "lv_draw_buf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    LV_DRAW_TASK_TYPE_NONE = 0,
    LV_DRAW_TASK_TYPE_FILL,
    LV_DRAW_TASK_TYPE_BORDER,
    LV_DRAW_TASK_TYPE_BOX_SHADOW,
    LV_DRAW_TASK_TYPE_LABEL,
    LV_DRAW_TASK_TYPE_IMAGE,
    LV_DRAW_TASK_TYPE_LAYER,
    LV_DRAW_TASK_TYPE_LINE,
    LV_DRAW_TASK_TYPE_ARC,
    LV_DRAW_TASK_TYPE_TRIANGLE,
    LV_DRAW_TASK_TYPE_MASK_RECTANGLE,
    LV_DRAW_TASK_TYPE_MASK_BITMAP,
    LV_DRAW_TASK_TYPE_VECTOR,
} lv_draw_task_type_t;

typedef enum {
    LV_DRAW_TASK_STATE_WAITING,
    LV_DRAW_TASK_STATE_QUEUED,
    LV_DRAW_TASK_STATE_IN_PROGRESS,
    LV_DRAW_TASK_STATE_READY,
} lv_draw_task_state_t;

/** Common head of every draw descriptor: who draws it, and which part/item. */
typedef struct {
    lv_obj_t * obj;
    lv_part_t part;
    uint32_t id1; /**< e.g. the key index of a button matrix */
    uint32_t id2;
    lv_layer_t * layer;
    size_t dsc_size;
    void * user_data;
} lv_draw_dsc_base_t;

struct _lv_draw_task_t {
    lv_draw_task_t * next;
    lv_draw_task_type_t type;
    lv_area_t area;
    lv_area_t _real_area;
    lv_area_t clip_area_original;
    lv_area_t clip_area;
    volatile int state;
    void * draw_dsc;
    lv_opa_t opa;
    uint8_t preferred_draw_unit_id;
    uint8_t preference_score;
};

struct _lv_layer_t {
    lv_draw_buf_t * draw_buf;
    lv_area_t buf_area;          /**< absolute area the buffer covers */
    lv_color_format_t color_format;
    lv_area_t _clip_area;        /**< absolute clip area */
    lv_draw_task_t * draw_task_head;
    lv_layer_t * parent;
    lv_layer_t * next;
    bool all_tasks_added;
    void * user_data;
    /* internal: true while the display refresh draws into it */
    bool send_task_events;
};

void lv_draw_init(void);
void lv_draw_deinit(void);
void lv_draw_dispatch(void);
void lv_draw_dispatch_wait_for_request(void);
void lv_draw_dispatch_request(void);
void lv_draw_finalize_task_creation(lv_layer_t * layer, lv_draw_task_t * t);

lv_draw_task_type_t lv_draw_task_get_type(const lv_draw_task_t * t);
void * lv_draw_task_get_draw_dsc(const lv_draw_task_t * t);
void lv_draw_task_get_area(const lv_draw_task_t * t, lv_area_t * area);

#ifdef __cplusplus
}
#endif

#include "lv_draw_rect.h"
#include "lv_draw_label.h"
#include "lv_draw_image.h"
#include "lv_draw_line.h"
#include "lv_draw_arc.h"

#endif /* LV_DRAW_H */
