#include "WebsocketClient.h"

#include <exception>
#include <utility>

#include "Log.h"
#include "LogLimit.h"

namespace {

const char kCloseReason[] = "Client is being destroyed";
// Longest kind of a library line (see LibraryLogBuf::EndLine).
constexpr size_t kLibraryKindMax = 160;

bool HasLineBreak(const std::string& value) {
  return value.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

WebSocketClient::WebSocketClient(const std::string& server_address, int server_port,
                                 const std::string& server_token,
                                 const std::string& client_id, int protocol_version) {
  using websocketpp::lib::placeholders::_1;
  using websocketpp::lib::placeholders::_2;
  client_.get_elog().set_ostream(&error_log_);
  client_.init_asio();
  client_.set_open_handler(websocketpp::lib::bind(&WebSocketClient::on_open, this, _1));
  client_.set_message_handler(
      websocketpp::lib::bind(&WebSocketClient::on_message, this, _1, _2));
  client_.set_close_handler(websocketpp::lib::bind(&WebSocketClient::on_close, this, _1));
  client_.set_fail_handler(websocketpp::lib::bind(&WebSocketClient::on_fail, this, _1));
  client_.set_ping_handler(websocketpp::lib::bind(&WebSocketClient::on_ping, this, _1, _2));
  client_.clear_access_channels(websocketpp::log::alevel::all);
  client_.set_error_channels(websocketpp::log::elevel::warn);

  uri_ = "ws://" + server_address + ":" + std::to_string(server_port);
  headers_["Authorization"] = "Bearer " + server_token;
  headers_["Device-Id"] = client_id;
  headers_["Protocol-Version"] = std::to_string(protocol_version);
}

WebSocketClient::~WebSocketClient() {
  Close();
  Terminate();
}

void WebSocketClient::Run() {
  if (client_thread_) {
    LOG_WARN("WebSocket client thread already started.");
    return;
  }
  client_.start_perpetual();
  client_thread_ = std::make_shared<std::thread>([this]() {
    try {
      client_.run();
    } catch (const std::exception& e) {
      LOG_ERROR("WebSocket Exception: %s", e.what());
    } catch (...) {
      LOG_ERROR("WebSocket Exception: %s", "unknown exception");
    }
    LOG_INFO("WebSocket client thread ended.");
  });
}

void WebSocketClient::Connect() {
  if (connected_) {
    LOG_INFO("Already connected.");
    return;
  }
  // A line break in a value would let it add lines of its own to the request.
  for (const auto& header : headers_) {
    if (HasLineBreak(header.second)) {
      LOG_ERROR("Could not create connection: header %s holds a line break",
                header.first.c_str());
      return;
    }
  }
  websocketpp::lib::error_code ec;
  Endpoint::connection_ptr con = client_.get_connection(uri_, ec);
  if (ec) {
    LOG_ERROR("Could not create connection: %s", ec.message().c_str());
    return;
  }
  for (const auto& header : headers_) con->append_header(header.first, header.second);
  {
    // Checked again under the lock: a pending attempt may have opened since.
    std::lock_guard<std::mutex> lock(hdl_mutex_);
    if (connected_) {
      LOG_INFO("Already connected.");
      return;
    }
    connection_hdl_ = con->get_handle();
  }
  client_.connect(con);
}

void WebSocketClient::SendText(const std::string& text) {
  Send(text.data(), text.size(), websocketpp::frame::opcode::text);
}

void WebSocketClient::SendBinary(const uint8_t* data, size_t len) {
  if (data == nullptr && len != 0) {
    LOG_ERROR("Cannot send binary message: no data.");
    return;
  }
  Send(data, len, websocketpp::frame::opcode::binary);
}

void WebSocketClient::Send(const void* data, size_t len,
                           websocketpp::frame::opcode::value op) {
  const char* kind = op == websocketpp::frame::opcode::text ? "text" : "binary";
  websocketpp::connection_hdl hdl;
  {
    std::lock_guard<std::mutex> lock(hdl_mutex_);
    hdl = connection_hdl_;
  }
  if (!connected_) {
    LOG_ERROR("Cannot send %s message: not connected.", kind);
    return;
  }
  auto payload = std::make_shared<std::string>(static_cast<const char*>(data), len);
  client_.get_io_service().post([this, hdl, payload, op] { SendNow(hdl, *payload, op); });
}

void WebSocketClient::SendNow(websocketpp::connection_hdl hdl, const std::string& payload,
                              websocketpp::frame::opcode::value op) {
  const char* kind = op == websocketpp::frame::opcode::text ? "text" : "binary";
  websocketpp::lib::error_code ec;
  try {
    client_.send(hdl, payload, op, ec);
  } catch (const std::exception& e) {
    LOG_ERROR("Error sending %s message: %s", kind, e.what());
    return;
  }
  if (ec) {
    LOG_ERROR("Error sending %s message: %s", kind, ec.message().c_str());
    return;
  }
  DropIfBacklogged(hdl);
}

bool WebSocketClient::DropIfBacklogged(websocketpp::connection_hdl hdl) {
  websocketpp::lib::error_code ec;
  Endpoint::connection_ptr con = client_.get_con_from_hdl(hdl, ec);
  if (ec || !con) return false;
  const size_t backlog = con->get_buffered_amount();
  if (backlog <= kMaxSendBacklog) return false;
  if (!drop_requested_.exchange(true)) {
    LOG_WARN("%zu bytes wait to be sent and the server reads none: dropping the connection.",
             backlog);
    // After the frame being handled now, not in the middle of it.
    client_.get_io_service().post([con] { con->terminate(websocketpp::lib::error_code()); });
  }
  return true;
}

void WebSocketClient::Close() {
  // A connection closes once; a second request would only fail.
  if (!connected_ || close_requested_.exchange(true)) return;
  websocketpp::connection_hdl hdl;
  {
    std::lock_guard<std::mutex> lock(hdl_mutex_);
    hdl = connection_hdl_;
  }
  // Behind the messages sent before it, on the I/O thread.
  client_.get_io_service().post([this, hdl] {
    if (!CloseHandle(hdl)) close_requested_ = false;
  });
}

bool WebSocketClient::CloseHandle(websocketpp::connection_hdl hdl) {
  try {
    client_.close(hdl, websocketpp::close::status::going_away, kCloseReason);
    return true;
  } catch (const std::exception& e) {
    LOG_ERROR("Error closing connection: %s", e.what());
    return false;
  }
}

void WebSocketClient::Terminate() {
  terminating_ = true;
  // A connection that opened after the last Close() check is closed here;
  // on_open closes one that opens from now on.
  Close();
  client_.stop_perpetual();
  if (client_thread_ && client_thread_->joinable()) {
    try {
      client_thread_->join();
    } catch (const std::exception& e) {
      LOG_ERROR("WebSocket Exception: %s", e.what());
    }
  }
}

void WebSocketClient::SetMessageCallback(MessageCallback callback) {
  std::lock_guard<std::mutex> lock(callback_mutex_);
  message_callback_ = std::move(callback);
}

void WebSocketClient::SetCloseCallback(CloseCallback callback) {
  std::lock_guard<std::mutex> lock(callback_mutex_);
  close_callback_ = std::move(callback);
}

void WebSocketClient::on_open(websocketpp::connection_hdl hdl) {
  bool adopt;
  {
    std::lock_guard<std::mutex> lock(hdl_mutex_);
    adopt = !connected_;
    if (adopt) {
      connection_hdl_ = hdl;
      close_requested_ = false;
      drop_requested_ = false;
      connected_ = true;
    }
  }
  if (!adopt) {
    // An earlier attempt opened while a later one is already open: only one
    // connection is kept, so the extra one would never be closed.
    CloseHandle(hdl);
    return;
  }
  LOG_INFO("Connection established.");
  // The owner is going away: a handshake that finished late must not keep
  // the I/O loop (and so the owner's join) alive.
  if (terminating_) Close();
}

void WebSocketClient::on_message(websocketpp::connection_hdl, Endpoint::message_ptr msg) {
  bool binary;
  switch (msg->get_opcode()) {
    case websocketpp::frame::opcode::text:
      binary = false;
      break;
    case websocketpp::frame::opcode::binary:
      binary = true;
      break;
    default:
      return;
  }
  MessageCallback callback;
  {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    callback = message_callback_;
  }
  if (!callback) return;
  // An exception must not leave the I/O thread: it would end the process.
  try {
    callback(msg->get_payload(), binary);
  } catch (const std::exception& e) {
    LOG_ERROR("Message handler failed: %s", e.what());
  } catch (...) {
    LOG_ERROR("Message handler failed: %s", "unknown exception");
  }
}

void WebSocketClient::on_close(websocketpp::connection_hdl hdl) {
  {
    // Only the kept connection counts; an extra one closed by on_open does not.
    std::lock_guard<std::mutex> lock(hdl_mutex_);
    if (hdl.owner_before(connection_hdl_) || connection_hdl_.owner_before(hdl)) return;
  }
  LOG_WARN("Connection closed.");
  connected_ = false;
  CloseCallback callback;
  {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    callback = close_callback_;
  }
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    LOG_ERROR("Close handler failed: %s", e.what());
  } catch (...) {
    LOG_ERROR("Close handler failed: %s", "unknown exception");
  }
}

bool WebSocketClient::on_ping(websocketpp::connection_hdl hdl, std::string) {
  // A pong only while the server takes what is sent to it.
  return !DropIfBacklogged(hdl);
}

void WebSocketClient::on_fail(websocketpp::connection_hdl) {
  LOG_ERROR("ws failed handle.");
}

int LibraryLogBuf::overflow(int c) {
  if (c != traits_type::eof()) Put(static_cast<char>(c));
  return traits_type::not_eof(c);
}

std::streamsize LibraryLogBuf::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
  return n;
}

void LibraryLogBuf::Put(char c) {
  if (c == '\n') {
    EndLine();
  } else if (line_.size() < kLogMessageMax + 64) {
    line_ += c;
  } else {
    cut_ = true;
  }
}

void LibraryLogBuf::EndLine() {
  if (cut_) line_ += "...";
  // "[date time] [channel] message": the kind is the channel and the
  // message up to its first colon, after which the library puts details
  // such as error codes.
  const size_t stamp_end = line_.find("] [");
  const size_t body = line_[0] == '[' && stamp_end != std::string::npos ? stamp_end + 2 : 0;
  std::string kind = line_.substr(body, line_.find(':', body) - body);
  if (kind.size() > kLibraryKindMax) kind.resize(kLibraryKindMax);
  if (kind.empty()) kind = "-";
  const LogLimiter::Verdict verdict = SharedLogLimiter().Admit(kind);
  if (verdict.write) {
    if (verdict.left_out == 0) {
      fprintf(stderr, "%s\n", line_.c_str());
    } else {
      fprintf(stderr, "%s%s\n%s\n", line_.substr(0, body).c_str(),
              LogLimiter::LeftOutText(verdict, kind).c_str(), line_.c_str());
    }
  }
  line_.clear();
  cut_ = false;
}
