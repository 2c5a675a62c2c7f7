// The chat-bot page against a scripted chat client: the face it builds, the
// face following the client's state, the bridge's start and stop rules, the
// motor drive, and how the page is left.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui_ChatBotPage/app_ChatBotPage.h"
#include "chat_client_double.h"
#include "page_fixture.h"
#include "ui_ChatBotPage/ui_ChatBotPage.h"

namespace {

using page_test::PageFixture;
namespace cd = chat_double;

// What the face shows at one moment.
struct Face {
  uint32_t t;  // ms since recording began
  int32_t eyes_x, eyes_y, eyes_h, ver_y;
  int32_t right_w, right_h, left_w, left_h;
  int32_t mouth_y, mouth_panel_y;
  int32_t mouth_bg, question_opa, think_opa, hand_opa;
  int32_t question_angle, think_angle, hand_angle;
  int32_t anims;  // animations of the graphics library, running or waiting
};

// An image rotation in tenths of a degree, in -1800 ... 1799 (the library
// keeps it in 0 ... 3599).
int32_t signed_angle(int32_t a) { return a >= 1800 ? a - 3600 : a; }

Face read_face(uint32_t t) {
  lv_obj_update_layout(ui_EyesPanel);
  Face f;
  f.t = t;
  f.eyes_x = lv_obj_get_style_x(ui_EyesPanel, LV_PART_MAIN);
  f.eyes_y = lv_obj_get_style_y(ui_EyesPanel, LV_PART_MAIN);
  f.eyes_h = lv_obj_get_height(ui_EyesPanel);
  f.ver_y = lv_obj_get_style_y(ui_EyesVerMovePanel, LV_PART_MAIN);
  f.right_w = lv_obj_get_width(ui_EyeRight);
  f.right_h = lv_obj_get_height(ui_EyeRight);
  f.left_w = lv_obj_get_width(ui_EyeLeft);
  f.left_h = lv_obj_get_height(ui_EyeLeft);
  f.mouth_y = lv_obj_get_style_y(ui_Mouth, LV_PART_MAIN);
  f.mouth_panel_y = lv_obj_get_style_y(ui_MouthPanel, LV_PART_MAIN);
  f.mouth_bg = lv_obj_get_style_bg_opa(ui_Mouth, LV_PART_MAIN);
  f.question_opa = lv_obj_get_style_opa(ui_QuestionImg, LV_PART_MAIN);
  f.think_opa = lv_obj_get_style_opa(ui_thinkImg, LV_PART_MAIN);
  f.hand_opa = lv_obj_get_style_opa(ui_HandImg, LV_PART_MAIN);
  f.question_angle = signed_angle(lv_image_get_rotation(ui_QuestionImg));
  f.think_angle = signed_angle(lv_image_get_rotation(ui_thinkImg));
  f.hand_angle = signed_angle(lv_image_get_rotation(ui_HandImg));
  f.anims = lv_anim_count_running();
  return f;
}

// A recorded stretch of the face, one sample per 5 ms.
struct Timeline {
  std::vector<Face> faces;
  const Face &at(uint32_t t) const {
    for (const Face &f : faces)
      if (f.t >= t) return f;
    return faces.back();
  }
  // How many times `field` falls below `below` and comes back.
  int dips(int32_t Face::*field, int32_t below) const {
    int n = 0;
    bool in = false;
    for (const Face &f : faces) {
      bool low = f.*field < below;
      if (low && !in) ++n;
      in = low;
    }
    return n;
  }
  // How many times `field` rises above `above`, from `from` ms on.
  int peaks(int32_t Face::*field, int32_t above, uint32_t from = 0) const {
    int n = 0;
    bool in = false;
    for (const Face &f : faces) {
      if (f.t < from) continue;
      bool high = f.*field > above;
      if (high && !in) ++n;
      in = high;
    }
    return n;
  }
  // Extremes of `field` from `from` ms on.
  int32_t min(int32_t Face::*field, uint32_t from = 0) const {
    int32_t m = INT32_MAX;
    for (const Face &f : faces)
      if (f.t >= from) m = std::min(m, f.*field);
    return m;
  }
  int32_t max(int32_t Face::*field, uint32_t from = 0) const {
    int32_t m = INT32_MIN;
    for (const Face &f : faces)
      if (f.t >= from) m = std::max(m, f.*field);
    return m;
  }
};

class ChatPage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    cd::reset();
    ui_chat_para.idle_variant = 1;  // as in a new process
  }
  void TearDown() override {
    for (const std::string &v : cd::violations()) ADD_FAILURE() << v;
    cd::reset();
    PageFixture::TearDown();
  }

  // Opens the chat page and lets its first state tick (at 250 ms) pass.
  void open_chat() {
    open_page("ChatBotPage");
    run(100);
  }
  // The four motor lines 32, 33, 35, 36, as written.
  std::string motors() const {
    std::string v;
    for (int line : {32, 33, 35, 36}) v += gpio_value(line);
    return v;
  }
  // Lets the state ticks run until the page has taken up `state`; the state's
  // animation starts at that tick.
  void wait_shown(int state) {
    for (int i = 0; i < 100 && ui_chat_para.last_state != state; ++i) run(5);
    ASSERT_EQ(state, ui_chat_para.last_state);
  }
  // The face every 5 ms for `ms` of the library's time.
  Timeline record(uint32_t ms) {
    Timeline tl;
    const uint32_t t0 = lv_tick_get();
    for (uint32_t t = 0; t <= ms; t = lv_tick_get() - t0) {
      tl.faces.push_back(read_face(t));
      run(5);
    }
    return tl;
  }
  // Runs until pred holds, at most `ms` of the library's time; false if it
  // never did.
  bool run_until(const std::function<bool()> &pred, uint32_t ms) {
    const uint32_t t0 = lv_tick_get();
    while (lv_tick_get() - t0 < ms) {
      if (pred()) return true;
      run(5);
    }
    return pred();
  }
  bool box_shows(const char *text) const { return find_label(text) != nullptr && find_label("Error") != nullptr; }
};

