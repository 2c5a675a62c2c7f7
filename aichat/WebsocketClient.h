// The chat client's one WebSocket connection (plain TCP) to the chat server.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

// The WebSocket library's error log: its lines, exactly as it writes them,
// go to standard error through the log limiter, so that a peer cannot have
// it write one line per frame without end.
class LibraryLogBuf : public std::streambuf {
 protected:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void Put(char c);
  void EndLine();

  std::string line_;
  bool cut_ = false;  // the line is past its bound; the rest is dropped
};

class WebSocketClient {
 public:
  using Endpoint = websocketpp::client<websocketpp::config::asio_client>;
  using MessageCallback = std::function<void(const std::string&, bool)>;
  using CloseCallback = std::function<void()>;

  // Bytes that may wait to be sent on a connection. A server that reads
  // nothing (while it pings, say) would make them grow without end: past
  // this the connection is dropped.
  static constexpr size_t kMaxSendBacklog = 1 << 20;

  WebSocketClient(const std::string& server_address, int server_port,
                  const std::string& server_token, const std::string& client_id,
                  int protocol_version);
  ~WebSocketClient();

  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Starts the I/O thread; the endpoint idles without connections.
  void Run();
  // Starts a connection attempt and returns before it is open.
  void Connect();
  bool IsConnected() const { return connected_; }
  void SendText(const std::string& text);
  void SendBinary(const uint8_t* data, size_t len);
  // Closes an open connection with status 1001.
  void Close();
  // Lets the I/O loop end once no connection is left and joins its thread.
  void Terminate();

  void SetMessageCallback(MessageCallback callback);
  void SetCloseCallback(CloseCallback callback);

 private:
  void on_open(websocketpp::connection_hdl hdl);
  void on_message(websocketpp::connection_hdl hdl, Endpoint::message_ptr msg);
  void on_close(websocketpp::connection_hdl hdl);
  void on_fail(websocketpp::connection_hdl hdl);
  bool on_ping(websocketpp::connection_hdl hdl, std::string payload);
  void Send(const void* data, size_t len, websocketpp::frame::opcode::value op);
  // The I/O thread's part of Send and Close: every write of a connection is
  // queued there, where its backlog can be measured.
  void SendNow(websocketpp::connection_hdl hdl, const std::string& payload,
               websocketpp::frame::opcode::value op);
  bool CloseHandle(websocketpp::connection_hdl hdl);
  // On the I/O thread: true when the connection's send backlog is over
  // kMaxSendBacklog, in which case the connection is dropped.
  bool DropIfBacklogged(websocketpp::connection_hdl hdl);

  // Before client_, which writes to it until it is gone.
  LibraryLogBuf error_log_buf_;
  std::ostream error_log_{&error_log_buf_};
  Endpoint client_;
  std::shared_ptr<std::thread> client_thread_;
  websocketpp::connection_hdl connection_hdl_;
  std::mutex hdl_mutex_;
  std::map<std::string, std::string> headers_;
  MessageCallback message_callback_;
  CloseCallback close_callback_;
  std::mutex callback_mutex_;
  std::string uri_;
  std::atomic<bool> connected_{false};
  // Set once Terminate() begins: a handshake that completes afterwards is
  // closed at once so that the I/O loop can end.
  std::atomic<bool> terminating_{false};
  // A close has been sent on the current connection.
  std::atomic<bool> close_requested_{false};
  // The current connection is being dropped for its send backlog.
  std::atomic<bool> drop_requested_{false};
};
