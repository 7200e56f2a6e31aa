#pragma once
// The phone remote's HTTP server: cpp-httplib on its own threads, every request handed whole to
// the handler the core gives it.
#include <memory>
#include <thread>

#include "platform/remote_server.h"

namespace vocari::http {

class HttplibRemoteServer final : public RemoteServer {
 public:
  HttplibRemoteServer();
  ~HttplibRemoteServer() override;
  HttplibRemoteServer(const HttplibRemoteServer&) = delete;
  HttplibRemoteServer& operator=(const HttplibRemoteServer&) = delete;

  int start(int first_port, int extra_ports, const RemoteServerLimits& limits, Handler handler) override;
  void stop() override;
  std::string lan_address() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread listener_;
};

}  // namespace vocari::http
