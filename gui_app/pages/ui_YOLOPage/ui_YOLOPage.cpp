#include "ui_YOLOPage.h"

#include <cstdio>
#include <cstdlib>

#include "ai_camera.h"
#include "ui.h"
#include "ui_page_common.h"

namespace {

constexpr int32_t kPicW = 320;
constexpr int32_t kPicH = 240;
constexpr uint32_t kPicBytes = kPicW * kPicH * 2;
constexpr const char *kModelPath = "./model/yolov5.rknn";

lv_obj_t *img_cam = nullptr;
lv_timer_t *timer = nullptr;
uint8_t _first_into = 1;
// The camera was started by this visit and is to be stopped on leaving.
bool camera_started = false;

// Shows why the camera gives no picture, once, and stops polling it; the
// picture stays as it is (black when none came).
void camera_failed(const char *text) {
  ui_msgbox_info("Error", text);
  if (timer) lv_timer_pause(timer);
}

const char *status_text(int status) {
  switch (status) {
    case AI_CAMERA_NO_MODEL:
      return "AI camera model failed to load.";
    case AI_CAMERA_NO_CAMERA:
      return "Camera not found.";
    default:
      return "AI camera stopped.";
  }
}

}  // namespace

lv_image_dsc_t img_dsc;

void _ai_camera_init(void) {
  if (start_ai_camera(kModelPath) == 0) {
    camera_started = true;
  } else {
    camera_failed("AI camera start failed.");
  }
}

void _ai_camera_deinit(void) {
  if (!camera_started) return;
  stop_ai_camera();
  camera_started = false;
}

void timer_flash(lv_timer_t *t) {
  LV_UNUSED(t);
  if (_first_into) {
    _first_into = 0;
    // Zeroed: the picture is black until the camera's first one.
    void *data = calloc(1, kPicBytes);
    if (!data) {
      printf("Failed to allocate memory for img_dsc.data\n");
      ui_msgbox_info("Error", "Failed to allocate memory for img_dsc.data");
      lv_lib_pm_OpenPrePage(&page_manager);
      return;
    }
    img_dsc.data = static_cast<const uint8_t *>(data);
    lv_image_set_src(img_cam, &img_dsc);
    _ai_camera_init();
    return;
  }
  int status = get_ai_camera_status();
  if (status < 0) {
    // The worker ended or has no camera: nothing more will come.
    _ai_camera_deinit();
    camera_failed(status_text(status));
    return;
  }
  if (status != AI_CAMERA_PICTURES) return;
  get_buf_data(const_cast<uint8_t *>(img_dsc.data));
  lv_image_set_src(img_cam, &img_dsc);
}

void ui_YOLOPage_init(void) {
  img_dsc.header.magic = LV_IMAGE_HEADER_MAGIC;
  img_dsc.header.cf = LV_COLOR_FORMAT_RGB565;
  img_dsc.header.w = kPicW;
  img_dsc.header.h = kPicH;
  img_dsc.header.stride = kPicW * 2;
  img_dsc.data_size = kPicBytes;
  _first_into = 1;
  camera_started = false;
  lv_obj_t *screen = ui_page_create_screen();
  lv_obj_set_style_bg_color(screen, lv_color_black(), 0);
  lv_obj_set_style_bg_opa(screen, LV_OPA_COVER, 0);
  img_cam = lv_image_create(screen);
  lv_obj_set_pos(img_cam, 0, 0);
  lv_obj_set_size(img_cam, kPicW, kPicH);
  timer = lv_timer_create(timer_flash, 30, nullptr);
  lv_obj_add_event_cb(screen, ui_page_swipe_back_cb, LV_EVENT_GESTURE, nullptr);
  ui_page_load_screen(screen);
}

void ui_YOLOPage_deinit(void) {
  if (timer) {
    lv_timer_delete(timer);
    timer = nullptr;
  }
  _ai_camera_deinit();
  // The screen is still drawn during the page transition: the image goes
  // with the picture, so nothing shows the freed buffer or an image
  // without a source.
  if (img_cam) lv_obj_delete(img_cam);
  img_cam = nullptr;
  free(const_cast<uint8_t *>(img_dsc.data));
  img_dsc.data = nullptr;
}
