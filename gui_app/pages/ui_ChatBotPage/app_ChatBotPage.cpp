/*
 * Runs the voice chat client on a detached thread and turns its intents into motor line levels.
 * Starting creates the client and its thread; stopping only asks the client to end, and the thread
 * then destroys it. The mutex guards the client pointer and the running flag shared by both sides.
 * Each intent poll takes at most one intent, and a move goes through a direction name, a movement
 * code and a row of line values.
 */
#include "app_ChatBotPage.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "aichat_api.h"
#include "gpio_manager.h"
#include "lvgl.h"

const int chat_bot_motor_lines[CHAT_BOT_MOTOR_LINE_COUNT] = {
    calculate_gpio_pin(1, 0, 0), calculate_gpio_pin(1, 0, 1), calculate_gpio_pin(1, 0, 3),
    calculate_gpio_pin(1, 0, 4)};

namespace {

// Guards app_instance and is_running. The main thread holds it for the whole
// of every call into the client, so the client cannot be destroyed meanwhile.
std::mutex bridge_mutex;
// Null as soon as the thread has taken the client out, while is_running stays 1 until the client
// is destroyed. In between the state reads -1 but a new start is still refused.
void *app_instance = nullptr;
int is_running = 0;
pthread_t ai_chat_thread;

// Line values for each movement code, in the order of chat_bot_motor_lines.
const int kMoveValues[][CHAT_BOT_MOTOR_LINE_COUNT] = {
    {0, 0, 0, 0},  // stop
    {0, 1, 0, 1},  // forward
    {1, 0, 1, 0},  // backward
    {1, 0, 0, 1},  // left
    {0, 1, 1, 0},  // right
};

// The names stand in code order, so "left" at index 2 gives 1 + 2 = 3. An unknown name stops the
// robot.
int direction_code(const char *direction) {
  static const char *const kNames[] = {"forward", "backward", "left", "right"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(direction, kNames[i]) == 0) return CHAT_BOT_MOVE_FORWARD + i;
  return CHAT_BOT_MOVE_STOP;
}

}  // namespace

int start_ai_chat(const char *server_url, int server_port, const char *token, const char *client_id,
                  const char *api_key, int protocol_version, int sample_rate, int channels, int frame_duration) {
  std::lock_guard<std::mutex> lock(bridge_mutex);
  if (is_running) {
    LV_LOG_ERROR("Error: AI Chat application is already running.\n");
    return -1;
  }
  void *app = create_aichat_app(server_url, server_port, token, client_id, api_key, protocol_version, sample_rate,
                                channels, frame_duration);
  if (!app) {
    LV_LOG_ERROR("Error: Failed to create AI Chat application instance.\n");
    return -1;
  }
  app_instance = app;
  is_running = 1;
  pthread_attr_t attr;
  int err = pthread_attr_init(&attr);
  if (err == 0) {
    // Nobody joins this thread; detached, it releases its resources when it ends.
    err = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (err == 0) err = pthread_create(&ai_chat_thread, &attr, ai_chat_thread_func, app);
    pthread_attr_destroy(&attr);
  }
  if (err != 0) {
    LV_LOG_ERROR("Error: Failed to create AI Chat thread.\n");
    // No thread took over the client, so it is destroyed here and both variables go back to their
    // idle values.
    destroy_aichat_app(app);
    app_instance = nullptr;
    is_running = 0;
    return -1;
  }
  return 0;
}

void *ai_chat_thread_func(void *arg) {
  // Runs without the mutex; holding it here would block stop_ai_chat, and the client could never
  // be asked to stop.
  run_aichat_app(arg);
  void *app;
  {
    std::lock_guard<std::mutex> lock(bridge_mutex);
    app = app_instance;
    app_instance = nullptr;
  }
  // Outside the mutex, so a state or intent poll does not have to wait for the destruction.
  destroy_aichat_app(app);
  std::lock_guard<std::mutex> lock(bridge_mutex);
  is_running = 0;
  return nullptr;
}

void stop_ai_chat(void) {
  std::lock_guard<std::mutex> lock(bridge_mutex);
  if (!app_instance) {
    LV_LOG_ERROR("Error: AI Chat application is not running.\n");
    return;
  }
  stop_aichat_app(app_instance);
}

int get_ai_chat_state(void) {
  std::lock_guard<std::mutex> lock(bridge_mutex);
  return app_instance ? get_aichat_app_state(app_instance) : -1;
}

int chat_bot_move(int code) {
  if (code < CHAT_BOT_MOVE_STOP || code > CHAT_BOT_MOVE_RIGHT) code = CHAT_BOT_MOVE_STOP;
  int result = 0;
  for (int i = 0; i < CHAT_BOT_MOTOR_LINE_COUNT; ++i)
    result = gpio_set_value(chat_bot_motor_lines[i], kMoveValues[code][i]);
  return result;
}

int chat_bot_get_intent_process(void) {
  aichat_intent_t intent;
  std::memset(&intent, 0, sizeof(intent));
  int taken = 0;
  {
    // The mutex covers only taking the intent; printing and line writes work on the local copy.
    std::lock_guard<std::mutex> lock(bridge_mutex);
    if (app_instance) taken = get_aichat_app_intent(app_instance, &intent);
  }
  if (!taken) return chat_bot_move(CHAT_BOT_MOVE_STOP);

  int count = intent.arg_count;
  // Limits the reported count to the size of the argument arrays before they are indexed.
  if (count < 0) count = 0;
  if (count > AICHAT_INTENT_MAX_ARGS) count = AICHAT_INTENT_MAX_ARGS;
  std::printf("Function Name: %s\n", intent.function_name);
  for (int i = 0; i < count; ++i) std::printf("Argument %s: %s\n", intent.arg_names[i], intent.arg_values[i]);
  // Any other function leaves the motor lines as they are.
  if (std::strcmp(intent.function_name, "robot_move") != 0) return 0;

  int result = 0;
  // A move without a "direction" writes nothing; with several, each is carried out in turn and the
  // last one stands.
  for (int i = 0; i < count; ++i)
    if (std::strcmp(intent.arg_names[i], "direction") == 0) result = chat_bot_move(direction_code(intent.arg_values[i]));
  return result;
}
