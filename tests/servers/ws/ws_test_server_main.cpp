// Command-line front of the loopback WebSocket test server; see README.md.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "WsTestServer.h"

namespace {

// Events are printed on the server's thread and the other lines on the main thread; the lock keeps
// each line whole.
std::mutex out_mutex;

const char* KindName(wstest::Event::Kind kind) {
  switch (kind) {
    case wstest::Event::kHandshake: return "HANDSHAKE";
    case wstest::Event::kOpen: return "OPEN";
    case wstest::Event::kRefused: return "REFUSED";
    case wstest::Event::kMessage: return "MESSAGE";
    case wstest::Event::kPing: return "PING";
    case wstest::Event::kPong: return "PONG";
    case wstest::Event::kClose: return "CLOSE";
    case wstest::Event::kDisconnect: return "DISCONNECT";
    case wstest::Event::kFloodDone: return "FLOOD_DONE";
  }
  return "?";
}

// Keeps each event on one line of printable ASCII. The unsigned char matters: a byte such as 0xe9
// must compare as 233 and print as \xe9, not as a negative number. The buffer holds those four
// characters and the terminator.
std::string Escape(const std::string& s) {
  std::string out;
  char hex[5];
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c >= 0x7f) {
      snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Reverses Escape: \x41 becomes A. A lone backslash at the end is kept, and an unknown escape
// yields its own character, so \q gives q.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  // Only the one separating space is removed, so further leading spaces stay part of the payload.
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest;
}

}  // namespace

int main() {
  wstest::WsTestServer server;
  // Installed before the port is printed, so a client that learns the port from that line cannot
  // connect ahead of the hook.
  server.SetHook([](wstest::WsTestServer&, const wstest::Event& e) {
    std::lock_guard<std::mutex> lock(out_mutex);
    std::cout << KindName(e.kind) << " conn=" << e.connection << " opcode=" << e.opcode
              << " code=" << e.close_code << " reason=" << Escape(e.close_reason)
              << " payload=" << Escape(e.payload) << std::endl;
  });
  {
    std::lock_guard<std::mutex> lock(out_mutex);
    std::cout << "PORT " << server.port() << std::endl;
  }
  std::string line;
  // End of input ends the loop just as quit does, and the server is then shut down by its
  // destructor.
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd == "text") server.SendText(Unescape(Rest(in)));
    else if (cmd == "binary") server.SendBinary(Unescape(Rest(in)));
    else if (cmd == "ping") server.Ping(Unescape(Rest(in)));
    else if (cmd == "close") {
      // Stays 1000 for a bare close; "close 1001 going away" gives code 1001 and the reason "going
      // away".
      int code = 1000;
      in >> code;
      server.Close(code, Unescape(Rest(in)));
    } else if (cmd == "drop") server.Drop();
    else if (cmd == "refuse") server.SetRefuse(Rest(in) == "on");
    else if (cmd == "hold") server.SetHold(Rest(in) == "on");
    else if (cmd == "release") server.Release();
    else if (cmd == "flood") {
      int opcode = 1;
      size_t count = 0;
      in >> opcode >> count;
      server.Flood(opcode, Unescape(Rest(in)), count);
    } else if (cmd == "reading") server.PauseReading(Rest(in) == "off");
    else if (cmd == "quit") break;
    else if (!cmd.empty()) {
      std::lock_guard<std::mutex> lock(out_mutex);
      std::cout << "ERROR unknown command " << cmd << std::endl;
    }
  }
  return 0;
}
