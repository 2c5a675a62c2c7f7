/*
 * Runs websocketpp as a protocol engine that owns no sockets, over Boost.Asio sockets driven by
 * one background thread. Incoming bytes go from Read through Feed into websocketpp, whose handlers
 * turn them into events; its replies leave through the write handler set in Accept. While the
 * thread runs, connection state is touched there alone: the public operations post their work to
 * it, apart from the atomic switches refuse and hold. Record passes events to other threads under
 * events_mutex_, where Events and WaitFor read them.
 */
#include "WsTestServer.h"

#include <atomic>
#include <utility>

#include <boost/asio.hpp>
#include <websocketpp/config/core.hpp>
#include <websocketpp/server.hpp>

namespace wstest {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Endpoint = websocketpp::server<websocketpp::config::core>;

namespace {

// Pairs a TCP socket with its websocketpp connection. It stays in conns after closing, so later
// operations must check closed before they use the socket.
struct Conn {
  explicit Conn(asio::io_context& io) : socket(io) {}
  int id = 0;
  tcp::socket socket;
  Endpoint::connection_ptr ws;
  std::string request;       // raw bytes until the end of the opening request
  bool request_done = false;
  bool held = false;
  std::string pending;       // bytes read while held
  bool closed = false;
  bool paused = false;   // PauseReading
  bool reading = false;  // a read is under way
  char buffer[16384];
};

}  // namespace

struct WsTestServer::Impl {
  explicit Impl(WsTestServer& owner) : owner(owner), acceptor(io) {}
  WsTestServer& owner;
  asio::io_context io;
  tcp::acceptor acceptor;
  Endpoint endpoint;
  std::map<int, std::shared_ptr<Conn>> conns;
  int next_id = 1;
  std::atomic<bool> refuse{false};
  std::atomic<bool> hold{false};
  std::thread thread;