// ---- The face as built -------------------------------------------------

struct Placement {
  const char *name;
  lv_obj_t **obj;
  int32_t x1, y1, w, h;  // on the 320 x 240 screen
};

TEST_F(ChatPage, BuildsTheFaceAtItsPlaces) {
  start();
  open_page("ChatBotPage");
  // Before the first state tick the information label waits, hidden.
  ASSERT_EQ("ChatBotPage", current_page());
  EXPECT_STREQ("Wait connect ...", lv_label_get_text(ui_LabelInfo));
  EXPECT_TRUE(lv_obj_has_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN));
  run(100);
  lv_obj_update_layout(lv_screen_active());

  const Placement kPlaces[] = {
      {"EyesPanel", &ui_EyesPanel, 55, 55, 210, 80},      {"EyesVerMovePanel", &ui_EyesVerMovePanel, 55, 55, 210, 80},
      {"EyeRight", &ui_EyeRight, 180, 55, 80, 80},        {"EyeLeft", &ui_EyeLeft, 60, 55, 80, 80},
      {"MouthPanel", &ui_MouthPanel, 120, 175, 80, 80},   {"Mouth", &ui_Mouth, 130, 145, 60, 60},
      {"QuestionImg", &ui_QuestionImg, 255, 10, 60, 60},  {"thinkImg", &ui_thinkImg, 250, 10, 60, 60},
      {"HandImg", &ui_HandImg, 130, 145, 60, 60},
  };
  for (const Placement &p : kPlaces) {
    SCOPED_TRACE(p.name);
    lv_area_t a;
    lv_obj_get_coords(*p.obj, &a);
    EXPECT_EQ(p.x1, a.x1);
    EXPECT_EQ(p.y1, a.y1);
    EXPECT_EQ(p.w, lv_area_get_width(&a));
    EXPECT_EQ(p.h, lv_area_get_height(&a));
    EXPECT_FALSE(lv_obj_has_flag(*p.obj, LV_OBJ_FLAG_SCROLLABLE));
    EXPECT_FALSE(lv_obj_has_flag(*p.obj, LV_OBJ_FLAG_CLICKABLE));
  }
  EXPECT_FALSE(lv_obj_has_flag(lv_screen_active(), LV_OBJ_FLAG_SCROLLABLE));

  // Looks: white round eyes, an invisible mouth, transparent panels,
  // hidden images, the hand turned by -35 degrees.
  for (lv_obj_t *eye : {ui_EyeRight, ui_EyeLeft, ui_Mouth}) {
    EXPECT_EQ(80, lv_obj_get_style_radius(eye, LV_PART_MAIN));
    EXPECT_EQ(0xFFFFFFu, lv_color_to_u32(lv_obj_get_style_bg_color(eye, LV_PART_MAIN)) & 0xFFFFFFu);
    EXPECT_TRUE(lv_obj_has_flag(eye, LV_OBJ_FLAG_SCROLL_ON_FOCUS));
  }
  EXPECT_EQ(LV_OPA_COVER, lv_obj_get_style_bg_opa(ui_EyeRight, LV_PART_MAIN));
  EXPECT_EQ(LV_OPA_COVER, lv_obj_get_style_bg_opa(ui_EyeLeft, LV_PART_MAIN));
  EXPECT_EQ(LV_OPA_TRANSP, lv_obj_get_style_bg_opa(ui_Mouth, LV_PART_MAIN));
  for (lv_obj_t *panel : {ui_EyesPanel, ui_EyesVerMovePanel, ui_MouthPanel}) {
    EXPECT_EQ(LV_OPA_TRANSP, lv_obj_get_style_bg_opa(panel, LV_PART_MAIN));
    EXPECT_EQ(LV_OPA_TRANSP, lv_obj_get_style_border_opa(panel, LV_PART_MAIN));
  }
  for (lv_obj_t *image : {ui_QuestionImg, ui_thinkImg, ui_HandImg})
    EXPECT_EQ(LV_OPA_TRANSP, lv_obj_get_style_opa(image, LV_PART_MAIN));
  EXPECT_EQ(-350, signed_angle(lv_image_get_rotation(ui_HandImg)));

  // The client starts up: the label says so, in grey, 20 px, at the top.
  EXPECT_FALSE(lv_obj_has_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN));
  EXPECT_STREQ("Starting ...", lv_label_get_text(ui_LabelInfo));
  EXPECT_EQ(0x808080u, lv_color_to_u32(lv_obj_get_style_text_color(ui_LabelInfo, LV_PART_MAIN)) & 0xFFFFFFu);
  EXPECT_EQ(&lv_font_montserrat_20, lv_obj_get_style_text_font(ui_LabelInfo, LV_PART_MAIN));
  lv_area_t label;
  lv_obj_get_coords(ui_LabelInfo, &label);
  EXPECT_EQ(10, label.y1);
  EXPECT_NEAR(160, (label.x1 + label.x2 + 1) / 2, 1);

  // On screen: the eyes are white at their centres, the mouth is not drawn.
  save_png("chat_face_startup");
  EXPECT_EQ(0xFFFF, pixel(220, 95));
  EXPECT_EQ(0xFFFF, pixel(100, 95));
  EXPECT_NE(0xFFFF, pixel(160, 190));
  EXPECT_NE(0xFFFF, pixel(160, 95));
}

