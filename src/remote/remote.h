#pragma once
// The phone remote on the jukebox's side: its settings, the server's start and stop, the song
// index for the phones, the live state it publishes, the actions phones ask for (run on the
// user-interface thread exactly as keys run them) and the QR code on the screen.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/catalogue_store.h"
#include "platform/remote_server.h"
#include "platform/screen.h"
#include "remote/live_state.h"
#include "remote/remote_api.h"
#include "runtime/timer.h"

namespace vocari {
class Form1;
}

namespace vocari::remote {

struct RemoteSettings {
  bool enabled = true;
  int port = 8080;
  static constexpr const char* kSection = "手機點歌";
};

class Remote final : public RemoteActions {
 public:
  // `monotonic`: the time the rate limit runs on, callable from any thread.
  Remote(Form1& form, RemoteServer& server, QrEncoder& qr, CatalogueOpener& catalogue,
         std::function<Micros()> monotonic);
  ~Remote() override;
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;

  // After start-up: reads the settings, starts the server and loads the song index on a
  // worker thread. User-interface thread.
  void start();
  // Ends the server's threads and every request waiting for the jukebox. Idempotent.
  void stop();

  // The QR code with its caption and address, on the idle screen and for a while after the
  // queue display was called up. User-interface thread.
  void draw(DrawList& frame) const;
  std::uint64_t signature() const;
  nlohmann::json dump() const;

  // The address phones open: http://ADDRESS:PORT/?room=CODE (empty while not serving).
  const std::string& link() const { return link_; }
  int port() const { return port_; }
  static constexpr int kExtraPorts = 10;
  static constexpr int kRoomCodeLength = 8;
  static constexpr Micros kQrAfterQueueKey{10'000'000};
  // How long a phone's request waits for a busy jukebox.
  static constexpr std::chrono::milliseconds kActionWait{5000};

  // RemoteActions: server threads.
  Outcome reserve(const std::string& code) override;
  Outcome control(Control c) override;

 private:
  struct Job;
  struct Inbox;
  Outcome submit(std::function<Outcome()> work);
  bool can_act() const;
  void run_jobs();
  void tick();
  void publish();
  Outcome run_reserve(const std::string& code);
  Outcome run_control(Control c);
  bool qr_shown() const;

  Form1& f_;
  RemoteServer& server_;
  QrEncoder& qr_encoder_;
  CatalogueOpener& catalogue_;
  std::function<Micros()> monotonic_;
  RemoteSettings settings_;
  std::string room_, address_, link_, start_error_;
  int port_ = 0;
  QrMatrix qr_;
  LiveState live_;
  std::unique_ptr<RemoteApi> api_;
  std::shared_ptr<Inbox> inbox_;
  std::thread loader_;
  std::string index_error_;
  // Publishes the live state and retries actions that waited for a busy jukebox.
  Timer tick_;
  bool queue_shown_before_ = false;
  bool running_job_ = false;
  Micros qr_until_{0};
};

}  // namespace vocari::remote
