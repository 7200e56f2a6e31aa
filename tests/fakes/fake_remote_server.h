#pragma once
// The phone remote's server and QR encoder without sockets: the test calls the handler itself
// (from any thread, as the server's threads would).
#include <set>

#include "platform/remote_server.h"

namespace vocari::fakes {

class FakeRemoteServer final : public RemoteServer {
 public:
  int start(int first_port, int extra_ports, const RemoteServerLimits&, Handler h) override {
    ++starts;
    for (int p = first_port; p <= first_port + extra_ports; ++p) {
      if (busy.count(p)) continue;
      handler = std::move(h);
      port = p;
      return p;
    }
    return 0;
  }
  void stop() override {
    if (port) ++stops;
    port = 0;
  }
  std::string lan_address() const override { return "192.168.1.20"; }

  std::set<int> busy;
  Handler handler;
  int port = 0, starts = 0, stops = 0;
};

class FakeQrEncoder final : public QrEncoder {
 public:
  QrMatrix encode(const std::string& text) override {
    encoded = text;
    QrMatrix m;
    m.size = 21;
    m.dark.assign(21 * 21, false);
    m.dark[0] = true;
    return m;
  }
  std::string encoded;
};

}  // namespace vocari::fakes