TEST_F(ChatPage, StartsTheClientWithTheNineChatSettingsInOrder) {
  parameters["AIChat_server_url"] = "127.0.0.1";
  parameters["AIChat_server_port"] = "45678";
  parameters["AIChat_server_token"] = "tok-1";
  parameters["AIChat_Client_ID"] = "aa:bb:cc:dd:ee:ff";
  parameters["aliyun_api_key"] = "key-2";
  parameters["AIChat_protocol_version"] = "3";
  parameters["AIChat_sample_rate"] = "24000";
  parameters["AIChat_channels"] = "2";
  parameters["AIChat_frame_duration"] = "60";
  start();
  open_page("ChatBotPage");
  EXPECT_EQ(0, cd::created()) << "the client starts at the first state tick";
  run(100);
  ASSERT_EQ(1, cd::created());
  const cd::Settings s = cd::settings()[0];
  EXPECT_EQ("127.0.0.1", s.server_url);
  EXPECT_EQ(45678, s.server_port);
  EXPECT_EQ("tok-1", s.token);
  EXPECT_EQ("aa:bb:cc:dd:ee:ff", s.client_id);
  EXPECT_EQ("key-2", s.api_key);
  EXPECT_EQ(3, s.protocol_version);
  EXPECT_EQ(24000, s.sample_rate);
  EXPECT_EQ(2, s.channels);
  EXPECT_EQ(60, s.frame_duration);
  run(1000);
  EXPECT_EQ(1, cd::created()) << "one start per visit";
}

// ---- The face following the state ---------------------------------------

// Each state's animation, recorded from the tick that started it until its
// completion, held against its rows.
struct FaceCase {
  const char *name;
  int state;
  uint32_t ends_at;  // ms: when its completing row ends
  int phases;        // the completing row's runs, counting each playback
  uint32_t png_at;   // ms into the animation
  std::function<void(const Timeline &)> check;
};

