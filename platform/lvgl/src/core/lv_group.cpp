/**
 * @file lv_group.cpp
 * Groups hold objects for keypad focus; with pointer input only, they are
 * bookkeeping.
 */
#include "../lv_internal.h"

// Holds no member list. Membership is recorded in the object, whose spec_attr->group_p points
// here.
struct _lv_group_t {
    lv_obj_t * focused;
    bool editing;
};

static lv_group_t * g_default_group = nullptr;

lv_group_t * lv_group_create(void)
{
    // Zeroed memory means nothing is focused and editing is off.
    return static_cast<lv_group_t *>(lv_malloc_zeroed(sizeof(lv_group_t)));
}

void lv_group_delete(lv_group_t * group)
{
    // Keeps lv_group_get_default from returning freed memory.
    if(group == g_default_group) g_default_group = nullptr;
    lv_free(group);
}

void lv_group_set_default(lv_group_t * group) { g_default_group = group; }
lv_group_t * lv_group_get_default(void) { return g_default_group; }

void lv_group_add_obj(lv_group_t * group, lv_obj_t * obj)
{
    if(group == nullptr || obj == nullptr) return;
    // The group pointer lives in the optional attribute block, which a plain object may not have
    // yet.
    lv_obj_allocate_spec_attr(obj);
    obj->spec_attr->group_p = group;
}

void lv_group_remove_obj(lv_obj_t * obj)
{
    if(obj == nullptr || obj->spec_attr == nullptr || obj->spec_attr->group_p == nullptr) return;
    // Clears the focus first, so the group does not keep a pointer to an object that is being
    // deleted; delete_core relies on this.
    if(obj->spec_attr->group_p->focused == obj) obj->spec_attr->group_p->focused = nullptr;
    obj->spec_attr->group_p = nullptr;
}

void lv_group_focus_obj(lv_obj_t * obj)
{
    if(obj == nullptr || obj->spec_attr == nullptr || obj->spec_attr->group_p == nullptr) return;
    lv_group_t * g = obj->spec_attr->group_p;
    g->editing = false;
    if(g->focused && g->focused != obj) {
        lv_obj_t * old = g->focused;
        // A handler may delete the old object. The result is then not OK, and nothing touches it
        // again.
        if(lv_obj_send_event(old, LV_EVENT_DEFOCUSED, lv_indev_active()) != LV_RESULT_OK) return;
        lv_obj_invalidate(old);
    }
    // Set before FOCUSED is sent, so handlers already see the new focus. Focusing the same object
    // again skips DEFOCUSED but sends FOCUSED once more.
    g->focused = obj;
    if(lv_obj_send_event(obj, LV_EVENT_FOCUSED, lv_indev_active()) != LV_RESULT_OK) return;
    lv_obj_invalidate(obj);
}

lv_obj_t * lv_group_get_focused(const lv_group_t * group) { return group ? group->focused : nullptr; }
void lv_group_set_editing(lv_group_t * group, bool edit) { if(group) group->editing = edit; }
bool lv_group_get_editing(const lv_group_t * group) { return group ? group->editing : false; }

extern "C" void lv_group_core_deinit(void) { g_default_group = nullptr; }
