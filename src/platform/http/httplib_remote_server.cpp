#include "platform/http/httplib_remote_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

namespace vocari::http {

struct HttplibRemoteServer::Impl {
  httplib::Server server;
  int listening = -1;  // the listening socket, once bound
};

HttplibRemoteServer::HttplibRemoteServer() : impl_(std::make_unique<Impl>()) {}

HttplibRemoteServer::~HttplibRemoteServer() { stop(); }

namespace {

constexpr int kBacklog = 512;

void answer(const HttpResponse& from, httplib::Response& to) {
  to.status = from.status;
  to.set_content(from.body, from.content_type.c_str());
  // Nothing the remote answers may be kept by a proxy or shown in another page's frame.
  to.set_header("Cache-Control", "no-store");
  to.set_header("X-Content-Type-Options", "nosniff");
  to.set_header("X-Frame-Options", "DENY");
}

std::string error_json(int status) {
  const char* what = status == 413 ? "request too large" : status == 400 ? "bad request" : "error";
  return std::string("{\"error\":\"") + what + "\"}";
}

}  // namespace

int HttplibRemoteServer::start(int first_port, int extra_ports, const RemoteServerLimits& limits, Handler handler) {
  stop();
  impl_ = std::make_unique<Impl>();
  auto& s = impl_->server;
  const int threads = limits.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_payload_max_length(limits.max_body_bytes);
  s.set_read_timeout(limits.read_timeout_s, 0);
  s.set_write_timeout(limits.read_timeout_s, 0);
  s.set_keep_alive_timeout(limits.keep_alive_s);
  s.set_keep_alive_max_count(100);
  // Headers and body go out at once instead of waiting for the client's delayed ack.
  s.set_tcp_nodelay(true);
  const auto serve = [handler](const httplib::Request& req, httplib::Response& res) {
    HttpRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) r.query.emplace(k, v);
    r.body = req.body;
    r.client = req.remote_addr;
    answer(handler(r), res);
  };
  s.Get(".*", serve);
  s.Post(".*", serve);
  s.Put(".*", serve);
  s.Delete(".*", serve);
  s.Options(".*", serve);
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Errors httplib answers itself (body too large, unparsable request) get a body too.
    if (res.body.empty()) res.set_content(error_json(res.status), "application/json; charset=utf-8");
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("{\"error\":\"internal error\"}", "application/json; charset=utf-8");
  });
  // The library's default would share the port with any other program that asks
  // (SO_REUSEPORT), so a busy port would never be noticed: only a restart's leftover
  // connections may be reused.
  s.set_socket_options([impl = impl_.get()](int fd) {
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl->listening = fd;
  });
  int bound = 0;
  for (int p = first_port; p <= first_port + extra_ports && p <= 65535; ++p) {
    if (p > 0 && s.bind_to_port("0.0.0.0", p)) {
      bound = p;
      break;
    }
  }
  if (bound == 0) return 0;
  // The library listens with a backlog of 5: a burst of phones connecting at once would wait
  // for the kernel's retries. Listening again only raises the backlog.
  if (impl_->listening >= 0) ::listen(impl_->listening, kBacklog);
  listener_ = std::thread([this] { impl_->server.listen_after_bind(); });
  // A stop before the listener runs would not reach it: wait until it listens.
  for (int i = 0; i < 2000 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void HttplibRemoteServer::stop() {
  if (impl_) impl_->server.stop();
  if (listener_.joinable()) listener_.join();
}

std::string HttplibRemoteServer::lan_address() const {
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      found = text;
      break;
    }
  }
  freeifaddrs(list);
  return found;
}

}  // namespace vocari::http
