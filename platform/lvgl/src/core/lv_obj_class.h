/**
 * @file lv_obj_class.h
 * Widget classes.
 *
 * Every widget type is a constant lv_obj_class_t naming its base class, the
 * size of its instance struct (which starts with the base class's instance
 * struct, e.g. `typedef struct { lv_obj_t obj; int32_t value; } lv_foo_t;`),
 * its default size and its constructor, destructor and event callbacks.
 *
 * A widget's create function is
 *     lv_obj_t * obj = lv_obj_class_create_obj(&lv_foo_class, parent);
 *     lv_obj_class_init_obj(obj);
 *     return obj;
 * lv_obj_class_create_obj() allocates instance_size zeroed bytes from the pool
 * and links the object into its parent; lv_obj_class_init_obj() runs the
 * constructors from the most basic class to the widget's own, applies the
 * theme, and sends LV_EVENT_CREATE.
 * Destructors run from the widget's own class down to lv_obj's when the object
 * is deleted (after its children are gone and LV_EVENT_DELETE was sent).
 *
 * The class event callback receives every event sent to the object. It must
 * first let the base class handle it:
 *     static void lv_foo_event(const lv_obj_class_t * class_p, lv_event_t * e)
 *     {
 *         if(lv_obj_event_base(&lv_foo_class, e) != LV_RESULT_OK) return;
 *         ...
 *     }
 * lv_obj's own handler keeps the PRESSED/CHECKED states in step with the
 * input, draws the background and border on LV_EVENT_DRAW_MAIN and the outline
 * and scroll bars on LV_EVENT_DRAW_POST, and answers LV_EVENT_GET_SELF_SIZE
 * with nothing. A widget draws its own parts on LV_EVENT_DRAW_MAIN after the
 * base call, with lv_event_get_layer(e) and the lv_draw_* functions; it reports
 * its content size on LV_EVENT_GET_SELF_SIZE (param: lv_point_t*, take the
 * maximum with what is already there) and its drawing outside its area on
 * LV_EVENT_REFR_EXT_DRAW_SIZE (lv_event_set_ext_draw_size()).
 */
#ifndef LV_OBJ_CLASS_H
#define LV_OBJ_CLASS_H

#include "../misc/lv_types.h"
#include "../misc/lv_event.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    LV_OBJ_CLASS_EDITABLE_INHERIT,
    LV_OBJ_CLASS_EDITABLE_TRUE,
    LV_OBJ_CLASS_EDITABLE_FALSE,
} lv_obj_class_editable_t;

typedef enum {
    LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    LV_OBJ_CLASS_GROUP_DEF_TRUE,
    LV_OBJ_CLASS_GROUP_DEF_FALSE,
} lv_obj_class_group_def_t;

typedef enum {
    LV_OBJ_CLASS_THEME_INHERITABLE_FALSE,
    LV_OBJ_CLASS_THEME_INHERITABLE_TRUE,
} lv_obj_class_theme_inheritable_t;

typedef void (*lv_obj_class_event_cb_t)(lv_obj_class_t * class_p, lv_event_t * e);

struct _lv_obj_class_t {
    const lv_obj_class_t * base_class;
    void (*constructor_cb)(const lv_obj_class_t * class_p, lv_obj_t * obj);
    void (*destructor_cb)(const lv_obj_class_t * class_p, lv_obj_t * obj);
    void (*event_cb)(const lv_obj_class_t * class_p, lv_event_t * e);
    void * user_data;
    const char * name;
    int32_t width_def;  /**< default width (LV_SIZE_CONTENT, LV_PCT(...) or pixels); 0: the base class's */
    int32_t height_def;
    uint32_t editable : 2;
    uint32_t group_def : 2;
    uint32_t instance_size : 16;
    uint32_t theme_inheritable : 1;
};

/** Allocate an object of a class as the last child of parent (NULL: a new screen). */
lv_obj_t * lv_obj_class_create_obj(const lv_obj_class_t * class_p, lv_obj_t * parent);
/** Run the constructors, apply the theme and send LV_EVENT_CREATE. */
void lv_obj_class_init_obj(lv_obj_t * obj);
bool lv_obj_is_editable(lv_obj_t * obj);
bool lv_obj_is_group_def(lv_obj_t * obj);
/** Run the event handler of the nearest base class of class_p that has one (class_p NULL: the object's class). */
lv_result_t lv_obj_event_base(const lv_obj_class_t * class_p, lv_event_t * e);

#ifdef __cplusplus
}
#endif

#endif /* LV_OBJ_CLASS_H */