  std::shared_ptr<Conn> Find(int id) {
    // next_id is the number the next connection will get: after two accepts it is 3, so 0 selects
    // connection 2, even if that one has closed. Before the first accept 0 stays 0, an id that is
    // never in the map, and the result is null.
    if (id == 0) id = next_id - 1;
    auto it = conns.find(id);
    return it == conns.end() ? nullptr : it->second;
  }
  // A connection_hdl is a weak pointer and has no ==. Two handles belong to the same connection
  // when neither is ordered before the other by owner, which is what the scan tests.
  std::shared_ptr<Conn> FromHdl(websocketpp::connection_hdl hdl) {
    for (auto& entry : conns)
      if (!entry.second->ws) continue;
      else if (!hdl.owner_before(entry.second->ws) && !entry.second->ws.owner_before(hdl))
        return entry.second;
    return nullptr;
  }
  void Accept();
  void Read(const std::shared_ptr<Conn>& conn);
  void Feed(const std::shared_ptr<Conn>& conn, const char* data, size_t len);
  void Shut(const std::shared_ptr<Conn>& conn);
  void FloodBatch(const std::shared_ptr<Conn>& conn, int opcode, std::shared_ptr<const std::string> payload,
                  size_t left);
};

WsTestServer::WsTestServer() : impl_(new Impl(*this)) {
  Impl& im = *impl_;
  im.endpoint.clear_access_channels(websocketpp::log::alevel::all);
  im.endpoint.clear_error_channels(websocketpp::log::elevel::all);
  im.endpoint.set_validate_handler([this](websocketpp::connection_hdl hdl) {
    auto conn = impl_->FromHdl(hdl);
    // The switch is read when websocketpp validates the request, so a held connection is judged by
    // its value at Release(), not at its arrival.
    if (!impl_->refuse) return true;
    Event e{Event::kRefused};
    e.connection = conn ? conn->id : 0;
    Record(e);
    impl_->endpoint.get_con_from_hdl(hdl)->set_status(
        websocketpp::http::status_code::forbidden);
    return false;
  });
  im.endpoint.set_open_handler([this](websocketpp::connection_hdl hdl) {
    auto conn = impl_->FromHdl(hdl);
    Event e{Event::kOpen};
    e.connection = conn ? conn->id : 0;
    Record(e);
  });
  im.endpoint.set_message_handler(
      [this](websocketpp::connection_hdl hdl, Endpoint::message_ptr msg) {
        auto conn = impl_->FromHdl(hdl);
        Event e{Event::kMessage};
        e.connection = conn ? conn->id : 0;
        e.opcode = msg->get_opcode();
        e.payload = msg->get_payload();
        Record(e);
      });
  im.endpoint.set_ping_handler([this](websocketpp::connection_hdl hdl, std::string payload) {
    auto conn = impl_->FromHdl(hdl);
    Event e{Event::kPing};
    e.connection = conn ? conn->id : 0;
    e.opcode = websocketpp::frame::opcode::ping;
    e.payload = payload;
    Record(e);
    // Returning true lets websocketpp answer with a pong.
    return true;
  });
  im.endpoint.set_pong_handler([this](websocketpp::connection_hdl hdl, std::string payload) {
    auto conn = impl_->FromHdl(hdl);
    Event e{Event::kPong};
    e.connection = conn ? conn->id : 0;
    e.opcode = websocketpp::frame::opcode::pong;
    e.payload = payload;
    Record(e);
  });
  im.endpoint.set_close_handler([this](websocketpp::connection_hdl hdl) {
    auto conn = impl_->FromHdl(hdl);
    auto con = impl_->endpoint.get_con_from_hdl(hdl);
    Event e{Event::kClose};
    e.connection = conn ? conn->id : 0;
    e.opcode = websocketpp::frame::opcode::close;
    // The remote values are what the client sent, not the code and reason given to Close().
    e.close_code = con->get_remote_close_code();
    e.close_reason = con->get_remote_close_reason();
    Record(e);
  });

  tcp::endpoint where(asio::ip::make_address("127.0.0.1"), 0);
  im.acceptor.open(where.protocol());
  im.acceptor.set_option(tcp::acceptor::reuse_address(true));
  im.acceptor.bind(where);
  im.acceptor.listen();
  // The socket was bound to port 0, so the number the system chose has to be read back.
  port_ = im.acceptor.local_endpoint().port();
  // An accept must be pending before the thread starts, because io.run() returns at once when it
  // has no work. Starting the thread last also means that the handlers and port_ are in place
  // before any event.
  im.Accept();
  im.thread = std::thread([this] { impl_->io.run(); });
}

// The sockets are closed on the server's thread, which then leaves io.run(); conns is cleared only
// after the join, when nothing else can touch it. The sockets are closed directly and not through
// Shut, so this records no kDisconnect. It must not run on the server's thread, which cannot join
// itself.
WsTestServer::~WsTestServer() {
  asio::post(impl_->io, [this] {
    boost::system::error_code ec;
    impl_->acceptor.close(ec);
    for (auto& entry : impl_->conns) entry.second->socket.close(ec);
    impl_->io.stop();
  });
  impl_->thread.join();
  impl_->conns.clear();
}

void WsTestServer::Impl::Accept() {
  auto conn = std::make_shared<Conn>(io);
  acceptor.async_accept(conn->socket, [this, conn](const boost::system::error_code& ec) {
    if (ec) return;
    conn->id = next_id++;
    conns[conn->id] = conn;
    conn->ws = endpoint.get_connection();
    // The handlers below are stored inside ws, which conn owns. A shared_ptr in them would form a
    // cycle and keep both alive for good.
    std::weak_ptr<Conn> weak = conn;
    conn->ws->set_write_handler(
        [weak](websocketpp::connection_hdl, char const* data, size_t len) {
          auto c = weak.lock();
          boost::system::error_code wec;
          // The write blocks until all bytes are handed over, so data need not outlive the call
          // and frames keep their order. A client that does not read can therefore stall the whole
          // server thread here.
          if (c && !c->closed) asio::write(c->socket, asio::buffer(data, len), wec);
          if (!c || c->closed || wec)
            return websocketpp::transport::iostream::error::make_error_code(
                websocketpp::transport::iostream::error::output_stream_required);
          return websocketpp::lib::error_code();
        });
    conn->ws->set_shutdown_handler([this, weak](websocketpp::connection_hdl) {
      if (auto c = weak.lock()) Shut(c);
      return websocketpp::lib::error_code();
    });
    conn->ws->start();
    Read(conn);
    // Each async_accept takes one connection, so the next must be requested here. After an accept
    // error the early return ends the chain.
    Accept();
  });
}

// May be reached from a read error, websocketpp's shutdown handler or Drop. Setting closed first
// makes repeat calls return, so a connection records at most one kDisconnect. Closing the socket
// also ends a read under way with an error, which leads back here harmlessly.
void WsTestServer::Impl::Shut(const std::shared_ptr<Conn>& conn) {
  if (conn->closed) return;
  conn->closed = true;
  boost::system::error_code ec;
  conn->socket.shutdown(tcp::socket::shutdown_both, ec);
  conn->socket.close(ec);
  Event e{Event::kDisconnect};
  e.connection = conn->id;
  owner.Record(e);
}

// Keeps at most one read under way per connection, since each read fills the same buffer. The
// captured shared_ptr keeps that buffer alive until the handler has run.
void WsTestServer::Impl::Read(const std::shared_ptr<Conn>& conn) {
  conn->reading = true;
  conn->socket.async_read_some(
      asio::buffer(conn->buffer),
      [this, conn](const boost::system::error_code& ec, size_t n) {
        conn->reading = false;
        if (ec) {
          if (conn->ws) conn->ws->eof();
          Shut(conn);
          return;
        }
        Feed(conn, conn->buffer, n);
        // Feed may have closed the connection, or a hook's request may have paused it, so both
        // flags are checked before reading on.
        if (!conn->closed && !conn->paused) Read(conn);
      });
}

// Sends up to 256 frames, then posts itself with the rest so that other handlers get a turn: 600
// frames go out as 256, 256 and 88. kFloodDone comes only when left reaches 0; a send error or a
// closed connection ends the flood without it. A count of 0 reports it at once.
void WsTestServer::Impl::FloodBatch(const std::shared_ptr<Conn>& conn, int opcode,
                                    std::shared_ptr<const std::string> payload, size_t left) {
  for (int i = 0; i < 256 && left > 0; ++i, --left) {
    if (conn->closed) return;
    websocketpp::lib::error_code ec;
    if (opcode == websocketpp::frame::opcode::ping)
      conn->ws->ping(*payload, ec);
    else
      ec = conn->ws->send(*payload, static_cast<websocketpp::frame::opcode::value>(opcode));
    if (ec) return;
  }
  if (conn->closed) return;
  if (left > 0) {
    asio::post(io, [this, conn, opcode, payload, left] { FloodBatch(conn, opcode, payload, left); });
    return;
  }
  Event e{Event::kFloodDone};
  e.connection = conn->id;
  e.opcode = opcode;
  owner.Record(e);
}

void WsTestServer::Impl::Feed(const std::shared_ptr<Conn>& conn, const char* data,
                              size_t len) {
  // The end marker may be split between reads, so the search covers the collected request and not
  // just the new bytes.
  if (!conn->request_done) {
    conn->request.append(data, len);
    const size_t end = conn->request.find("\r\n\r\n");
    if (end != std::string::npos) {
      // Frames may follow the request in the same read. They are cut from the recorded copy only;
      // data still carries them to websocketpp.
      conn->request.resize(end + 4);
      conn->request_done = true;
      // Sampled once per connection, so a later SetHold(false) does not free one already held;
      // Release() does.
      conn->held = hold;
      Event e{Event::kHandshake};
      e.connection = conn->id;
      e.payload = conn->request;
      owner.Record(e);
    }
  }
  // Earlier pieces of a split request have already gone to websocketpp. Keeping back the piece
  // that completes it is enough to leave the request unanswered.
  if (conn->held) {
    conn->pending.append(data, len);
    return;
  }
  if (!conn->pending.empty()) {
    std::string all = std::move(conn->pending);
    conn->pending.clear();
    all.append(data, len);
    conn->ws->read_all(all.data(), all.size());
    return;
  }
  conn->ws->read_all(data, len);
}

// The hook is copied under the lock and called outside it, so it can call Events() or SetHook()
// without deadlock. Waiters are notified first and may wake before the hook has run.
void WsTestServer::Record(Event event) {
  Hook hook;
  {
    std::lock_guard<std::mutex> lock(events_mutex_);
    events_.push_back(event);
    hook = hook_;
  }
  events_cv_.notify_all();
  if (hook) hook(*this, event);
}

void WsTestServer::SetRefuse(bool refuse) { impl_->refuse = refuse; }
void WsTestServer::SetHold(bool hold) { impl_->hold = hold; }

void WsTestServer::Release() {
  asio::post(impl_->io, [this] {
    impl_->hold = false;
    for (auto& entry : impl_->conns) {
      auto conn = entry.second;
      if (!conn->held) continue;
      // Cleared before the stored bytes are fed, so that later reads go straight to websocketpp.
      // The read_all below produces the answer to the handshake.
      conn->held = false;
      if (conn->closed) continue;
      std::string pending = std::move(conn->pending);
      conn->pending.clear();
      conn->ws->read_all(pending.data(), pending.size());
    }
  });
}

void WsTestServer::SetHook(Hook hook) {
  std::lock_guard<std::mutex> lock(events_mutex_);
  hook_ = std::move(hook);
}

namespace {

// Must run on the server's thread. A null conn means that Find knew no such id.
void SendOn(const std::shared_ptr<Conn>& conn, const std::string& data,
            websocketpp::frame::opcode::value op) {
  if (!conn || conn->closed) return;
  conn->ws->send(data, op);
}

}  // namespace

void WsTestServer::SendText(const std::string& text, int connection) {
  asio::post(impl_->io, [this, text, connection] {
    SendOn(impl_->Find(connection), text, websocketpp::frame::opcode::text);
  });
}

void WsTestServer::SendBinary(const std::string& data, int connection) {
  asio::post(impl_->io, [this, data, connection] {
    SendOn(impl_->Find(connection), data, websocketpp::frame::opcode::binary);
  });
}

void WsTestServer::Ping(const std::string& payload, int connection) {
  asio::post(impl_->io, [this, payload, connection] {
    auto conn = impl_->Find(connection);
    websocketpp::lib::error_code ec;
    if (conn && !conn->closed) conn->ws->ping(payload, ec);
  });
}

void WsTestServer::Close(int code, const std::string& reason, int connection) {
  asio::post(impl_->io, [this, code, reason, connection] {
    auto conn = impl_->Find(connection);
    websocketpp::lib::error_code ec;
    if (conn && !conn->closed)
      conn->ws->close(static_cast<websocketpp::close::status::value>(code), reason, ec);
  });
}

void WsTestServer::Drop(int connection) {
  asio::post(impl_->io, [this, connection] {
    if (auto conn = impl_->Find(connection)) impl_->Shut(conn);
  });
}

void WsTestServer::Flood(int opcode, const std::string& payload, size_t count, int connection) {
  // One shared copy of the payload serves all batches, instead of a new copy for each post.
  auto shared = std::make_shared<const std::string>(payload);
  asio::post(impl_->io, [this, opcode, shared, count, connection] {
    auto conn = impl_->Find(connection);
    if (conn && !conn->closed) impl_->FloodBatch(conn, opcode, shared, count);
  });
}

void WsTestServer::PauseReading(bool paused, int connection) {
  asio::post(impl_->io, [this, paused, connection] {
    auto conn = impl_->Find(connection);
    if (!conn) return;
    conn->paused = paused;
    // A read begun before the pause may still be waiting. Starting another would put two reads on
    // one buffer, so resuming relies on the old one to carry on.
    if (!paused && !conn->reading && !conn->closed) impl_->Read(conn);
  });
}

std::vector<Event> WsTestServer::Events() const {
  std::lock_guard<std::mutex> lock(events_mutex_);
  return events_;
}

bool WsTestServer::WaitFor(const std::function<bool(const std::vector<Event>&)>& pred,
                           std::chrono::milliseconds timeout) const {
  // pred runs with events_mutex_ held, so it must not call Events() or another method that locks
  // it. It is tested before any waiting, so events already recorded count. Waiting inside a hook
  // would block the thread that records new events.
  std::unique_lock<std::mutex> lock(events_mutex_);
  return events_cv_.wait_for(lock, timeout, [&] { return pred(events_); });
}

bool WsTestServer::WaitForKind(Event::Kind kind, size_t n,
                               std::chrono::milliseconds timeout) const {
  return WaitFor([&](const std::vector<Event>& ev) { return Count(ev, kind) >= n; }, timeout);
}

size_t WsTestServer::Count(const std::vector<Event>& events, Event::Kind kind) {
  size_t n = 0;
  for (const Event& e : events) n += e.kind == kind;
  return n;
}

}  // namespace wstest