const FaceCase kFaces[] = {
    {"idle1", 3, 5500, 1, 800,
     [](const Timeline &tl) {
       // The eyes look up left, blink twice, look up, blink twice, look
       // down right, blink twice and come back.
       EXPECT_EQ(-20, tl.at(600).eyes_x);
       EXPECT_EQ(-45, tl.at(600).eyes_y);
       EXPECT_EQ(80, tl.at(600).eyes_h);
       EXPECT_EQ(0, tl.at(2600).eyes_x);
       EXPECT_EQ(-45, tl.at(2600).eyes_y);
       EXPECT_EQ(40, tl.at(3600).eyes_x);
       EXPECT_EQ(-5, tl.at(3600).eyes_y);
       EXPECT_EQ(6, tl.dips(&Face::eyes_h, 30));
       EXPECT_EQ(10, tl.min(&Face::eyes_h));
       EXPECT_EQ(0, tl.faces.back().eyes_x);
       EXPECT_EQ(-25, tl.faces.back().eyes_y);
       EXPECT_EQ(0, tl.max(&Face::think_opa));
       EXPECT_EQ(0, tl.max(&Face::question_opa));
     }},
    {"idle2", 3, 3500, 1, 800,
     [](const Timeline &tl) {
       // The eyes look down inside their panel while the thought bubble
       // shows and swings, then all comes back.
       EXPECT_EQ(-20, tl.at(600).ver_y);
       EXPECT_EQ(-5, tl.at(600).eyes_y);
       EXPECT_EQ(255, tl.at(600).think_opa);
       EXPECT_EQ(-100, tl.min(&Face::think_angle, 100));
       EXPECT_EQ(100, tl.max(&Face::think_angle, 100));
       EXPECT_EQ(0, tl.at(3100).ver_y);
       EXPECT_EQ(-25, tl.at(3100).eyes_y);
       EXPECT_EQ(0, tl.faces.back().think_opa);
       EXPECT_EQ(80, tl.min(&Face::eyes_h));
     }},
    {"listening", 4, 3100, 1, 600,
     [](const Timeline &tl) {
       // The eyes narrow, blink at 1 s and 2 s, widen at 3 s; the question
       // mark shows and swings.
       EXPECT_EQ(50, tl.at(300).right_w);
       EXPECT_EQ(50, tl.at(300).left_w);
       EXPECT_EQ(80, tl.at(300).right_h);
       EXPECT_EQ(255, tl.at(600).question_opa);
       EXPECT_EQ(2, tl.dips(&Face::right_h, 30));
       EXPECT_EQ(2, tl.dips(&Face::left_h, 30));
       EXPECT_EQ(50, tl.at(2500).right_w);
       EXPECT_EQ(80, tl.faces.back().left_w);
       EXPECT_EQ(-100, tl.min(&Face::question_angle, 100));
       EXPECT_EQ(100, tl.max(&Face::question_angle, 100));
       EXPECT_EQ(0, tl.max(&Face::hand_opa));
       EXPECT_EQ(0, tl.max(&Face::mouth_bg));
     }},
    {"thinking", 5, 2200, 2, 600,
     [](const Timeline &tl) {
       // The hand and the question mark show, the hand rocks, both fade
       // from 1.5 s; the eyes narrow and blink as when listening.
       EXPECT_EQ(255, tl.at(600).hand_opa);
       EXPECT_EQ(255, tl.at(600).question_opa);
       EXPECT_EQ(-250, tl.min(&Face::hand_angle, 100));
       EXPECT_EQ(-150, tl.max(&Face::hand_angle, 100));
       EXPECT_EQ(0, tl.at(2100).hand_opa);
       EXPECT_EQ(0, tl.at(2100).question_opa);
       EXPECT_EQ(50, tl.at(300).right_w);
       EXPECT_EQ(2, tl.dips(&Face::right_h, 30));
     }},
    {"speaking", 6, 2700, 8, 150,
     [](const Timeline &tl) {
       // The mouth shows and bounces without a break: the first rows until
       // 1.5 s, then four bounces of the rows that take over then and end
       // them; the eyes blink at 0.5 s and 2 s.
       EXPECT_EQ(255, tl.at(0).mouth_bg);
       EXPECT_GE(tl.peaks(&Face::mouth_panel_y, 103) - tl.peaks(&Face::mouth_panel_y, 103, 1540), 4);
       EXPECT_EQ(4, tl.peaks(&Face::mouth_panel_y, 103, 1540));
       EXPECT_EQ(105, tl.max(&Face::mouth_panel_y));
       EXPECT_EQ(-50, tl.min(&Face::mouth_y));
       // The mouth keeps its place on the screen; its panel clips it.
       for (const Face &f : tl.faces) EXPECT_NEAR(55, f.mouth_panel_y + f.mouth_y, 1) << f.t;
       uint32_t last_peak = 0;
       for (const Face &f : tl.faces) {
         if (f.mouth_panel_y >= 103) last_peak = f.t;
         EXPECT_LT(f.t - last_peak, 400u) << "the mouth rests at " << f.t;
       }
       // At 1.6 s only the later mouth rows and the second blink are left.
       EXPECT_EQ(3, tl.at(1600).anims);
       EXPECT_EQ(2, tl.dips(&Face::eyes_h, 30));
       EXPECT_EQ(95, tl.faces.back().mouth_panel_y);
     }},
};

