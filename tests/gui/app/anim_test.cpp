/*
 * Runs the animation helper on real LVGL objects, with a framebuffer display backed by a temporary
 * file and a clock that moves only when a test moves it. A test starts an animation, advances the
 * clock in small steps while LVGL's timers run, and reads the property back from the object. The
 * clock is never set back between tests, so the timed ones measure from the value it has when they
 * start.
 */
#include <string>

#include "lv_lib_animation.h"
#include "lvgl.h"
#include "test_support.h"

namespace {

// The graphics library's clock, moved by hand.
uint32_t g_now = 0;
uint32_t fake_tick(void) { return g_now; }

class Animation : public testing::Test {
 protected:
  void SetUp() override {
    lv_init();
    robot_test::write_file(dir.file("fb.raw"), "");
    disp = lv_linux_fbdev_create();
    lv_linux_fbdev_set_file(disp, dir.file("fb.raw").c_str());
    lv_tick_set_cb(fake_tick);  // after the display: its driver sets a tick of its own
    obj = lv_obj_create(lv_screen_active());
    image = lv_image_create(lv_screen_active());
  }
  void TearDown() override { lv_display_delete(disp); }
  // Steps of 5 ms give LVGL the chance to run its animation timer along the way, as a single jump
  // would not. The layout update at the end is needed because position and size getters return the
  // last computed layout.
  void run_until(uint32_t t) {
    while (g_now < t) {
      g_now += 5;
      lv_timer_handler();
    }
    lv_obj_update_layout(obj);
  }
  robot_test::TempDir dir;
  lv_display_t *disp = nullptr;
  lv_obj_t *obj = nullptr;
  lv_obj_t *image = nullptr;
};

int g_completed = 0;
void on_completed(lv_anim_t *) { ++g_completed; }

}  // namespace

TEST_F(Animation, RunsFromStartToEndAfterItsDelay) {
  g_completed = 0;
  // 7 differs from the animation's start value 0, so a start value applied too early would show.
  lv_obj_set_x(obj, 7);
  uint32_t t0 = g_now;
  ASSERT_NE(nullptr, lv_lib_anim_user_animation(obj, 100, 200, 0, 100, 0, 0, 0, 1, lv_anim_path_linear,
                                                lv_lib_anim_callback_set_x, on_completed));
  // Early apply is off: nothing moves during the delay.
  run_until(t0 + 90);
  EXPECT_EQ(7, lv_obj_get_x(obj));
  run_until(t0 + 200);
  // Half of the 200 ms has passed after the delay of 100, so the linear path is near 50; the wide
  // limits allow for timer steps.
  EXPECT_GT(lv_obj_get_x(obj), 20);
  EXPECT_LT(lv_obj_get_x(obj), 80);
  EXPECT_EQ(0, g_completed);
  run_until(t0 + 320);
  EXPECT_EQ(100, lv_obj_get_x(obj));
  EXPECT_EQ(1, g_completed);
}

TEST_F(Animation, PlaybackReturnsToTheStartAndRepeats) {
  g_completed = 0;
  uint32_t t0 = g_now;
  lv_lib_anim_user_animation(obj, 0, 100, 10, 60, 50, 100, 20, 2, lv_anim_path_ease_out,
                             lv_lib_anim_callback_set_width, on_completed);
  run_until(t0 + 140);
  EXPECT_EQ(60, lv_obj_get_width(obj));  // at the end, waiting for the playback
  // One pass takes 100 + 50 + 100 = 250 ms, and two passes with the 20 ms between them take 520,
  // so all is over by 700.
  run_until(t0 + 700);
  EXPECT_EQ(10, lv_obj_get_width(obj));
  EXPECT_EQ(1, g_completed);
}

TEST_F(Animation, ExecCallbacksSetTheirProperty) {
  lv_lib_anim_callback_set_x(obj, 11);
  lv_lib_anim_callback_set_y(obj, 12);
  lv_lib_anim_callback_set_width(obj, 33);
  lv_lib_anim_callback_set_hight(obj, 44);
  lv_lib_anim_callback_set_opacity(obj, 128);
  lv_obj_update_layout(obj);
  EXPECT_EQ(11, lv_obj_get_x(obj));
  EXPECT_EQ(12, lv_obj_get_y(obj));
  EXPECT_EQ(33, lv_obj_get_width(obj));
  EXPECT_EQ(44, lv_obj_get_height(obj));
  EXPECT_EQ(128, lv_obj_get_style_opa(obj, LV_PART_MAIN));
  // LVGL counts rotation in tenths of a degree and scale in 1/256, so these are 45 degrees and
  // double size.
  lv_lib_anim_callback_set_image_angle(image, 450);
  lv_lib_anim_callback_set_scale(image, 512);
  EXPECT_EQ(450, lv_image_get_rotation(image));
  EXPECT_EQ(512, lv_image_get_scale(image));
}
