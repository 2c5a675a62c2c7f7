/*
 * Draws a robot face from LVGL panels, round buttons and images, and animates it to match the chat
 * client. The build creates the objects and two timers; the 250 ms tick starts the client once,
 * then reads its state and picks an animation. An animation is a table of rows started together,
 * and the row marked done sets anim_done when it ends, which lets a later tick start the next one.
 * A change of state resets the face and cuts the running animation short. The tables reach the
 * objects through the global pointers, so the objects must exist before rows are started.
 */
#include "ui_ChatBotPage.h"

#include "app_ChatBotPage.h"
#include "ui.h"
#include "ui_assets.h"
#include "ui_page_common.h"

// The build leaves idle_variant alone, so the turn of the two idle animations carries over from
// one visit to the next.
ui_chat_para_t ui_chat_para = {0, 1, 1, -1};

lv_obj_t *ui_EyesPanel = nullptr;
lv_obj_t *ui_EyesVerMovePanel = nullptr;
lv_obj_t *ui_EyeRight = nullptr;
lv_obj_t *ui_EyeLeft = nullptr;
lv_obj_t *ui_MouthPanel = nullptr;
lv_obj_t *ui_Mouth = nullptr;
lv_obj_t *ui_QuestionImg = nullptr;
lv_obj_t *ui_thinkImg = nullptr;
lv_obj_t *ui_HandImg = nullptr;
lv_obj_t *ui_LabelInfo = nullptr;
lv_timer_t *ui_ChatBot_timer = nullptr;
lv_timer_t *ui_ChatBot_move_timer = nullptr;