TEST_F(ChatPage, EachStateHasItsFace) {
  start();
  open_chat();
  for (const FaceCase &c : kFaces) {
    SCOPED_TRACE(c.name);
    cd::set_state(c.state);
    // The animation starts at the tick that takes the state up, or, in the
    // same state, at the first tick after the last one ended.
    bool went = ui_chat_para.anim_done && ui_chat_para.last_state == c.state;
    bool started = false;
    for (int i = 0; i < 100 && !started; ++i) {
      int before = ui_chat_para.last_state;
      run(5);
      started = !ui_chat_para.anim_done && ui_chat_para.last_state == c.state && (went || before != c.state);
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(lv_obj_has_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN));
    Timeline tl;
    const uint32_t t0 = lv_tick_get();
    bool saved = false;
    for (uint32_t t = 0; t <= c.ends_at + 50 * c.phases + 100; t = lv_tick_get() - t0) {
      tl.faces.push_back(read_face(t));
      if (ui_chat_para.anim_done) break;
      if (t >= c.png_at && !saved) saved = !save_png(std::string("chat_face_") + c.name).empty();
      run(5);
    }
    ASSERT_TRUE(ui_chat_para.anim_done) << "not completed";
    // Each run of a row ends at the first animation tick (33 ms, or the
    // test's next step when later) after its time.
    EXPECT_GE(tl.faces.back().t, c.ends_at);
    EXPECT_LE(tl.faces.back().t, c.ends_at + 50 * c.phases + 50);
    c.check(tl);
  }
}

TEST_F(ChatPage, FaultShowsItsLabelOverTheFaceAtRest) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  run(700);
  cd::set_state(0);
  wait_shown(0);
  EXPECT_FALSE(lv_obj_has_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN));
  EXPECT_STREQ("Fault", lv_label_get_text(ui_LabelInfo));
  Timeline tl = record(1000);
  EXPECT_EQ(0, tl.min(&Face::eyes_x));
  EXPECT_EQ(0, tl.max(&Face::eyes_x));
  EXPECT_EQ(-25, tl.max(&Face::eyes_y));
  EXPECT_EQ(-25, tl.min(&Face::eyes_y));
  save_png("chat_face_fault");
  cd::set_state(3);
  wait_shown(3);
  EXPECT_TRUE(lv_obj_has_flag(ui_LabelInfo, LV_OBJ_FLAG_HIDDEN));
}

TEST_F(ChatPage, IdleAnimationsTakeTurnsEachSoonAfterTheLastEnds) {
  start();
  open_chat();
  cd::set_state(3);
  // Start and end times of each idle animation, and which one it was.
  std::vector<std::pair<uint32_t, int>> starts;
  std::vector<uint32_t> ends;
  bool done = ui_chat_para.anim_done;
  const uint32_t t0 = lv_tick_get();
  for (uint32_t t = 0; t < 20000; t = lv_tick_get() - t0) {
    int next_variant = ui_chat_para.idle_variant;
    run(5);
    if (done && !ui_chat_para.anim_done) starts.push_back({t, next_variant});
    if (!done && ui_chat_para.anim_done) ends.push_back(t);
    done = ui_chat_para.anim_done;
  }
  ASSERT_GE(starts.size(), 4u);
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(i % 2 == 0 ? 1 : 2, starts[i].second) << i;
  // Idle 1 lasts 5.5 s, idle 2 3.5 s; the next begins at the next state tick.
  for (size_t i = 0; i + 1 < starts.size() && i < ends.size(); ++i) {
    EXPECT_NEAR(starts[i].second == 1 ? 5500 : 3500, static_cast<int>(ends[i] - starts[i].first), 60) << i;
    EXPECT_LE(starts[i + 1].first - ends[i], 280u) << i;
  }
}

TEST_F(ChatPage, AStateChangeCutsTheRunningAnimationAtOnce) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  run(700);
  ASSERT_EQ(-20, read_face(0).eyes_x) << "idle 1 is under way";
  cd::set_state(4);
  wait_shown(4);
  // At that tick the eyes are back where they were built and nothing of
  // the idle animation is left to move them.
  Face f = read_face(0);
  EXPECT_EQ(0, f.eyes_x);
  EXPECT_EQ(-25, f.eyes_y);
  EXPECT_EQ(80, f.eyes_h);
  EXPECT_EQ(nullptr, lv_anim_get(ui_EyesPanel, nullptr));
  EXPECT_NE(nullptr, lv_anim_get(ui_QuestionImg, nullptr));
  lv_area_t eyes;
  lv_obj_update_layout(ui_EyesPanel);
  lv_obj_get_coords(ui_EyesPanel, &eyes);
  EXPECT_EQ(55, eyes.x1);
  EXPECT_EQ(55, eyes.y1);
  Timeline tl = record(3000);
  EXPECT_EQ(0, tl.min(&Face::eyes_x));
  EXPECT_EQ(0, tl.max(&Face::eyes_x));
  EXPECT_EQ(-25, tl.min(&Face::eyes_y));
  EXPECT_EQ(-25, tl.max(&Face::eyes_y));
  EXPECT_EQ(80, tl.min(&Face::eyes_h));
}

