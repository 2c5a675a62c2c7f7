/*
 * Runs a real WebSocketClient against a WsTestServer over the loopback address and compares what
 * both ends saw. The client does its network work on its own I/O thread, so the tests wait with
 * Eventually or for server events, and short sleeps leave time for things that must not happen.
 * The usual order is constructor, callbacks, Run, Connect. State shared with the I/O thread is
 * atomic or guarded by a mutex. Later tests cover stale, refused and unfinished connections,
 * floods, and the time that destruction may take.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../common/count_of.h"
#include "LogLimit.h"
#include "TestUtil.h"
#include "WebsocketClient.h"
#include "WsTestServer.h"

using testutil::Eventually;
using wstest::Event;
using wstest::WsTestServer;

namespace {

const char kToken[] = "tok-5f1c9a";

// Filled by the message callback on the client's I/O thread while the test thread looks on, hence
// the lock in both methods. The mutex is not recursive: code that holds it to read messages must
// not call Size.
struct Received {
  std::mutex mutex;
  std::vector<std::pair<std::string, bool>> messages;
  void Add(const std::string& payload, bool binary) {
    std::lock_guard<std::mutex> lock(mutex);
    messages.emplace_back(payload, binary);
  }
  size_t Size() {
    std::lock_guard<std::mutex> lock(mutex);
    return messages.size();
  }
};

class WebSocketClientTest : public ::testing::Test {
 protected:
  // The callback is set before Run starts the I/O thread, and nothing is connected yet, so a test
  // can still add a close callback.
  void StartClient(const std::string& token = kToken) {
    client_ = std::make_unique<WebSocketClient>("127.0.0.1", server_.port(), token, "robot-7", 3);
    client_->SetMessageCallback(
        [this](const std::string& payload, bool binary) { received_.Add(payload, binary); });
    client_->Run();
  }
  void ConnectClient() {
    StartClient();
    client_->Connect();
    // Both ends are awaited: the client's flag alone does not tell that the server has recorded
    // its open event.
    ASSERT_TRUE(Eventually([&] { return client_->IsConnected(); }));
    ASSERT_TRUE(server_.WaitForKind(Event::kOpen));
  }
  std::vector<Event> Messages() {
    std::vector<Event> out;
    for (const Event& e : server_.Events())
      if (e.kind == Event::kMessage) out.push_back(e);
    return out;
  }

  WsTestServer server_;
  Received received_;
  // Declared last and so destroyed first, while the server and received_, which its callback
  // writes to, still exist.
  std::unique_ptr<WebSocketClient> client_;
};

TEST_F(WebSocketClientTest, ConnectReturnsBeforeTheConnectionOpens) {
  StartClient();
  client_->Connect();
  EXPECT_FALSE(client_->IsConnected());
  EXPECT_TRUE(Eventually([&] { return client_->IsConnected(); }));
}

TEST_F(WebSocketClientTest, HandshakeCarriesTheThreeHeadersInOrder) {
  ConnectClient();
  ASSERT_TRUE(server_.WaitForKind(Event::kHandshake));
  std::string raw;
  for (const Event& e : server_.Events())
    if (e.kind == Event::kHandshake) raw = e.payload;
  EXPECT_EQ(raw.rfind("GET / HTTP/1.1\r\n", 0), 0u) << raw;
  // The leading line break ties each match to the start of a header line, and the positions then
  // give the order.
  const size_t auth = raw.find("\r\nAuthorization: Bearer tok-5f1c9a\r\n");
  const size_t device = raw.find("\r\nDevice-Id: robot-7\r\n");
  const size_t version = raw.find("\r\nProtocol-Version: 3\r\n");
  ASSERT_NE(auth, std::string::npos) << raw;
  ASSERT_NE(device, std::string::npos) << raw;
  ASSERT_NE(version, std::string::npos) << raw;
  EXPECT_LT(auth, device);
  EXPECT_LT(device, version);
  EXPECT_NE(raw.find("\r\nUser-Agent: WebSocket++/0.8.2\r\n"), std::string::npos) << raw;
}

TEST_F(WebSocketClientTest, MessagesArriveWithTheirBinaryFlagAndPingsReachNoCallback) {
  ConnectClient();
  // The explicit length is needed because the first byte is zero, where a plain C string would
  // end.
  const std::string binary("\x00\x01\xff\x7f", 4);
  server_.SendText("{\"type\":\"tts\"}");
  server_.Ping("are-you-there");
  server_.SendBinary(binary);
  ASSERT_TRUE(Eventually([&] { return received_.Size() >= 2; }));
  // The pong proves that the client has handled the ping; the sleep then leaves time for a wrong
  // callback, which would make the count three.
  ASSERT_TRUE(server_.WaitForKind(Event::kPong));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> lock(received_.mutex);
  ASSERT_EQ(received_.messages.size(), 2u);
  EXPECT_EQ(received_.messages[0], std::make_pair(std::string("{\"type\":\"tts\"}"), false));
  EXPECT_EQ(received_.messages[1], std::make_pair(binary, true));
}

TEST_F(WebSocketClientTest, SendsTextAndBinaryWithTheirOpcodes) {
  ConnectClient();
  const uint8_t frame[] = {0, 1, 0, 0, 0, 0, 0, 2, 0xAB, 0xCD};
  client_->SendText("{\"type\": \"state\", \"state\": \"idle\"}");
  client_->SendBinary(frame, sizeof frame);
  ASSERT_TRUE(server_.WaitFor([](const std::vector<Event>& ev) {
    return WsTestServer::Count(ev, Event::kMessage) >= 2;
  }));
  auto messages = Messages();
  // In the WebSocket protocol opcode 1 is text and 2 is binary.
  EXPECT_EQ(messages[0].opcode, 1);
  EXPECT_EQ(messages[0].payload, "{\"type\": \"state\", \"state\": \"idle\"}");
  EXPECT_EQ(messages[1].opcode, 2);
  EXPECT_EQ(messages[1].payload, std::string(reinterpret_cast<const char*>(frame), sizeof frame));
}

TEST_F(WebSocketClientTest, ServerCloseRunsTheCallbackAfterTheFlagIsCleared) {
  std::atomic<int> calls{0};
  // Starts as true, so the check below holds only if the callback ran and saw the flag already
  // cleared.
  std::atomic<bool> connected_in_callback{true};
  StartClient();
  client_->SetCloseCallback([&] {
    connected_in_callback = client_->IsConnected();
    ++calls;
  });
  client_->Connect();
  ASSERT_TRUE(Eventually([&] { return client_->IsConnected(); }));
  server_.Close(1000, "bye");
  ASSERT_TRUE(Eventually([&] { return calls.load() == 1; }));
  EXPECT_FALSE(connected_in_callback);
  EXPECT_FALSE(client_->IsConnected());

  // A send after the close is logged and dropped.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(client_->SendText("late"));
  const uint8_t byte = 1;
  EXPECT_NO_THROW(client_->SendBinary(&byte, 1));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ERRO] ("), std::string::npos) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(WebSocketClientTest, CloseSendsGoingAwayWithItsReason) {
  ConnectClient();
  client_->Close();
  ASSERT_TRUE(server_.WaitForKind(Event::kClose));
  for (const Event& e : server_.Events()) {
    if (e.kind != Event::kClose) continue;
    // 1001 is the protocol's going-away code.
    EXPECT_EQ(e.close_code, 1001);
    EXPECT_EQ(e.close_reason, "Client is being destroyed");
  }
  EXPECT_TRUE(Eventually([&] { return !client_->IsConnected(); }));
}

TEST_F(WebSocketClientTest, DestroyingAConnectedClientClosesWithGoingAway) {
  ConnectClient();
  client_.reset();
  ASSERT_TRUE(server_.WaitForKind(Event::kClose));
  for (const Event& e : server_.Events()) {
    if (e.kind == Event::kClose) {
      EXPECT_EQ(e.close_code, 1001);
    }
  }
}

TEST_F(WebSocketClientTest, SecondConnectWhileConnectedOnlyLogs) {
  ConnectClient();
  testing::internal::CaptureStderr();
  client_->Connect();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[INFO] ("), std::string::npos);
  EXPECT_NE(log.find(") Connect: Already connected.\n"), std::string::npos) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Still the one handshake of ConnectClient: the second call opened nothing.
  EXPECT_EQ(WsTestServer::Count(server_.Events(), Event::kHandshake), 1u);
}

TEST_F(WebSocketClientTest, AnEarlierAttemptOpeningLateIsClosed) {
  std::atomic<int> closes{0};
  StartClient();
  client_->SetCloseCallback([&] { ++closes; });
  server_.SetHold(true);
  client_->Connect();  // first attempt: its handshake waits at the server
  ASSERT_TRUE(server_.WaitForKind(Event::kHandshake));
  // Lifted before the second Connect so that only the first handshake stays held; the server knows
  // the two as connections 1 and 2.
  server_.SetHold(false);
  client_->Connect();  // second attempt opens at once
  ASSERT_TRUE(Eventually([&] { return client_->IsConnected(); }));
  server_.Release();   // now the first one opens too
  ASSERT_TRUE(server_.WaitFor([](const std::vector<Event>& ev) {
    for (const Event& e : ev)
      if (e.kind == Event::kClose && e.connection == 1) return e.close_code == 1001;
    return false;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(client_->IsConnected());
  // The superseded connection is closed quietly: the flag and the close callback belong to the
  // current one and must not react.
  EXPECT_EQ(closes.load(), 0);
  client_->SendText("still here");
  ASSERT_TRUE(server_.WaitForKind(Event::kMessage));
  EXPECT_EQ(Messages().front().connection, 2);
  // Destruction with one live connection and an older one already closed has to end well before a
  // 5 s library time-out.
  const auto took = testutil::TimeOrDie([&] { client_.reset(); }, std::chrono::seconds(30));
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(WebSocketClientTest, RefusedHandshakeLeavesTheClientUnconnected) {
  std::atomic<int> closes{0};
  server_.SetRefuse(true);
  StartClient();
  client_->SetCloseCallback([&] { ++closes; });
  testing::internal::CaptureStderr();
  client_->Connect();
  ASSERT_TRUE(server_.WaitForKind(Event::kRefused));
  ASSERT_TRUE(server_.WaitForKind(Event::kDisconnect));
  // The server's events do not tell when the client has logged the failure, so this waits before
  // the capture ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("ws failed handle."), std::string::npos) << log;
  EXPECT_EQ(log.find(kToken), std::string::npos) << log;
  EXPECT_FALSE(client_->IsConnected());
  // The close callback is for connections that were open; a failed attempt must not run it.
  EXPECT_EQ(closes.load(), 0);
}

TEST_F(WebSocketClientTest, HeaderValueWithALineBreakIsRefused) {
  // Sent as it is, the value would end its header and begin another. Connect refuses it before any
  // handshake and has logged the reason by the time it returns, without showing the value.
  const std::string token = "secret\r\nX-Injected: 1";
  StartClient(token);
  testing::internal::CaptureStderr();
  client_->Connect();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("line break"), std::string::npos) << log;
  EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(WsTestServer::Count(server_.Events(), Event::kHandshake), 0u);
  EXPECT_FALSE(client_->IsConnected());
}

TEST_F(WebSocketClientTest, AThrowingCallbackDoesNotEndTheIoThread) {
  std::atomic<int> calls{0};
  StartClient();
  // Replaces the fixture's callback. An exception that left the I/O thread would end the process.
  // The two handlers throw a std::exception and a plain int, so catching only the former would not
  // do.
  client_->SetMessageCallback([&](const std::string&, bool) {
    ++calls;
    throw std::runtime_error("handler broke");
  });
  client_->SetCloseCallback([] { throw 42; });
  client_->Connect();
  ASSERT_TRUE(Eventually([&] { return client_->IsConnected(); }));
  testing::internal::CaptureStderr();
  server_.SendText("one");
  server_.SendText("two");
  // A second call shows that the first throw did not stop message handling.
  ASSERT_TRUE(Eventually([&] { return calls.load() == 2; }));
  server_.Close(1000, "bye");
  ASSERT_TRUE(Eventually([&] { return !client_->IsConnected(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("handler broke"), std::string::npos) << log;
  // The I/O thread is still there: a new connection opens.
  client_->Connect();
  EXPECT_TRUE(Eventually([&] { return client_->IsConnected(); }));
}

// What the client sends to a server that reads nothing piles up only to the
// send backlog's bound; then the connection is dropped and reported closed.
TEST_F(WebSocketClientTest, AServerThatReadsNothingIsDroppedPastTheSendBacklog) {
  std::atomic<int> closes{0};
  StartClient();
  client_->SetCloseCallback([&] { ++closes; });
  client_->Connect();
  ASSERT_TRUE(Eventually([&] { return client_->IsConnected(); }));
  server_.PauseReading(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  testing::internal::CaptureStderr();
  const std::vector<uint8_t> frame(64 * 1024, 0x5A);
  // At most 400 frames of 64 KiB, 25 MiB, are offered; the loop ends early once the client drops
  // the connection. The pause of 1 ms gives the I/O thread time to work.
  for (int i = 0; i < 400 && client_->IsConnected(); ++i) {
    client_->SendBinary(frame.data(), frame.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(Eventually([&] { return closes.load() == 1; }));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("the server reads none: dropping the connection."), std::string::npos);
  EXPECT_FALSE(client_->IsConnected());
}

// The library warns of every frame that comes while the connection closes:
// a server that pings on and never takes the close has it write a bounded
// number of those lines, with a count of the ones left out.
TEST_F(WebSocketClientTest, LibraryWarningsOfAPingFloodAreCutAndCounted) {
  ConnectClient();
  server_.PauseReading(true);
  // The read under way takes this; the close frame is never read.
  client_->SendText("last");
  ASSERT_TRUE(server_.WaitForKind(Event::kMessage));
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  client_->Close();
  // 9 is the ping opcode. The frames arrive while the client waits for an answer to its close,
  // which the paused server does not read.
  server_.Flood(9, "p", 20000);
  ASSERT_TRUE(server_.WaitForKind(Event::kFloodDone));
  // Pings at a slow pace after the flood: the first one written tells how
  // many were left out.
  for (int i = 0; i < 10; ++i) {
    // Ten pings 100 ms apart span a second, time enough for the rate limit to admit lines again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server_.Ping("slow");
  }
  // The close handshake cannot finish, so the server cuts the connection to bring the client out
  // of the closing state.
  server_.Drop();
  EXPECT_TRUE(Eventually([&] { return !client_->IsConnected(); }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string warning = "] [warning] got non-close frame in state closing\n";
  const size_t lines = CountOf(log, warning);
  EXPECT_GT(lines, 0u) << log.substr(0, 2000);
  // The most the limiter should admit: the burst, the rate times the elapsed time, and one for the
  // fraction that the cast cuts off.
  EXPECT_LE(lines, kLogBurst + static_cast<size_t>(seconds * kLogPerSecond) + 1);
  EXPECT_NE(log.find(" lines like \"[warning] got non-close frame in state closing\" were left out\n["),
            std::string::npos)
      << log.substr(0, 4000);
}

TEST_F(WebSocketClientTest, NoLineOfAWholeSessionShowsTheToken) {
  // Capturing starts before the connection is made and ends after the client is gone, so the
  // handshake and the thread's last line are both covered.
  testing::internal::CaptureStderr();
  ConnectClient();
  client_->SendText("x");
  server_.Close(1011, "server fault");
  ASSERT_TRUE(Eventually([&] { return !client_->IsConnected(); }));
  client_->SendText("y");
  client_.reset();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find(kToken), std::string::npos) << log;
  EXPECT_NE(log.find("Connection established."), std::string::npos) << log;
  EXPECT_NE(log.find("[WARN] ("), std::string::npos) << log;
  EXPECT_NE(log.find("Connection closed."), std::string::npos) << log;
  EXPECT_NE(log.find("WebSocket client thread ended."), std::string::npos) << log;
}

// Destruction must not wait longer than the library's own time-outs (5 s
// for the opening handshake), whatever state the connection is in.
enum class Pending { kNeverRun, kRunNoConnect, kRefused, kHeldForever, kReleasedLate };

// The parameter is the state the connection is in when the client is destroyed.
class WebSocketClientDestroyTest : public ::testing::TestWithParam<Pending> {};

TEST_P(WebSocketClientDestroyTest, ReturnsWithinTheLibraryTimeOuts) {
  WsTestServer server;
  testing::internal::CaptureStderr();
  // Held by a pointer so that reset can destroy it under the clock while the server still runs.
  auto client = std::make_unique<WebSocketClient>("127.0.0.1", server.port(), kToken, "r", 1);
  const Pending mode = GetParam();
  if (mode == Pending::kRefused) server.SetRefuse(true);
  if (mode == Pending::kHeldForever || mode == Pending::kReleasedLate) server.SetHold(true);
  if (mode != Pending::kNeverRun) client->Run();
  if (mode != Pending::kNeverRun && mode != Pending::kRunNoConnect) {
    client->Connect();
    // Waiting here makes destruction fall into an attempt that has reached the server, not before
    // it.
    ASSERT_TRUE(server.WaitForKind(Event::kHandshake));
  }
  std::thread releaser;
  if (mode == Pending::kReleasedLate) {
    releaser = std::thread([&server] {
      // Lets the handshake complete about 300 ms into the destruction, so the client is already
      // closing when the connection opens.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      server.Release();
    });
  }
  const auto took = testutil::TimeOrDie([&] { client.reset(); }, std::chrono::seconds(30));
  if (releaser.joinable()) releaser.join();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find(kToken), std::string::npos) << log;
  // Generous bounds: a loaded machine slows the library's 5 s time-out
  // down; a hang is what this catches.
  const auto limit = mode == Pending::kHeldForever ? std::chrono::seconds(20)
                                                   : std::chrono::seconds(10);
  EXPECT_LT(took, limit);
  if (mode == Pending::kReleasedLate) {
    // The late handshake completed and was closed at once.
    EXPECT_TRUE(server.WaitForKind(Event::kOpen));
    EXPECT_TRUE(server.WaitForKind(Event::kClose));
  }
}

std::string PendingName(const ::testing::TestParamInfo<Pending>& info) {
  static const char* const kNames[] = {"NeverRun", "RunNoConnect", "Refused", "HeldForever",
                                       "ReleasedLate"};
  // Indexed by the enumerator's value, so the names have to stay in the order of Pending, one for
  // each.
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(States, WebSocketClientDestroyTest,
                         ::testing::Values(Pending::kNeverRun, Pending::kRunNoConnect,
                                           Pending::kRefused, Pending::kHeldForever,
                                           Pending::kReleasedLate),
                         PendingName);

}  // namespace