namespace {

// Client states as the chat client reports them; -1 is no client.
enum {
  kStateNone = -1,
  kStateFault = 0,
  kStateStartup = 1,
  kStateStop = 2,
  kStateIdle = 3,
  kStateListening = 4,
  kStateThinking = 5,
  kStateSpeaking = 6,
};

// One animation of a face object: delay and duration in ms, the value's
// start and end, the playback time ("back", 0 for none) and the repeat count.
// The row marked `done` ends its starter's animation.
struct FaceRow {
  // The address of the global pointer rather than the object: each visit creates new objects, so
  // start_row reads the pointer only at the moment it starts the row.
  lv_obj_t **obj;
  uint16_t delay;
  uint16_t time;
  lv_anim_exec_xcb_t exec;
  int16_t from;
  int16_t to;
  lv_anim_path_cb_t path;
  uint16_t back;
  // One run is the way out plus the playback. An idle blink with time 100, back 100 and 2 runs
  // that starts at 1000 ms is over at 1400 ms, before the sideways move at 1500 ms.
  uint16_t runs;
  // Once this row ends, the next tick may reset the face and cut off rows still playing. In kIdle2
  // the marked fade ends at 3500 ms, while the swing of 3 x 1250 ms would last until 3750 ms on a
  // bubble that is already transparent.
  bool done;
};

const lv_anim_exec_xcb_t X = lv_lib_anim_callback_set_x;
const lv_anim_exec_xcb_t Y = lv_lib_anim_callback_set_y;
const lv_anim_exec_xcb_t H = lv_lib_anim_callback_set_hight;
const lv_anim_exec_xcb_t W = lv_lib_anim_callback_set_width;
const lv_anim_exec_xcb_t ANGLE = lv_lib_anim_callback_set_image_angle;
const lv_anim_exec_xcb_t OPA = lv_lib_anim_callback_set_opacity;
const lv_anim_path_cb_t LINEAR = lv_anim_path_linear;
const lv_anim_path_cb_t EASE_OUT = lv_anim_path_ease_out;
const lv_anim_path_cb_t EASE_IN_OUT = lv_anim_path_ease_in_out;

// The eyes look around and blink.
const FaceRow kIdle1[] = {
    {&ui_EyesPanel, 0, 500, Y, -25, -45, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 0, 500, X, 0, -20, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 1000, 100, H, 80, 10, EASE_OUT, 100, 2, false},
    {&ui_EyesPanel, 1500, 500, X, -20, 0, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 2000, 100, H, 80, 10, EASE_OUT, 100, 2, false},
    {&ui_EyesPanel, 3000, 500, X, 0, 40, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 3000, 500, Y, -45, -5, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 4000, 100, H, 80, 10, EASE_OUT, 100, 2, false},
    {&ui_EyesPanel, 5000, 500, X, 40, 0, EASE_IN_OUT, 0, 0, false},
    {&ui_EyesPanel, 5000, 500, Y, -5, -25, EASE_IN_OUT, 0, 0, true},
};

// The eyes look down while the thought bubble swings.
const FaceRow kIdle2[] = {
    {&ui_EyesVerMovePanel, 0, 500, Y, 0, -20, EASE_OUT, 0, 0, false},
    {&ui_EyesVerMovePanel, 2500, 500, Y, -20, 0, EASE_OUT, 0, 0, false},
    {&ui_EyesPanel, 0, 500, Y, -25, -5, EASE_OUT, 0, 0, false},
    {&ui_EyesPanel, 2500, 500, Y, -5, -25, EASE_OUT, 0, 0, false},
    {&ui_thinkImg, 0, 500, ANGLE, -100, 100, EASE_IN_OUT, 750, 3, false},
    {&ui_thinkImg, 0, 500, OPA, 0, 255, LINEAR, 0, 0, false},
    {&ui_thinkImg, 3000, 500, OPA, 255, 0, LINEAR, 0, 0, true},
};

// The eyes narrow and blink while the question mark swings.
const FaceRow kListen[] = {
    {&ui_EyeRight, 0, 100, W, 80, 50, EASE_OUT, 0, 0, false},
    {&ui_EyeLeft, 0, 100, W, 80, 50, EASE_OUT, 0, 0, false},
    {&ui_QuestionImg, 0, 500, OPA, 0, 255, LINEAR, 0, 0, false},
    {&ui_QuestionImg, 0, 500, ANGLE, -100, 100, EASE_IN_OUT, 750, 4, false},
    {&ui_EyeRight, 1000, 100, W, 50, 80, EASE_OUT, 100, 1, false},
    {&ui_EyeLeft, 1000, 100, W, 50, 80, EASE_OUT, 100, 1, false},
    {&ui_EyeRight, 1000, 100, H, 80, 10, EASE_OUT, 100, 1, false},
    {&ui_EyeLeft, 1000, 100, H, 80, 10, EASE_OUT, 100, 1, false},
    {&ui_EyeRight, 2000, 100, W, 50, 80, EASE_OUT, 100, 1, false},
    {&ui_EyeLeft, 2000, 100, W, 50, 80, EASE_OUT, 100, 1, false},
    {&ui_EyeRight, 2000, 100, H, 80, 10, EASE_OUT, 100, 1, false},
    {&ui_EyeLeft, 2000, 100, H, 80, 10, EASE_OUT, 100, 1, false},
    {&ui_QuestionImg, 3500, 500, OPA, 255, 0, LINEAR, 0, 0, false},
    {&ui_EyeRight, 3000, 100, W, 50, 80, EASE_OUT, 0, 0, false},
    {&ui_EyeLeft, 3000, 100, W, 50, 80, EASE_OUT, 0, 0, true},
};

// Listening rows that thinking plays too: all but the last two table rows;
// its last one ends thinking.
constexpr size_t kListenRowsShared = 12;

// The hand rocks while the question mark fades; then the shared listening rows.
const FaceRow kThinking[] = {
    {&ui_HandImg, 0, 500, OPA, 0, 255, LINEAR, 0, 0, false},
    {&ui_HandImg, 0, 500, ANGLE, -250, -150, EASE_IN_OUT, 750, 2, false},
    {&ui_QuestionImg, 1500, 500, OPA, 255, 0, LINEAR, 0, 0, false},
    {&ui_HandImg, 1500, 500, OPA, 255, 0, LINEAR, 0, 0, false},
};

// The mouth bounces and the eyes blink. The mouth rows that begin at
// 1500 ms take over from the first ones, so the mouth moves without a break.
const FaceRow kSpeak[] = {
    {&ui_Mouth, 0, 150, Y, -40, -50, EASE_OUT, 150, 6, false},
    {&ui_MouthPanel, 0, 150, Y, 95, 105, EASE_OUT, 150, 6, false},
    {&ui_EyesPanel, 500, 200, H, 80, 10, EASE_IN_OUT, 200, 1, false},
    {&ui_EyesPanel, 2000, 200, H, 80, 10, EASE_IN_OUT, 200, 1, false},
    {&ui_Mouth, 1500, 150, Y, -40, -50, EASE_OUT, 150, 4, false},
    {&ui_MouthPanel, 1500, 150, Y, 95, 105, EASE_OUT, 150, 4, true},
};

// Every state's animation starts from the face as built.
void begin_face_animation(void) {
  // The reset also deletes rows left over from the previous animation. The flag is cleared before
  // the new rows start, so that their completion is what sets it again.
  ui_ChatBotPage_Objs_reinit();
  ui_chat_para.anim_done = 0;
}

// Only a row that completes the animation gets the callback; with a second one, anim_done would be
// set early and the next tick would restart the face halfway through.
void start_row(const FaceRow &r, bool completes) {
  lv_lib_anim_user_animation(*r.obj, r.delay, r.time, r.from, r.to, 0, r.back, 0, r.runs, r.path, r.exec,
                             completes ? _anim_complete_cb : nullptr);
}

// Starts every row at once, in table order; they run side by side.
template <size_t N>
void start_rows(const FaceRow (&rows)[N]) {
  for (const FaceRow &r : rows) start_row(r, r.done);
}

void show_info(const char *text) {
  lv_label_set_text(ui_LabelInfo, text);
  lv_obj_remove_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN);
}

