// Object tree, styles, layout and memory pool.
#include "lvgl_fixture.h"

namespace {
// Both corners are inclusive: an object 100 wide starting at 0 has x2 = 99.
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
    // Size and alignment take effect at the next layout; without this call the coordinates read
    // below would be stale.
    lv_obj_update_layout(box);
    EXPECT_EQ(lv_obj_get_parent(box), scr);
    EXPECT_EQ(lv_obj_get_screen(box), scr);
    // The last column is 319; the padding of 10 and the offset of 5 bring the right edge to 304,
    // and the bottom edge to 224 in the same way.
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
    // Static so that the captureless callback can reach it; it outlives the test, hence the
    // separate reset.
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
    // Timers run on after the deletion, so an animation step left behind would act on the freed
    // child here.
    run(100);
}

TEST_F(LvglTest, AllocationsBeyondThePoolFail)
{
    lv_mem_monitor_t mon;
    lv_mem_monitor(&mon);
    EXPECT_EQ(mon.total_size, 1024u * 1024u);
    EXPECT_EQ(lv_malloc(2 * 1024 * 1024), nullptr);
    // Takes nearly the whole largest free block, with 64 bytes spared for the allocator's own
    // bookkeeping. No gap of 4096 bytes may remain until it is freed, and then the same request
    // has to succeed.
    void * big = lv_malloc(mon.free_biggest_size - 64);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(lv_malloc(4096), nullptr);
    lv_free(big);
    void * again = lv_malloc(4096);
    EXPECT_NE(again, nullptr);
    lv_free(again);
}

/* Properties read, then read again after each kind of change that could
 * resolve them otherwise, see the change at once. */
TEST_F(LvglTest, PropertiesFollowEveryChangeOfStylesStatesAndParents)
{
    auto hex = [](lv_color_t c) { return lv_color_to_u32(c) & 0xFFFFFF; };
    lv_obj_t * scr = lv_screen_active();
    // Objects keep pointers to added styles and live until TearDown, after the locals of this body
    // are gone, so the styles are static.
    static lv_style_t shared, pressed;
    lv_style_init(&shared);
    lv_style_set_bg_color(&shared, lv_color_hex(0xFF0000));
    lv_style_init(&pressed);
    lv_style_set_text_color(&pressed, lv_color_hex(0x00FF00));
    lv_obj_t * a = lv_obj_create(scr);
    lv_obj_t * b = lv_obj_create(scr);
    // Drops the theme's styles, so that only what the test adds can decide a property.
    lv_obj_remove_style_all(a);
    lv_obj_remove_style_all(b);
    lv_obj_add_style(a, &shared, 0);
    lv_obj_set_style_text_color(a, lv_color_hex(0x0000FF), 0);
    lv_obj_set_style_text_color(b, lv_color_hex(0x123456), 0);
    lv_obj_t * child = lv_obj_create(a);
    lv_obj_remove_style_all(child);

    EXPECT_EQ(hex(lv_obj_get_style_bg_color(a, 0)), 0xFF0000u);
    lv_style_set_bg_color(&shared, lv_color_hex(0x00FFFF));
    EXPECT_EQ(hex(lv_obj_get_style_bg_color(a, 0)), 0x00FFFFu) << "a shared style changed";
    // With no style left that sets it, the property falls back to the library's default, white.
    lv_style_remove_prop(&shared, LV_STYLE_BG_COLOR);
    EXPECT_EQ(hex(lv_obj_get_style_bg_color(a, 0)), 0xFFFFFFu) << "a property removed from it";

    // Text color is inherited: the child has no styles, so it shows the value of its parent.
    EXPECT_EQ(hex(lv_obj_get_style_text_color(child, 0)), 0x0000FFu);
    lv_obj_add_style(a, &pressed, LV_STATE_PRESSED);
    // The style is bound to the pressed state, so it changes nothing until the parent enters that
    // state.
    EXPECT_EQ(hex(lv_obj_get_style_text_color(child, 0)), 0x0000FFu);
    lv_obj_add_state(a, LV_STATE_PRESSED);
    EXPECT_EQ(hex(lv_obj_get_style_text_color(child, 0)), 0x00FF00u) << "the parent's state changed";
    lv_obj_remove_style(a, &pressed, LV_STATE_PRESSED);
    EXPECT_EQ(hex(lv_obj_get_style_text_color(child, 0)), 0x0000FFu) << "a style removed from the parent";
    lv_obj_set_parent(child, b);
    EXPECT_EQ(hex(lv_obj_get_style_text_color(child, 0)), 0x123456u) << "a new parent";

    lv_obj_set_style_bg_color(child, lv_color_hex(0x445566), 0);
    EXPECT_EQ(hex(lv_obj_get_style_bg_color(child, 0)), 0x445566u);
    lv_obj_delete(child);
    // The new object may get the memory just freed; a value remembered by address would show up as
    // 0x445566.
    lv_obj_t * fresh = lv_obj_create(b);
    lv_obj_remove_style_all(fresh);
    EXPECT_EQ(hex(lv_obj_get_style_bg_color(fresh, 0)), 0xFFFFFFu) << "a new object, maybe where the old one was";

    /* and what is drawn follows too */
    lv_obj_set_pos(fresh, 10, 10);
    lv_obj_set_size(fresh, 20, 20);
    lv_obj_set_style_bg_opa(fresh, LV_OPA_COVER, 0);
    lv_obj_add_style(fresh, &shared, 0);
    lv_style_set_bg_color(&shared, lv_color_hex(0xFF0000));
    refresh();
    // The object covers pixels 10 to 29 both ways, so (20, 20) lies inside it.
    EXPECT_EQ(pixel(20, 20), 0xFF0000u);
    lv_style_set_bg_color(&shared, lv_color_hex(0x0000FF));
    // Getters see a changed shared style by themselves, but its users are redrawn only once the
    // change is reported.
    lv_obj_report_style_change(&shared);
    refresh();
    EXPECT_EQ(pixel(20, 20), 0x0000FFu);
    lv_style_reset(&shared);
    lv_style_reset(&pressed);
}
