// The wooden fish: taps count and animate, the count lasts across visits and
// starts again on a new day, and swipes go back without counting.
#include <algorithm>
#include <string>

#include "page_fixture.h"
#include "ui_GameMuyuPage/ui_GameMuyuPage.h"

namespace {

using page_test::PageFixture;

class GameMuyuPage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    ui_muyu_para = {0, -1, -1, -1};  // as at the start of the process
    start();
    run(1000);  // past the main timer's first clock refresh
    set_clock(2025, 3, 9, 10, 0, 0);
    open();
  }

  void open() {
    open_page("GameMuyuPage");
    ASSERT_EQ("GameMuyuPage", current_page());
  }

  void leave() {
    swipe(LV_DIR_LEFT);
    ASSERT_EQ("HomePage", current_page());
  }

  void tap_fish() {
    lv_point_t p = centre(ui_MuyuImg);
    tap(p.x, p.y);
  }

  std::string total() const { return lv_label_get_text(ui_LabelTolal); }
};

TEST_F(GameMuyuPage, TapsCountAndTheCountLastsAcrossVisits) {
  EXPECT_EQ("今日功德    0", total());
  for (int i = 0; i < 3; ++i) {
    tap_fish();
    run(300);
  }
  EXPECT_EQ("今日功德    3", total());
  save_png("game_muyu_page");
  leave();
  open();
  EXPECT_EQ("今日功德    3", total());
  tap(20, 220);  // anywhere on the page
  EXPECT_EQ("今日功德    4", total());
}

TEST_F(GameMuyuPage, TheCountStartsAgainOnANewDay) {
  const struct {
    int year, month, day;
    bool reset;
  } days[] = {
      {2025, 3, 9, false},  // later the same day
      {2025, 3, 10, true},  {2025, 4, 10, true},  // the same day of another month
      {2026, 4, 10, true},  // and of another year
      {2026, 4, 10, false},
  };
  int count = 0;
  for (const auto &d : days) {
    SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day));
    tap_fish();
    tap_fish();
    count += 2;
    leave();
    set_clock(d.year, d.month, d.day, 23, 59, 0);
    open();
    if (d.reset) count = 0;
    EXPECT_EQ(count, ui_muyu_para.count);
    EXPECT_EQ("今日功德 " + std::string(4 - std::to_string(count).size(), ' ') + std::to_string(count), total());
  }
}

TEST_F(GameMuyuPage, TapsDuringTheAnimationAllCountAndItSettles) {
  // During the animation the fish shrinks to 226 and the "+1" shows.
  tap_fish();
  int32_t smallest = 256;
  lv_opa_t brightest = 0;
  for (int t = 0; t < 200; t += 5) {
    run(5);
    smallest = std::min(smallest, lv_image_get_scale(ui_MuyuImg));
    brightest = std::max(brightest, lv_obj_get_style_opa(ui_LabelAdd, LV_PART_MAIN));
  }
  EXPECT_LT(smallest, 236);
  EXPECT_GE(smallest, 226);
  EXPECT_GT(brightest, 200);
  // Taps in quick succession each count.
  tap_fish();
  tap_fish();
  tap_fish();
  EXPECT_EQ(4, ui_muyu_para.count);
  run(400);
  EXPECT_EQ(256, lv_image_get_scale(ui_MuyuImg));
  EXPECT_EQ(0, lv_obj_get_style_opa(ui_LabelAdd, LV_PART_MAIN));
  EXPECT_EQ(-90, lv_obj_get_y_aligned(ui_LabelAdd));
}

TEST_F(GameMuyuPage, SwipesNeverCount) {
  for (lv_dir_t d : {LV_DIR_TOP, LV_DIR_BOTTOM}) {
    swipe(d);
    EXPECT_EQ("GameMuyuPage", current_page());
  }
  EXPECT_EQ(0, ui_muyu_para.count);
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
  EXPECT_EQ(0, ui_muyu_para.count);
}

TEST_F(GameMuyuPage, CountWrapsAtSixteenBits) {
  ui_muyu_para.count = 32767;
  tap_fish();
  EXPECT_EQ(-32768, ui_muyu_para.count);
  EXPECT_EQ("今日功德 -32768", total());
}

}  // namespace