TEST_F(ChatPage, FaceResetLeavesOtherAnimationsAlone) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  run(300);
  // A screen transition under way when the state changes goes on.
  lv_obj_t *other = lv_obj_create(nullptr);
  lv_screen_load_anim(other, LV_SCR_LOAD_ANIM_MOVE_LEFT, 1000, 0, false);
  run(50);
  ASSERT_NE(nullptr, lv_anim_get(other, nullptr));
  cd::set_state(4);
  wait_shown(4);
  EXPECT_EQ(nullptr, lv_anim_get(ui_EyesPanel, nullptr));
  EXPECT_NE(nullptr, lv_anim_get(other, nullptr)) << "the transition was ended with the face's animations";
}

TEST_F(ChatPage, ANewVisitAnimatesEvenInTheStateTheLastOneEndedIn) {
  cd::set_initial_state(3);
  start();
  open_chat();
  wait_shown(3);
  run(700);
  ASSERT_EQ(0, ui_chat_para.anim_done) << "idle 1 is running";
  swipe(LV_DIR_RIGHT);
  ASSERT_EQ("HomePage", current_page());
  ASSERT_TRUE(cd::wait_run_threads_gone());
  // The next visit's client is idle from its first tick, as the last was.
  open_chat();
  ASSERT_EQ(2, cd::created());
  EXPECT_TRUE(run_until([] { return lv_anim_get(ui_EyesPanel, nullptr) != nullptr; }, 300));
  Timeline tl = record(800);
  EXPECT_GE(tl.max(&Face::eyes_y) - tl.min(&Face::eyes_y), 15) << "the eyes never moved";
}

// ---- Leaving, and a client that is gone or will not start -----------------

TEST_F(ChatPage, LeftSwipeChangesNothing) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  run(300);
  swipe(LV_DIR_LEFT);
  EXPECT_EQ("ChatBotPage", current_page());
  EXPECT_EQ(0, cd::stops());
  EXPECT_EQ(0, ui_chat_para.anim_done) << "the idle animation was cut";
  EXPECT_NE(nullptr, lv_anim_get(ui_EyesPanel, nullptr));
}

TEST_F(ChatPage, RightSwipeStopsTheClientAndGoesBack) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  swipe(LV_DIR_RIGHT);
  EXPECT_EQ("HomePage", current_page());
  EXPECT_EQ(1, cd::stops());
  EXPECT_EQ(0, page_manager.stack.top);
  EXPECT_TRUE(cd::wait_destroyed(1));
  EXPECT_TRUE(cd::wait_run_threads_gone()) << "the bridge thread ends by itself";
  EXPECT_EQ(-1, get_ai_chat_state());
}

// The client ends by itself: it reports stop, or it is already gone.
struct GoneCase {
  const char *name;
  std::function<void()> end;
};

TEST_F(ChatPage, AClientThatEndsMakesThePageReportAndGoBack) {
  const GoneCase kCases[] = {
      {"reports stop", [] { cd::set_state(2); }},
      {"is gone", [] {
         cd::finish();
         ASSERT_TRUE(cd::wait_run_threads_gone());
       }},
  };
  start();
  for (const GoneCase &c : kCases) {
    SCOPED_TRACE(c.name);
    cd::reset();
    open_chat();
    cd::set_state(3);
    wait_shown(3);
    c.end();
    run(300);
    EXPECT_TRUE(box_shows("AIChat App Not exist."));
    EXPECT_EQ("HomePage", current_page());
    EXPECT_EQ(0, page_manager.stack.top);
    run(200);
    if (std::string(c.name) == "is gone") save_png("chat_not_exist");
    cd::finish();
    ASSERT_TRUE(cd::wait_run_threads_gone());
  }
}

TEST_F(ChatPage, AFailedStartReportsAndGoesBackOnce) {
  cd::set_create_fails(true);
  start();
  open_chat();
  EXPECT_TRUE(box_shows("AIChat App init failed, wait for a moment and try again."));
  EXPECT_TRUE(logged("Error: Failed to create AI Chat application instance."));
  EXPECT_EQ("HomePage", current_page());
  EXPECT_EQ(0, page_manager.stack.top);
  run(1000);
  EXPECT_EQ("HomePage", current_page());
  save_png("chat_init_failed");
}