// A face object: neither scrolls nor takes touches.
void face_flags(lv_obj_t *obj) { lv_obj_remove_flag(obj, static_cast<lv_obj_flag_t>(LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_CLICKABLE)); }

// The centre alignment stays in force, so later lv_obj_set_pos calls count from the parent's
// centre, as do the table values. Children are clipped to the panel, so moving or shrinking it
// hides part of what it holds: at height 10 the eyes' panel shows both eyes as a thin strip.
lv_obj_t *transparent_panel(lv_obj_t *parent, int32_t w, int32_t h, int32_t x, int32_t y) {
  lv_obj_t *panel = lv_obj_create(parent);
  lv_obj_set_size(panel, w, h);
  lv_obj_align(panel, LV_ALIGN_CENTER, x, y);
  face_flags(panel);
  lv_obj_set_style_bg_opa(panel, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_border_opa(panel, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  return panel;
}

// A white round button: an eye or the mouth.
lv_obj_t *round_button(lv_obj_t *parent, int32_t size, int32_t x, int32_t y, lv_opa_t bg_opa) {
  lv_obj_t *button = lv_button_create(parent);
  lv_obj_set_size(button, size, size);
  lv_obj_align(button, LV_ALIGN_CENTER, x, y);
  face_flags(button);
  lv_obj_add_flag(button, LV_OBJ_FLAG_SCROLL_ON_FOCUS);
  // A radius above half the side is limited to that half, so an object of 80 or 60 pixels becomes
  // a circle.
  lv_obj_set_style_radius(button, 80, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_color(button, lv_color_hex(0xFFFFFF), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_bg_opa(button, bg_opa, LV_PART_MAIN | LV_STATE_DEFAULT);
  return button;
}

lv_obj_t *face_image(lv_obj_t *parent, const lv_image_dsc_t *src, int32_t x, int32_t y) {
  lv_obj_t *image = lv_image_create(parent);
  lv_image_set_src(image, src);
  lv_obj_align(image, LV_ALIGN_CENTER, x, y);
  face_flags(image);
  // The images are hidden by opacity, not by a flag, so the fade rows can bring them in and out
  // gradually.
  lv_obj_set_style_opa(image, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  return image;
}

}  // namespace

void ui_ChatBotPage_init(void) {
  // The client is started by the first timer tick, not here, so a failed start is handled once the
  // page is loaded and can lead back to the previous one.
  ui_chat_para.start_request = 1;
  // Each visit animates its first state, whatever the last visit showed.
  ui_chat_para.anim_done = 1;
  ui_chat_para.last_state = kStateNone;

  lv_obj_t *screen = ui_page_create_screen();
  // Two eyes of 80 pixels at 60 either side of the centre reach 100 pixels out, which fits the
  // panel's half width of 105.
  ui_EyesPanel = transparent_panel(screen, 210, 80, 0, -25);
  ui_EyesVerMovePanel = transparent_panel(ui_EyesPanel, 210, 80, 0, 0);
  ui_EyeRight = round_button(ui_EyesVerMovePanel, 80, 60, 0, LV_OPA_COVER);
  ui_EyeLeft = round_button(ui_EyesVerMovePanel, 80, -60, 0, LV_OPA_COVER);
  ui_MouthPanel = transparent_panel(screen, 80, 80, 0, 95);
  // The mouth's centre lies on the panel's top edge (-40 in a panel 80 high), so only the lower
  // half of the circle can show. It stays transparent until the speaking animation.
  ui_Mouth = round_button(ui_MouthPanel, 60, 0, -40, LV_OPA_TRANSP);
  ui_QuestionImg = face_image(screen, &ui_img_question60_png, 125, -80);
  ui_thinkImg = face_image(screen, &ui_img_think60_png, 120, -80);
  ui_HandImg = face_image(screen, &ui_img_hand60_png, 0, 55);
  // LVGL counts rotation in tenths of a degree, so this is -35 degrees.
  lv_image_set_rotation(ui_HandImg, -350);

  ui_LabelInfo = lv_label_create(screen);
  lv_label_set_text(ui_LabelInfo, "Wait connect ...");
  lv_obj_align(ui_LabelInfo, LV_ALIGN_TOP_MID, 0, 10);
  face_flags(ui_LabelInfo);
  lv_obj_set_style_text_color(ui_LabelInfo, lv_color_hex(0x808080), LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_text_font(ui_LabelInfo, &lv_font_montserrat_20, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_add_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN);

  // The face objects are not clickable, so touches on them go to the screen and its gestures reach
  // this handler.
  lv_obj_add_event_cb(screen, ui_event_ChatBotPage, LV_EVENT_ALL, nullptr);
  ui_ChatBot_timer = lv_timer_create(_ChatBotTimer_cb, 250, nullptr);
  ui_ChatBot_move_timer = lv_timer_create(_ChatBotMoveTimer_cb, 500, nullptr);
  ui_page_load_screen(screen);
}

void ui_ChatBotPage_deinit(void) {
  // The screen does not own the timers, and their callbacks use the page's objects, so they must
  // go with the page. Clearing the pointers keeps a second call from deleting them again.
  if (ui_ChatBot_timer) lv_timer_delete(ui_ChatBot_timer);
  if (ui_ChatBot_move_timer) lv_timer_delete(ui_ChatBot_move_timer);
  ui_ChatBot_timer = nullptr;
  ui_ChatBot_move_timer = nullptr;
  // No move outlasts the page, however it is left.
  chat_bot_move(CHAT_BOT_MOVE_STOP);
}

int ui_ai_chat_app_init(void) {
  const ui_system_para_t &p = ui_system_para;
  if (start_ai_chat(p.AIChat_server_url, p.AIChat_server_port, p.AIChat_server_token, p.AIChat_Client_ID,
                    p.aliyun_api_key, p.AIChat_protocol_version, p.AIChat_sample_rate, p.AIChat_channels,
                    p.AIChat_frame_duration) != 0) {
    // Every nonzero result counts as failure and becomes -1, on which the state tick opens the
    // previous page.
    ui_msgbox_info("Error", "AIChat App init failed, wait for a moment and try again.");
    return -1;
  }
  return 0;
}

void ui_ChatBotPage_Objs_reinit(void) {
  // Only the face's own animations end: a screen transition under way goes on.
  lv_obj_t *const face[] = {ui_EyesPanel,   ui_EyesVerMovePanel, ui_EyeRight, ui_EyeLeft, ui_MouthPanel,
                            ui_Mouth,       ui_QuestionImg,      ui_thinkImg, ui_HandImg};
  // With no callback given, this deletes all animations of the object, delayed ones included. It
  // comes before the sizes and positions are set, or a running animation would overwrite them at
  // its next step. The images' rotation is not restored: they end up transparent, and the angle
  // rows set their own start value.
  for (lv_obj_t *obj : face) lv_anim_delete(obj, nullptr);
  lv_obj_set_size(ui_EyesPanel, 210, 80);
  lv_obj_set_pos(ui_EyesPanel, 0, -25);
  lv_obj_set_size(ui_EyesVerMovePanel, 210, 80);
  lv_obj_set_pos(ui_EyesVerMovePanel, 0, 0);
  lv_obj_set_size(ui_EyeRight, 80, 80);
  lv_obj_set_pos(ui_EyeRight, 60, 0);
  lv_obj_set_size(ui_EyeLeft, 80, 80);
  lv_obj_set_pos(ui_EyeLeft, -60, 0);
  lv_obj_set_size(ui_Mouth, 60, 60);
  lv_obj_set_pos(ui_Mouth, 0, -40);
  lv_obj_set_style_bg_opa(ui_Mouth, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  lv_obj_set_style_border_opa(ui_MouthPanel, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
  for (lv_obj_t *image : {ui_QuestionImg, ui_thinkImg, ui_HandImg})
    lv_obj_set_style_opa(image, LV_OPA_TRANSP, LV_PART_MAIN | LV_STATE_DEFAULT);
}

// Each row starts where the one before it left the same value: x goes 0, -20, 0, 40, 0 and y goes
// -25, -45, -5, -25. Changing one end means changing the next start, or the eyes jump. The round
// lasts 5500 ms.
void _IdleMove1_Animation(void) {
  begin_face_animation();
  start_rows(kIdle1);
}

// The outer panel goes down 20 pixels while the inner one goes up 20, so the eyes stay in place on
// the screen and the outer panel's upper edge cuts 20 pixels off their top, like lowered lids.
void _IdleMove2_Animation(void) {
  begin_face_animation();
  start_rows(kIdle2);
}

// Both eyes first narrow to 50 pixels. A blink widens them to 80 while the height falls to 10, and
// the playback returns them to 50 wide. The rows at 3000 ms open them to 80 for good and end the
// animation at 3100 ms.
void _ListenMove_Animation(void) {
  begin_face_animation();
  start_rows(kListen);
}

void _ThinkingMove_Animation(void) {
  begin_face_animation();
  start_rows(kThinking);
  // These are the first twelve of kListen's fifteen rows, without those that start at 3000 and
  // 3500 ms. The twelfth, a blink of the left eye, starts at 2000 ms and takes 100 + 100 ms, so
  // thinking ends at 2200 ms. The eyes are then still 50 wide, and the next reset widens them.
  for (size_t i = 0; i < kListenRowsShared; ++i) start_row(kListen[i], i + 1 == kListenRowsShared);
}

void _SpeakMove_Animation(void) {
  begin_face_animation();
  // This must follow the reset, which makes the mouth transparent. The mouth goes up 10 pixels as
  // its panel goes down 10, so the circle stands still on the screen (95 - 40 = 105 - 50 = 55)
  // while the panel's edge covers more of it: the visible part shrinks from 30 to 20 pixels and
  // back.
  lv_obj_set_style_bg_opa(ui_Mouth, LV_OPA_COVER, LV_PART_MAIN | LV_STATE_DEFAULT);
  start_rows(kSpeak);
}

// It only sets the flag; the next animation is started by the state tick, up to 250 ms later.
void _anim_complete_cb(lv_anim_t *anim) {
  LV_UNUSED(anim);
  ui_chat_para.anim_done = 1;
}

void _ChatBotTimer_cb(lv_timer_t *timer) {
  LV_UNUSED(timer);
  if (ui_chat_para.start_request) {
    // Cleared before the attempt, so a failed start is not repeated on the next tick.
    ui_chat_para.start_request = 0;
    if (ui_ai_chat_app_init() != 0) {
      lv_lib_pm_OpenPrePage(&page_manager);
      // The page is being left, so nothing below may touch its objects.
      return;
    }
  }
  int state = get_ai_chat_state();
  if (state != ui_chat_para.last_state) {
    ui_chat_para.last_state = state;
    // Treating the old animation as done lets the new state's animation start in this same tick
    // instead of after the old one has run out.
    ui_chat_para.anim_done = 1;
    ui_ChatBotPage_Objs_reinit();
  }
  // These states show a text or leave the page, and return before the label is hidden and an
  // animation is chosen.
  switch (state) {
    case kStateFault:
      show_info("Fault");
      return;
    case kStateStartup:
      show_info("Starting ...");
      return;
    case kStateStop:
    case kStateNone:
      ui_msgbox_info("Error", "AIChat App Not exist.");
      lv_lib_pm_OpenPrePage(&page_manager);
      return;
    default:
      break;
  }
  lv_obj_add_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN);
  // The state is unchanged and its animation still plays, so it is left to finish; the first idle
  // one spans about 22 ticks.
  if (!ui_chat_para.anim_done) return;
  switch (state) {
    case kStateIdle:
      // The two idle animations take turns.
      if (ui_chat_para.idle_variant == 1) {
        _IdleMove1_Animation();
        ui_chat_para.idle_variant = 2;
      } else {
        _IdleMove2_Animation();
        ui_chat_para.idle_variant = 1;
      }
      break;
    case kStateListening:
      _ListenMove_Animation();
      break;
    case kStateThinking:
      _ThinkingMove_Animation();
      break;
    case kStateSpeaking:
      _SpeakMove_Animation();
      break;
    default:
      break;
  }
}

// A timer of its own keeps the handling of moves independent of the state tick and its early
// returns.
void _ChatBotMoveTimer_cb(lv_timer_t *timer) {
  LV_UNUSED(timer);
  chat_bot_get_intent_process();
}

void ui_event_ChatBotPage(lv_event_t *e) {
  if (lv_event_get_code(e) != LV_EVENT_GESTURE) return;
  // A left swipe only waits for the finger to lift.
  if (ui_page_gesture_dir(e) != LV_DIR_RIGHT) return;
  ui_ChatBotPage_Objs_reinit();
  // The tear-down does not stop the client, so the swipe does it before leaving.
  stop_ai_chat();
  lv_lib_pm_OpenPrePage(&page_manager);
}
