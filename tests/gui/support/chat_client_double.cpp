/*
 * Plays the chat client's C entry points from memory, following what the test sets through
 * chat_double. create_aichat_app adds a Client record and gives out its address as the handle;
 * run_aichat_app then blocks its thread until a stop or a finish lets it return. One mutex guards
 * the shared state, and one condition variable wakes both blocked runs and waiting tests.
 * Destroyed records stay listed until reset, so a late call is recognised and noted as a
 * violation.
 */
#include "chat_client_double.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace chat_double {
namespace {

// stop_requested comes from stop_aichat_app, finished from finish or reset. Either one lets a run
// end, and neither is ever cleared on the record.
struct Client {
  Settings settings;
  int state = 1;
  bool running = false;
  bool stop_requested = false;
  bool finished = false;
  bool destroyed = false;
  std::deque<aichat_intent_t> intents;
};

std::mutex mutex;
std::condition_variable changed;
// Each record is allocated on its own, so its address, which is the handle, stays the same while
// the vector grows.
std::vector<std::unique_ptr<Client>> clients;  // every client ever created, until reset
bool create_fails = false;
int initial_state = 1;
bool hold = false;
bool has_empty_record = false;
aichat_intent_t empty_record;
int destroyed_count = 0;
int stop_count = 0;
std::vector<pid_t> run_threads;
std::vector<std::string> broken;

// The newest client, even if it is already destroyed. Call it with the mutex held.
Client *current() { return clients.empty() ? nullptr : clients.back().get(); }

// The client behind a handle, or null (and a violation) when the handle is
// not one of ours or was destroyed. Called with the mutex held.
Client *live(void *handle, const char *call) {
  // The handle is only compared, not followed, so a stray pointer ends as a violation and not a
  // crash.
  for (auto &c : clients)
    if (c.get() == handle) {
      if (!c->destroyed) return c.get();
      broken.push_back(std::string(call) + " on a destroyed client");
      return nullptr;
    }
  broken.push_back(std::string(call) + " on an unknown handle");
  return nullptr;
}

// strncpy leaves no terminator when the text fills the space, so the last byte is set by hand.
// With size 8, "robot_move" becomes "robot_m". size must be at least 1.
void copy(char *dst, size_t size, const std::string &text) {
  std::strncpy(dst, text.c_str(), size - 1);
  dst[size - 1] = '\0';
}

// Linux lists the live threads of the process under /proc/self/task, so the entry goes when the
// thread ends.
bool thread_alive(pid_t tid) {
  struct stat st;
  return stat(("/proc/self/task/" + std::to_string(tid)).c_str(), &st) == 0;
}

}  // namespace

void reset() {
  int n;
  {
    std::lock_guard<std::mutex> lock(mutex);
    hold = false;
    for (auto &c : clients) c->finished = true;
    // n includes clients already destroyed, as destroyed_count does: with 3 created and 2
    // destroyed, the wait is for one more. The lock ends here because the waits below take the
    // same mutex.
    n = static_cast<int>(clients.size());
  }
  changed.notify_all();
  // Clients left running end, and their bridge threads with them.
  wait_destroyed(n);
  wait_run_threads_gone();
  std::lock_guard<std::mutex> lock(mutex);
  clients.clear();
  create_fails = false;
  initial_state = 1;
  has_empty_record = false;
  destroyed_count = 0;
  stop_count = 0;
  run_threads.clear();
  broken.clear();
}

void set_create_fails(bool fails) {
  std::lock_guard<std::mutex> lock(mutex);
  create_fails = fails;
}

void set_state(int state) {
  std::lock_guard<std::mutex> lock(mutex);
  if (Client *c = current()) c->state = state;
}

void set_initial_state(int state) {
  std::lock_guard<std::mutex> lock(mutex);
  initial_state = state;
}

void push_intent(const aichat_intent_t &intent) {
  std::lock_guard<std::mutex> lock(mutex);
  if (Client *c = current()) c->intents.push_back(intent);
}

aichat_intent_t intent(const std::string &name, const std::vector<std::pair<std::string, std::string>> &args) {
  aichat_intent_t r;
  // Zeroing sets arg_count to 0 and leaves unused slots empty. Arguments past
  // AICHAT_INTENT_MAX_ARGS are dropped.
  std::memset(&r, 0, sizeof(r));
  copy(r.function_name, sizeof(r.function_name), name);
  for (const auto &a : args) {
    if (r.arg_count >= AICHAT_INTENT_MAX_ARGS) break;
    copy(r.arg_names[r.arg_count], sizeof(r.arg_names[0]), a.first);
    copy(r.arg_values[r.arg_count], sizeof(r.arg_values[0]), a.second);
    ++r.arg_count;
  }
  return r;
}