TEST_F(ChatPage, ReopeningWhileTheLastClientStopsIsRefusedThenWorks) {
  start();
  open_chat();
  cd::set_state(3);
  wait_shown(3);
  cd::hold_run(true);  // the old client takes its time to stop
  swipe(LV_DIR_RIGHT);
  ASSERT_EQ("HomePage", current_page());
  open_chat();
  EXPECT_TRUE(box_shows("AIChat App init failed, wait for a moment and try again."));
  EXPECT_TRUE(logged("Error: AI Chat application is already running."));
  EXPECT_EQ("HomePage", current_page());
  EXPECT_EQ(0, page_manager.stack.top) << "one return to the desktop";
  EXPECT_EQ(1, cd::created());
  // Once the old client is gone, the page opens and starts a new one.
  cd::hold_run(false);
  ASSERT_TRUE(cd::wait_run_threads_gone());
  open_chat();
  EXPECT_EQ(2, cd::created());
  cd::set_state(3);
  run(1000);
  EXPECT_EQ("ChatBotPage", current_page());
}

// ---- Motor drive --------------------------------------------------------

TEST_F(ChatPage, AMoveLastsUntilTheNextPollWithoutOne) {
  start();
  open_chat();
  cd::set_state(3);
  run(600);
  ASSERT_EQ("0000", motors());
  cd::push_move("left");
  ASSERT_TRUE(run_until([&] { return motors() == "1001"; }, 600));
  const uint32_t from = lv_tick_get();
  ASSERT_TRUE(run_until([&] { return motors() != "1001"; }, 1000));
  EXPECT_EQ("0000", motors());
  // One poll period, seen at the steps of the test's clock.
  EXPECT_NEAR(500, static_cast<int>(lv_tick_get() - from), 60);
}

struct PollCase {
  const char *name;
  aichat_intent_t intent;
  std::string lines;  // after the poll that takes it, from "1001" (left)
  std::string printed;
};

