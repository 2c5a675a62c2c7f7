// The chat page's logic: the bridge that runs the voice chat client on a
// thread of its own, and the motor drive that carries out the robot moves
// the chat server asks for.
#pragma once

// Motor driver inputs: bank 1, pins 0, 1, 3 and 4.
#define CHAT_BOT_MOTOR_LINE_COUNT 4
extern const int chat_bot_motor_lines[CHAT_BOT_MOTOR_LINE_COUNT];

// Movement codes of chat_bot_move.
enum {
  CHAT_BOT_MOVE_STOP = 0,
  CHAT_BOT_MOVE_FORWARD = 1,
  CHAT_BOT_MOVE_BACKWARD = 2,
  CHAT_BOT_MOVE_LEFT = 3,
  CHAT_BOT_MOVE_RIGHT = 4,
};

// Bridge. Every call into the chat client is made under the bridge's mutex
// and only while a client exists; the bridge thread takes the client out
// under it once the client has stopped, destroys it outside it, and only
// then allows a new start.

// Creates the client with these settings and runs it on a detached bridge
// thread: 0 started, -1 refused (a client still runs or is being
// destroyed) or failed.
int start_ai_chat(const char *server_url, int server_port, const char *token, const char *client_id,
                  const char *api_key, int protocol_version, int sample_rate, int channels, int frame_duration);
// Asks the running client to stop; logs an error when none runs.
void stop_ai_chat(void);
// The client's state (0 fault, 1 startup, 2 stop, 3 idle, 4 listening,
// 5 thinking, 6 speaking), or -1 when no client runs.
int get_ai_chat_state(void);
// Body of the bridge thread: runs the client until it stops, then destroys it.
void *ai_chat_thread_func(void *arg);

// Motor drive.

// One poll of the client's intent queue: a "robot_move" drives the motor
// lines by its "direction"; no intent stops the motors. Returns the result
// of the last line write, 0 when no line was written.
int chat_bot_get_intent_process(void);
// Writes the four motor lines for a movement code (any other code stops)
// in the order 32, 33, 35, 36; returns the last write's result.
int chat_bot_move(int code);