void push_move(const char *direction) { push_intent(intent("robot_move", {{"direction", direction}})); }

void set_empty_poll_record(const aichat_intent_t *record) {
  std::lock_guard<std::mutex> lock(mutex);
  has_empty_record = record != nullptr;
  if (record) empty_record = *record;
}

void hold_run(bool held) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    hold = held;
  }
  changed.notify_all();
}

void finish() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (Client *c = current()) c->finished = true;
  }
  changed.notify_all();
}

int created() {
  std::lock_guard<std::mutex> lock(mutex);
  return static_cast<int>(clients.size());
}

int destroyed() {
  std::lock_guard<std::mutex> lock(mutex);
  return destroyed_count;
}

int stops() {
  std::lock_guard<std::mutex> lock(mutex);
  return stop_count;
}

std::vector<Settings> settings() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Settings> out;
  for (auto &c : clients) out.push_back(c->settings);
  return out;
}

std::vector<std::string> violations() {
  std::lock_guard<std::mutex> lock(mutex);
  return broken;
}

bool wait_destroyed(int n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [n] { return destroyed_count >= n; });
}

bool wait_run_threads_gone(std::chrono::milliseconds timeout) {
  // One deadline covers both stages: with 5 s, destructions that take 3 s leave 2 s for the
  // threads to end.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  {
    // A client not yet destroyed may have a thread that has not started its
    // run yet, and so is not among the threads below.
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_until(lock, deadline, [] { return destroyed_count >= static_cast<int>(clients.size()); }))
      return false;
  }
  // A run's last notify comes before its thread exits, so the exit itself has to be polled for.
  // The ids are copied to keep the mutex free during the file checks.
  for (;;) {
    std::vector<pid_t> tids;
    {
      std::lock_guard<std::mutex> lock(mutex);
      tids = run_threads;
    }
    bool any = false;
    for (pid_t t : tids) any = any || thread_alive(t);
    if (!any) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace chat_double

using namespace chat_double;

extern "C" {

void *create_aichat_app(const char *server_address, int server_port, const char *server_token,
                        const char *client_id, const char *aliyun_api_key, int protocol_version,
                        int sample_rate, int channels, int frame_duration) {
  std::lock_guard<std::mutex> lock(mutex);
  if (create_fails || !server_address || !server_token || !client_id || !aliyun_api_key) return nullptr;
  auto c = std::make_unique<Client>();
  c->state = initial_state;
  c->settings = {server_address, server_port, server_token,  client_id,     aliyun_api_key,
                 protocol_version, sample_rate, channels, frame_duration};
  clients.push_back(std::move(c));
  return clients.back().get();
}

void destroy_aichat_app(void *app) {
  if (!app) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Client *c = live(app, "destroy_aichat_app");
    if (!c) return;
    if (c->running) broken.push_back("destroy_aichat_app while the client runs");
    c->destroyed = true;
    ++destroyed_count;
  }
  changed.notify_all();
}

void run_aichat_app(void *app) {
  if (!app) return;
  std::unique_lock<std::mutex> lock(mutex);
  Client *c = live(app, "run_aichat_app");
  if (!c) return;
  run_threads.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
  c->running = true;
  // A stop that came before the run also counts, so the run then returns at once unless held.
  changed.wait(lock, [c] { return (c->stop_requested || c->finished) && !hold; });
  c->state = 2;
  c->running = false;
  lock.unlock();
  changed.notify_all();
}

void stop_aichat_app(void *app) {
  if (!app) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    Client *c = live(app, "stop_aichat_app");
    if (!c) return;
    // Counts every stop on a live client, repeats included. The call only asks: it returns without
    // waiting for the run to end.
    ++stop_count;
    c->stop_requested = true;
  }
  changed.notify_all();
}

int get_aichat_app_state(void *app) {
  if (!app) return 0;
  std::lock_guard<std::mutex> lock(mutex);
  Client *c = live(app, "get_aichat_app_state");
  return c ? c->state : 0;
}

int get_aichat_app_intent(void *app, aichat_intent_t *intent) {
  if (!app || !intent) {
    // A null handle is not a violation: the record, if there is one, reads "none" with no
    // arguments.
    if (intent) {
      copy(intent->function_name, sizeof(intent->function_name), "none");
      intent->arg_count = 0;
    }
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex);
  Client *c = live(app, "get_aichat_app_intent");
  if (!c) return 0;
  if (c->intents.empty()) {
    // Without a scripted record the caller's one stays as it was, so only a return of 1 means it
    // holds a queued intent.
    if (has_empty_record) *intent = empty_record;
    return 0;
  }
  *intent = c->intents.front();
  c->intents.pop_front();
  return 1;
}

}  // extern "C"
