// Loopback WebSocket server for tests: records the raw opening handshake and
// every frame it receives, and sends, pings, closes, refuses or holds back on
// request. Binds 127.0.0.1 on a free port.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wstest {

struct Event {
  enum Kind {
    kHandshake,   // opening request complete; payload holds its raw bytes
    kOpen,        // handshake answered, connection open
    kRefused,     // handshake answered with an HTTP error
    kMessage,     // a text (opcode 1) or binary (opcode 2) message
    kPing,        // a ping frame (opcode 9)
    kPong,        // a pong frame (opcode 10)
    kClose,       // a close frame from the client: close_code, close_reason
    kDisconnect,  // the TCP connection ended
    kFloodDone,   // the last frame of a Flood has been sent
  };
  explicit Event(Kind k) : kind(k) {}
  Kind kind;
  int connection = 0;  // 1 for the first connection, 2 for the next, ...
  int opcode = 0;
  std::string payload;
  int close_code = 0;
  std::string close_reason;
};

class WsTestServer {
 public:
  // Called on the server's thread for every event, after it is recorded.
  // It may call the Send/Ping/Close operations.
  using Hook = std::function<void(WsTestServer&, const Event&)>;

  WsTestServer();
  ~WsTestServer();
  WsTestServer(const WsTestServer&) = delete;
  WsTestServer& operator=(const WsTestServer&) = delete;

  int port() const { return port_; }

  // Behaviour for handshakes from now on.
  // Refuse: answer with HTTP 403 and close.
  void SetRefuse(bool refuse);
  // Hold: read the request but leave it unanswered until Release().
  void SetHold(bool hold);
  void Release();
  void SetHook(Hook hook);

  // Operations on one connection (0: the latest one). They run on the
  // server's thread; failures are recorded nowhere and ignored.
  void SendText(const std::string& text, int connection = 0);
  void SendBinary(const std::string& data, int connection = 0);
  void Ping(const std::string& payload = "", int connection = 0);
  void Close(int code, const std::string& reason, int connection = 0);
  // Drops the TCP connection without a close frame.
  void Drop(int connection = 0);
  // Sends `count` frames of one opcode (1 text, 2 binary, 9 ping) with the
  // same payload, as fast as the connection takes them, in batches so that
  // other operations and events interleave; it ends early when the
  // connection goes.
  void Flood(int opcode, const std::string& payload, size_t count, int connection = 0);
  // Stops (or resumes) reading from the connection, as a peer that never
  // reads: what the client sends then piles up in the client.
  void PauseReading(bool paused, int connection = 0);

  std::vector<Event> Events() const;
  // Waits until pred holds for the recorded events; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<Event>&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until n events of a kind are recorded; false on time-out.
  bool WaitForKind(Event::Kind kind, size_t n = 1,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  static size_t Count(const std::vector<Event>& events, Event::Kind kind);

 private:
  struct Impl;
  void Record(Event event);
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  mutable std::mutex events_mutex_;
  mutable std::condition_variable events_cv_;
  std::vector<Event> events_;
  Hook hook_;
};

}  // namespace wstest
