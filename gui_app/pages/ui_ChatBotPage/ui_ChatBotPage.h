// The chat-bot page: the robot's face during a voice conversation. Opening
// it starts the chat client; the face follows the client's state, and moves
// the server asks for drive the motors. A right swipe stops the client and
// goes back.
#pragma once

#include <cstdint>

#include "lvgl.h"

typedef struct {
  uint8_t start_request;  // set by the build; the first state tick starts the client
  uint8_t anim_done;      // 1 while no state animation runs
  int32_t idle_variant;   // the idle animation to play next (1 or 2)
  int32_t last_state;     // the last client state shown
} ui_chat_para_t;

extern ui_chat_para_t ui_chat_para;

extern lv_obj_t *ui_EyesPanel;
extern lv_obj_t *ui_EyesVerMovePanel;
extern lv_obj_t *ui_EyeRight;
extern lv_obj_t *ui_EyeLeft;
extern lv_obj_t *ui_MouthPanel;
extern lv_obj_t *ui_Mouth;
extern lv_obj_t *ui_QuestionImg;
extern lv_obj_t *ui_thinkImg;
extern lv_obj_t *ui_HandImg;
extern lv_obj_t *ui_LabelInfo;
extern lv_timer_t *ui_ChatBot_timer;
extern lv_timer_t *ui_ChatBot_move_timer;

// Builds the page's screen and loads it; the tear-down deletes the page's
// timers and stops the motors.
void ui_ChatBotPage_init(void);
void ui_ChatBotPage_deinit(void);

// Starts the chat client with the parameter record's chat settings; on
// failure shows the error box and returns -1.
int ui_ai_chat_app_init(void);
// Puts the face back as it was built and ends its animations.
void ui_ChatBotPage_Objs_reinit(void);

void _ChatBotTimer_cb(lv_timer_t *timer);
void _ChatBotMoveTimer_cb(lv_timer_t *timer);
void ui_event_ChatBotPage(lv_event_t *e);

// The face animation of each state; each resets the face first.
void _IdleMove1_Animation(void);
void _IdleMove2_Animation(void);
void _ListenMove_Animation(void);
void _ThinkingMove_Animation(void);
void _SpeakMove_Animation(void);
void _anim_complete_cb(lv_anim_t *anim);