TEST_F(ChatPage, EachPollTakesOneIntent) {
  const PollCase kCases[] = {
      {"left", cd::intent("robot_move", {{"direction", "left"}}), "1001",
       "Function Name: robot_move\nArgument direction: left\n"},
      {"forward", cd::intent("robot_move", {{"direction", "forward"}}), "0101", ""},
      {"backward", cd::intent("robot_move", {{"direction", "backward"}}), "1010", ""},
      {"right", cd::intent("robot_move", {{"direction", "right"}}), "0110", ""},
      {"unknown direction stops", cd::intent("robot_move", {{"direction", "up"}}), "0000", ""},
      {"no arguments leave the lines", cd::intent("robot_move", {}), "1001", "Function Name: robot_move\n"},
      {"every direction in order", cd::intent("robot_move", {{"direction", "forward"}, {"direction", "right"}}), "0110",
       ""},
      {"other arguments are printed",
       cd::intent("robot_move", {{"direction", "backward"}, {"duration", "1.5"}, {"speed", "3"}}), "1010",
       "Function Name: robot_move\nArgument direction: backward\nArgument duration: 1.5\nArgument speed: 3\n"},
      {"another function is only printed", cd::intent("wave", {{"direction", "right"}}), "1001",
       "Function Name: wave\nArgument direction: right\n"},
  };
  start();
  ASSERT_EQ(0, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  for (const PollCase &c : kCases) {
    SCOPED_TRACE(c.name);
    cd::push_move("left");
    chat_bot_get_intent_process();
    ASSERT_EQ("1001", motors());
    cd::push_intent(c.intent);
    std::string out = robot_test::capture([] { chat_bot_get_intent_process(); }).out;
    EXPECT_EQ(c.lines, motors());
    if (!c.printed.empty()) {
      EXPECT_EQ(c.printed, out);
    }
    // Nothing queued: the motors stop.
    out = robot_test::capture([] { chat_bot_get_intent_process(); }).out;
    EXPECT_EQ("0000", motors());
    EXPECT_EQ("", out);
  }
  stop_ai_chat();
  EXPECT_TRUE(cd::wait_run_threads_gone());
}

TEST_F(ChatPage, APollUsesTheRecordOnlyWhenItGotAnIntent) {
  start();
  ASSERT_EQ(0, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  // A client that scribbles a move into the record of an empty poll.
  aichat_intent_t scribble = cd::intent("robot_move", {{"direction", "left"}});
  cd::set_empty_poll_record(&scribble);
  std::string out = robot_test::capture([] { chat_bot_get_intent_process(); }).out;
  EXPECT_EQ("0000", motors());
  EXPECT_EQ("", out);
  stop_ai_chat();
  EXPECT_TRUE(cd::wait_run_threads_gone());
  // Without a client the poll stops the motors too.
  chat_bot_move(CHAT_BOT_MOVE_LEFT);
  chat_bot_get_intent_process();
  EXPECT_EQ("0000", motors());
}

TEST_F(ChatPage, APollHoldsTheArgumentCountWithinTheRecord) {
  start();
  ASSERT_EQ(0, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  std::vector<std::pair<std::string, std::string>> args;
  for (int i = 0; i < 9; ++i) args.push_back({"a" + std::to_string(i), "v"});
  args.push_back({"direction", "right"});
  aichat_intent_t many = cd::intent("robot_move", args);
  many.arg_count = 50;
  cd::push_intent(many);
  std::string out = robot_test::capture([] { chat_bot_get_intent_process(); }).out;
  EXPECT_EQ("0110", motors());
  size_t lines = 0;
  for (size_t at = out.find("Argument "); at != std::string::npos; at = out.find("Argument ", at + 1)) ++lines;
  EXPECT_EQ(10u, lines);
  aichat_intent_t none = cd::intent("robot_move", {{"direction", "left"}});
  none.arg_count = -3;
  cd::push_intent(none);
  out = robot_test::capture([] { chat_bot_get_intent_process(); }).out;
  EXPECT_EQ("0110", motors()) << "a negative count has no arguments";
  EXPECT_EQ("Function Name: robot_move\n", out);
  stop_ai_chat();
  EXPECT_TRUE(cd::wait_run_threads_gone());
}

TEST_F(ChatPage, MovesWriteTheLinesInOrder) {
  start();
  // Each code's four values; any other code stops.
  const std::pair<int, const char *> kCodes[] = {{0, "0000"}, {1, "0101"}, {2, "1010"}, {3, "1001"},
                                                 {4, "0110"}, {5, "0000"}, {-1, "0000"}};
  for (const auto &c : kCodes) {
    chat_bot_move(CHAT_BOT_MOVE_RIGHT);
    chat_bot_move(CHAT_BOT_MOVE_LEFT);
    EXPECT_EQ(0, chat_bot_move(c.first));
    EXPECT_EQ(c.second, motors()) << c.first;
  }
  // The last write's result: a line that cannot be written fails.
  std::filesystem::remove_all(dir.file("fsroot/sys/class/gpio/gpio36"));
  EXPECT_NE(0, chat_bot_move(CHAT_BOT_MOVE_FORWARD));
  EXPECT_EQ("010", motors().substr(0, 3));
}

// However the page is left, no move outlasts it.
struct LeaveCase {
  const char *name;
  bool start_fails;
  std::function<void()> leave;
};

TEST_F(ChatPage, TheMotorsStopWhenThePageIsLeft) {
  const LeaveCase kCases[] = {
      {"right swipe", false, [this] { swipe(LV_DIR_RIGHT); }},
      {"client gone", false, [this] {
         cd::finish();
         // The bridge thread ends the client in real time.
         for (int i = 0; i < 600 && current_page() != "HomePage"; ++i) run_real(5);
       }},
      {"failed start", true, nullptr},
  };
  start();
  for (const LeaveCase &c : kCases) {
    SCOPED_TRACE(c.name);
    cd::reset();
    cd::set_create_fails(c.start_fails);
    chat_bot_move(CHAT_BOT_MOVE_LEFT);  // as a move in progress would have them
    open_chat();
    if (c.leave) {
      cd::set_state(3);
      // Moves arrive one per poll, so the motors keep running.
      for (int i = 0; i < 20; ++i) cd::push_move("forward");
      ASSERT_TRUE(run_until([&] { return motors() == "0101"; }, 600));
      c.leave();
    }
    ASSERT_EQ("HomePage", current_page());
    EXPECT_EQ("0000", motors());
    run(1200);
    EXPECT_EQ("0000", motors());
    ASSERT_TRUE(cd::wait_run_threads_gone());
  }
}

// ---- The bridge on its own ----------------------------------------------

TEST_F(ChatPage, BridgeWithoutAClient) {
  start();
  EXPECT_EQ(-1, get_ai_chat_state());
  stop_ai_chat();
  EXPECT_TRUE(logged("Error: AI Chat application is not running."));
  EXPECT_EQ(0, cd::stops());
}

TEST_F(ChatPage, BridgeRunsOneClientAtATime) {
  start();
  ASSERT_EQ(0, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  cd::set_state(5);
  EXPECT_EQ(5, get_ai_chat_state());
  EXPECT_EQ(-1, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  EXPECT_TRUE(logged("Error: AI Chat application is already running."));
  EXPECT_EQ(1, cd::created());
  // Stopped, the client is destroyed by the bridge thread, which then ends.
  cd::hold_run(true);
  stop_ai_chat();
  EXPECT_EQ(1, cd::stops());
  EXPECT_EQ(-1, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40)) << "still stopping";
  cd::hold_run(false);
  ASSERT_TRUE(cd::wait_destroyed(1));
  ASSERT_TRUE(cd::wait_run_threads_gone());
  EXPECT_EQ(-1, get_ai_chat_state());
  EXPECT_EQ(0, start_ai_chat("127.0.0.1", 9, "t", "c", "k", 1, 16000, 1, 40));
  EXPECT_EQ(2, cd::created());
  stop_ai_chat();
  ASSERT_TRUE(cd::wait_run_threads_gone());
}

}  // namespace
