#pragma once
// The phone remote's way out: an HTTP server on the local network that hands every request to
// one handler, and the QR encoder that puts the remote's address on the screen. The server
// runs the handler on its own threads; the handler decides everything (routes, room code,
// limits, answers), so the backend knows nothing of the jukebox.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vocari {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::multimap<std::string, std::string> query;
  std::string body;
  std::string client;  // the peer's address
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
};

struct RemoteServerLimits {
  std::size_t max_body_bytes = 4096;
  int read_timeout_s = 2;  // a client that sends nothing for this long is dropped
  int keep_alive_s = 2;
  int threads = 64;
};

class RemoteServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  virtual ~RemoteServer() = default;
  // Listens on every interface at the first free port of first_port .. first_port + extra_ports
  // and serves on its own threads. Returns the port, or 0 when none could be bound.
  virtual int start(int first_port, int extra_ports, const RemoteServerLimits& limits, Handler handler) = 0;
  // Stops listening and joins the server's threads. Idempotent.
  virtual void stop() = 0;
  // The machine's address on the local network (the first non-loopback IPv4 address), or
  // "127.0.0.1" when it has none.
  virtual std::string lan_address() const = 0;
};

// A QR code as a square of modules, row by row, true for dark.
struct QrMatrix {
  int size = 0;
  std::vector<bool> dark;
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y) * size + x]; }
};

class QrEncoder {
 public:
  virtual ~QrEncoder() = default;
  // Empty matrix (size 0) when the text cannot be encoded.
  virtual QrMatrix encode(const std::string& text) = 0;
};

}  // namespace vocari
