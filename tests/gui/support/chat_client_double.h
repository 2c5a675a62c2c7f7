// A scripted stand-in for the chat client's entry points (aichat_api.h), for
// in-process desktop tests: no connection, no sound, no hotword engine. The
// test sets the state the client reports, queues intents, decides whether a
// creation fails and when a run ends; the double records every call and
// flags calls that the entry points' rules forbid.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "aichat_api.h"

namespace chat_double {

// The nine settings one create_aichat_app call was given.
struct Settings {
  std::string server_url;
  int server_port;
  std::string token;
  std::string client_id;
  std::string api_key;
  int protocol_version;
  int sample_rate;
  int channels;
  int frame_duration;
};

// Forgets every client and script: creations succeed, a new client reports
// state 1 (startup), no intent is queued, a run ends when it is stopped.
// Clients still running are told to finish first.
void reset();

// The next creations fail (null handle) while set.
void set_create_fails(bool fails);
// The state the current client reports from now on.
void set_state(int state);
// The state that clients created from now on report first (1 unless set).
void set_initial_state(int state);
// Queues an intent for the current client; get_aichat_app_intent takes them
// in order, one per call.
void push_intent(const aichat_intent_t &intent);
// A "robot_move" with one "direction" argument.
void push_move(const char *direction);
// A record with this name and these (name, value) arguments.
aichat_intent_t intent(const std::string &name, const std::vector<std::pair<std::string, std::string>> &args);
// When set, a poll that finds no intent still writes this record (returning
// 0), as a client may leave anything in a record it does not fill.
void set_empty_poll_record(const aichat_intent_t *record);

// While held, a run does not end even when stopped: a client slow to stop.
void hold_run(bool hold);
// Ends the current client's run by itself (a lost connection): state 2.
void finish();

// Counts and records.
int created();
int destroyed();
int stops();
std::vector<Settings> settings();
// Calls that broke the rules (a call with a destroyed or unknown handle,
// destroy while the run is still going); empty when none did.
std::vector<std::string> violations();

// Waits until `n` clients have been destroyed; false on time-out.
bool wait_destroyed(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Waits until every client created so far has been destroyed and every
// thread that ran one has ended; false on time-out.
bool wait_run_threads_gone(std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace chat_double
