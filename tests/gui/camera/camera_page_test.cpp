// The camera page: the camera's pictures with their detections, the
// service started on the first tick and stopped on leaving, and one error
// box, without a flood of log lines, when the camera gives no pictures.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ai_camera.h"
#include "page_fixture.h"
#include "rgb565_png.h"
#include "ui_YOLOPage/ui_YOLOPage.h"

namespace {

using page_test::PageFixture;

constexpr uint16_t kBlue = 0x001F, kRed = 0xF800;

class Camera : public PageFixture {
 protected:
  void TearDown() override {
    PageFixture::TearDown();
    unsetenv("ROBOT_CAMERA_SOURCE");
    if (get_ai_camera_status() != AI_CAMERA_NOT_RUNNING) stop_ai_camera();
  }
  // A camera whose pictures are these plain colours in turn.
  void camera(const std::vector<uint16_t> &colours) {
    for (size_t i = 0; i < colours.size(); ++i) {
      std::vector<uint16_t> px(320 * 240, colours[i]);
      std::string name = dir.file("camera_00" + std::to_string(i) + ".png");
      ASSERT_TRUE(rgb565_write_png(name.c_str(), px.data(), 320, 240, 320));
    }
    setenv("ROBOT_CAMERA_SOURCE", dir.file("camera_%03d.png").c_str(), 1);
  }
  void open() {
    start();
    open_page("YOLOPage");
    ASSERT_EQ("YOLOPage", current_page());
  }
  // Lets time pass, on the tick and for the camera's thread, until `cond`
  // holds, for at most 5 s.
  bool step_until(const std::function<bool()> &cond) {
    for (int i = 0; i < 500 && !cond(); ++i) run_real(10);
    return cond();
  }
  bool run_until_status(int want) {
    return step_until([&] { return get_ai_camera_status() == want; });
  }
  void close_box() {
    ASSERT_TRUE(mbox_exist);
    lv_obj_t *header = lv_msgbox_get_header(current_mbox);
    ASSERT_NE(nullptr, header);
    tap(lv_obj_get_child(header, -1));
    run(300);
  }
  // Pixels of the screen (rendered now) near a colour, by channel.
  int count(uint16_t colour) {
    int n = 0;
    for (uint16_t p : render()) {
      int dr = (p >> 11) - (colour >> 11), dg = ((p >> 5) & 63) - ((colour >> 5) & 63), db = (p & 31) - (colour & 31);
      n += dr * dr <= 4 && dg * dg <= 16 && db * db <= 4;
    }
    return n;
  }
  int green() {
    int n = 0;
    for (uint16_t p : render()) n += ((p >> 5) & 63) > 48 && (p >> 11) < 8 && (p & 31) < 8;
    return n;
  }
  std::string box_text() {
    std::string all;
    if (!mbox_exist) return all;
    for (lv_obj_t *l : find_all([](lv_obj_t *o) { return lv_obj_check_type(o, &lv_label_class); }))
      if (lv_obj_get_screen(l) != lv_screen_active()) all += std::string(lv_label_get_text(l)) + "|";
    return all;
  }
};

TEST_F(Camera, ShowsTheCamerasPicturesWithTheDetections) {
  link_runtime("model");
  camera({kBlue, kRed});
  open();
  ASSERT_TRUE(run_until_status(AI_CAMERA_PICTURES));
  // Both pictures of the source come by, with the stand-in's boxes and the
  // frame-rate text in green.
  bool blue = false, red = false;
  for (int i = 0; i < 100 && !(blue && red); ++i) {
    run_real(20);
    int b = count(kBlue), r = count(kRed);
    if (b > 320 * 240 / 2 && !blue) {
      // Without the frame rate, which is measured and so differs run by run.
      const lv_area_t fps = {0, 0, 119, 26};
      save_png("camera_picture", &fps);
    }
    blue |= b > 320 * 240 / 2;
    red |= r > 320 * 240 / 2;
  }
  EXPECT_TRUE(blue);
  EXPECT_TRUE(red);
  EXPECT_GT(green(), 300);
  EXPECT_EQ("", box_text());
}

TEST_F(Camera, LeavingStopsTheCameraAndASecondVisitStartsItAgain) {
  link_runtime("model");
  camera({kBlue});
  open();
  ASSERT_TRUE(run_until_status(AI_CAMERA_PICTURES));
  // The old screen is still drawn during the transition after the picture
  // is freed: it shows no picture then, nor an image the graphics library
  // warns about.
  swipe(LV_DIR_RIGHT);
  run(300);
  EXPECT_EQ("HomePage", current_page());
  for (const std::string &line : log) EXPECT_EQ(std::string::npos, line.find("image")) << line;
  EXPECT_EQ(AI_CAMERA_NOT_RUNNING, get_ai_camera_status());
  EXPECT_EQ(nullptr, img_dsc.data);
  open_page("YOLOPage");
  EXPECT_TRUE(run_until_status(AI_CAMERA_PICTURES));
  run(300);
  EXPECT_GT(count(kBlue), 320 * 240 / 2);
  // The page copies the camera's latest picture every 30 ms of the tick: a
  // picture spoilt in the page's buffer is whole again 35 ms later, each
  // time.
  auto *picture = const_cast<uint8_t *>(img_dsc.data);
  ASSERT_NE(nullptr, picture);
  for (int i = 0; i < 5; ++i) {
    std::fill(picture, picture + 320 * 240 * 2, 0);
    run(35);
    EXPECT_EQ(kBlue, picture[0] | picture[1] << 8) << i;
  }
  swipe(LV_DIR_LEFT);
  EXPECT_EQ(AI_CAMERA_NOT_RUNNING, get_ai_camera_status());
}

struct FailCase {
  const char *name;
  bool model;   // runtime/model linked
  bool source;  // a camera source
  const char *box;
};

void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

class CameraFails : public Camera, public testing::WithParamInterface<FailCase> {};

// The picture stays black, one box tells why, the page stops asking the
// camera (no line per tick) and the service is stopped.
TEST_P(CameraFails, OneBoxAndABlackPicture) {
  const FailCase &c = GetParam();
  if (c.model) link_runtime("model");
  if (c.source) camera({kBlue});
  robot_test::Captured out = robot_test::capture([&] {
    open();
    step_until([] { return mbox_exist == 1; });
  });
  EXPECT_EQ(std::string("Error|") + c.box + "|", box_text());
  EXPECT_EQ(AI_CAMERA_NOT_RUNNING, get_ai_camera_status());
  EXPECT_EQ(std::string::npos, out.out.find("yolo_pic_buf is not initialized")) << out.out;
  // A second more on the tick and on the clock: nothing more to say (but
  // for the main timer's clock line).
  robot_test::Captured after = robot_test::capture([&] {
    run_real(1000);
  });
  const std::string clock = "System time has been successfully updated.\n";
  for (size_t p; (p = after.out.find(clock)) != std::string::npos;) after.out.erase(p, clock.size());
  EXPECT_EQ("", after.out);
  EXPECT_EQ(std::string("Error|") + c.box + "|", box_text());
  // The picture shown is black.
  ASSERT_NE(nullptr, img_dsc.data);
  EXPECT_EQ(std::vector<uint8_t>(320 * 240 * 2, 0), std::vector<uint8_t>(img_dsc.data, img_dsc.data + 320 * 240 * 2));
  save_png(std::string("camera_") + c.name);
  swipe(LV_DIR_RIGHT);  // the box is modal: closing it comes first
  EXPECT_EQ("YOLOPage", current_page());
  close_box();
  EXPECT_EQ(0, pixel(5, 5));
  EXPECT_EQ(0, pixel(314, 234));
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
}

INSTANTIATE_TEST_SUITE_P(Causes, CameraFails,
                         testing::Values(FailCase{"nomodel", false, true, "AI camera model failed to load."},
                                         FailCase{"nocamera", true, false, "Camera not found."}),
                         [](const testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

TEST_F(Camera, AStartTheServiceRefusesIsOneBoxAndLeavesTheOtherCameraRunning) {
  link_runtime("model");
  camera({kBlue});
  ASSERT_EQ(0, start_ai_camera("./model/yolov5.rknn"));
  robot_test::Captured out = robot_test::capture([&] {
    open();
    run(1000);
  });
  EXPECT_EQ("Error|AI camera start failed.|", box_text());
  EXPECT_NE(std::string::npos, out.out.find("AI camera is already running.")) << out.out;
  EXPECT_EQ(std::string::npos, out.out.find("yolo_pic_buf is not initialized")) << out.out;
  lv_lib_pm_OpenPrePage(&page_manager);
  run(200);
  EXPECT_NE(AI_CAMERA_NOT_RUNNING, get_ai_camera_status());
  EXPECT_EQ(0, stop_ai_camera());
}

}  // namespace
