// Object tree, styles, layout and memory pool.
#include "lvgl_fixture.h"

namespace {
lv_area_t coords_of(const lv_obj_t * obj)
{
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    return a;
}
}

using lvtest::LvglTest;

TEST_F(LvglTest, NullParentMakesAScreenAndChildrenAlignInTheContentArea)
{
    lv_obj_t * scr = lv_obj_create(nullptr);
    lv_obj_set_style_pad_all(scr, 10, 0);
    lv_obj_t * box = lv_obj_create(scr);
    lv_obj_set_size(box, 100, 50);
    lv_obj_align(box, LV_ALIGN_BOTTOM_RIGHT, -5, -5);
    lv_obj_update_layout(box);
    EXPECT_EQ(lv_obj_get_parent(box), scr);
    EXPECT_EQ(lv_obj_get_screen(box), scr);
    EXPECT_EQ(coords_of(box).x2, 320 - 1 - 10 - 5);
    EXPECT_EQ(coords_of(box).y2, 240 - 1 - 10 - 5);
    EXPECT_EQ(lv_obj_get_width(box), 100);
    EXPECT_EQ(lv_obj_get_height(box), 50);
}

TEST_F(LvglTest, DeletingAnObjectDeletesItsChildrenAndAnimations)
{
    lv_obj_t * scr = lv_screen_active();
    lv_obj_t * parent = lv_obj_create(scr);
    lv_obj_t * child = lv_obj_create(parent);
    static int deleted;
    deleted = 0;
    lv_obj_add_event_cb(child, [](lv_event_t *) { deleted++; }, LV_EVENT_DELETE, nullptr);
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, child);
    lv_anim_set_exec_cb(&a, [](void * o, int32_t v) { lv_obj_set_x(static_cast<lv_obj_t *>(o), v); });
    lv_anim_start(&a);
    ASSERT_EQ(lv_anim_count_running(), 1);
    lv_obj_delete(parent);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(lv_anim_count_running(), 0);
    EXPECT_EQ(lv_obj_get_child_count(scr), 0u);
    run(100);
}

TEST_F(LvglTest, AllocationsBeyondThePoolFail)
{
    lv_mem_monitor_t mon;
    lv_mem_monitor(&mon);
    EXPECT_EQ(mon.total_size, 1024u * 1024u);
    EXPECT_EQ(lv_malloc(2 * 1024 * 1024), nullptr);
    void * big = lv_malloc(mon.free_biggest_size - 64);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(lv_malloc(4096), nullptr);
    lv_free(big);
    void * again = lv_malloc(4096);
    EXPECT_NE(again, nullptr);
    lv_free(again);
}
