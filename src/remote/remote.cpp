/*
 * Runs the phone remote on the user-interface side. start() reads the settings, makes a room code
 * and a RemoteApi, starts the server and a thread that loads the song index. Server threads pass
 * phone actions as jobs through a shared Inbox; the user-interface thread runs them in run_jobs,
 * which is reached by a posted call or by the tick. After each job and on each tick, publish()
 * hands the queue to LiveState. The Inbox is held by shared pointer, so callbacks posted after the
 * Remote is gone find owner null and do nothing.
 */
#include "remote/remote.h"

#include <random>

#include "app/form1.h"
#include "input/hotkey_table.h"
#include "queue/reservation_queue.h"
#include "remote/page.h"
#include "settings/profile_file.h"

namespace vocari::remote {
namespace {

constexpr int kCannotServe = 5;
// The tick retries jobs that were held back while can_act was false, and it republishes the play
// position.
constexpr int kTickMs = 250;
// Caption coordinates are in twips: each logical unit is multiplied by this.
constexpr int kTwips = 15;

// Each character is drawn on its own, uniformly from the alphabet, with std::random_device.
std::string new_room_code() {
  // No 0/o, 1/l/i: a guest may have to read it off the screen.
  static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string code;
  for (int i = 0; i < Remote::kRoomCodeLength; ++i) code += kAlphabet[pick(random)];
  return code;
}

// A missing key keeps its default. "啟動" turns the remote off only when it is exactly "0". A port
// outside 1 to 65535, or one with no leading number, keeps the default; std::stoi reads "8080x" as
// 8080.
RemoteSettings read_settings(const std::filesystem::path& file) {
  RemoteSettings s;
  const settings::ProfileFile ini(file);
  if (const auto on = ini.get(RemoteSettings::kSection, "啟動")) s.enabled = *on != "0";
  if (const auto port = ini.get(RemoteSettings::kSection, "埠")) {
    try {
      const int p = std::stoi(*port);
      if (p > 0 && p <= 65535) s.port = p;
    } catch (const std::exception&) {
      // Not a number: the default port.
    }
  }
  return s;
}

// The action code is the operation's index in HotKeyTable, the first one that matches. With no
// match, run_control answers "refused".
std::optional<std::uint8_t> action_code_of(input::Op op) {
  for (std::size_t i = 0; i < input::HotKeyTable.size(); ++i)
    if (input::HotKeyTable[i].operation == op) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

input::Op op_of(Control c) {
  switch (c) {
    case Control::Next: return input::Op::SkipSong;
    case Control::KeyUp: return input::Op::KeyUp;
    case Control::KeyDown: return input::Op::KeyDown;
    case Control::KeyNormal: return input::Op::KeyNormal;
    case Control::Vocal: return input::Op::ShowChangeSong;
    case Control::Pause: return input::Op::PausePlay;
    case Control::VolumeUp: return input::Op::VolumeUp;
    case Control::VolumeDown: return input::Op::VolumeDown;
  }
  // This is reached only by a value outside the enumeration.
  return input::Op::PausePlay;
}

// Thrown from the row callback to leave ForEachRow once stop() sets cancel_load.
struct Cancelled {};

}  // namespace

// One action a phone asked for, handed from a server thread to the user-interface thread.
struct Remote::Job {
  // A job moves from Waiting to Running to Done in run_jobs. A Waiting job becomes Abandoned when
  // submit times out, or Done without running when stop() closes the inbox. The state and outcome
  // are read and written only under the job's mutex.
  enum class State { Waiting, Running, Done, Abandoned };
  std::function<Outcome()> work;
  std::mutex mutex;
  std::condition_variable done;
  State state = State::Waiting;
  Outcome outcome;
};

// Shared by the Remote, the posted callbacks and the loader thread. Its mutex guards jobs and
// closed.
struct Remote::Inbox {
  std::mutex mutex;
  std::deque<std::shared_ptr<Job>> jobs;
  bool closed = false;
  Remote* owner = nullptr;  // user-interface thread only; null once the remote is gone
  std::atomic<bool> cancel_load{false};
};

Remote::Remote(Form1& form, RemoteServer& server, QrEncoder& qr, CatalogueOpener& catalogue,
               std::function<Micros()> monotonic)
    : f_(form),
      server_(server),
      qr_encoder_(qr),
      catalogue_(catalogue),
      monotonic_(std::move(monotonic)),
      inbox_(std::make_shared<Inbox>()),
      tick_(form.loop, "TmrRemote", kTickMs, false) {
  inbox_->owner = this;
  tick_.on_tick([this] { tick(); });
}

// owner is cleared after stop(), so user-interface callbacks still queued reach no destroyed
// Remote.
Remote::~Remote() {
  stop();
  inbox_->owner = nullptr;
}

void Remote::start() {
  settings_ = read_settings(f_.deffile.path());
  // A second call while api_ exists does nothing.
  if (!settings_.enabled || api_) return;
  room_ = new_room_code();
  ApiOptions options;
  options.room = room_;
  options.now = monotonic_;
  options.page_html = std::string(page_html());
  api_ = std::make_unique<RemoteApi>(std::move(options), *this, live_);
  // The queue is published before the server starts, so the first request already sees it.
  publish();
  // The handler holds a bare pointer to api_. stop(), which the destructor calls, stops the server
  // before api_ is released.
  port_ = server_.start(settings_.port, kExtraPorts, RemoteServerLimits{},
                        [api = api_.get()](const HttpRequest& r) { return api->handle(r); });
  // Port 0 means every port from settings_.port to settings_.port + kExtraPorts was taken. The
  // tick and the loader then never start, and qr_shown stays false because link_ is empty.
  if (port_ == 0) {
    start_error_ = "ports " + std::to_string(settings_.port) + " to " + std::to_string(settings_.port + kExtraPorts) +
                   " are all taken";
    f_.errors.raise(kCannotServe, "phone remote: " + start_error_);
    f_.LogError("RemoteServer");
    return;
  }
  address_ = server_.lan_address();
  link_ = "http://" + address_ + ":" + std::to_string(port_) + "/?room=" + room_;
  qr_ = qr_encoder_.encode(link_);
  tick_.set_Enabled(true);
  // The phones search a copy of the public fields, read through a connection of their own.
  loader_ = std::thread([this, inbox = inbox_, folder = f_.InstallFolder] {
    std::string failure;
    try {
      auto opened = catalogue_.OpenCatalogue(folder, {});
      std::vector<catalogue::SongRecord> rows;
      if (opened.store) {
        opened.store->ForEachRow([&](const catalogue::SongRecord& r) {
          if (inbox->cancel_load) throw Cancelled{};
          rows.push_back(r);
        });
      }
      opened.store.reset();
      const auto collator = util::MakeStrokeOrderCollator();
      api_->set_index(std::make_shared<const SongIndex>(std::move(rows), *collator));
    } catch (const Cancelled&) {
      return;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (!failure.empty())
      f_.loop.post([inbox, failure] {
        if (inbox->owner) inbox->owner->index_error_ = failure;
      });
  });
}

// The order matters. Closing live_ ends long polls. The Inbox is closed so that submit refuses new
// jobs and server threads waiting in submit return now instead of after kActionWait. Only then are
// the server stopped and the loader joined.
void Remote::stop() {
  live_.close();
  inbox_->cancel_load = true;
  {
    std::lock_guard lock(inbox_->mutex);
    inbox_->closed = true;
    for (auto& job : inbox_->jobs) {
      std::lock_guard job_lock(job->mutex);
      // A job marked Done without running leaves its outcome at the default Outcome.
      if (job->state == Job::State::Waiting) job->state = Job::State::Done;  // outcome: not run
      job->done.notify_all();
    }
    inbox_->jobs.clear();
  }
  server_.stop();
  if (loader_.joinable()) loader_.join();
  tick_.set_Enabled(false);
}

// Server threads: queue the action for the user-interface thread and wait for its outcome. A
// jukebox that stays busy past kActionWait gives up the job, which then never runs.
Outcome Remote::submit(std::function<Outcome()> work) {
  // A closed inbox answers with the default Outcome. Each job posts its own run_jobs call. Calls
  // that find the queue empty return at once, and jobs left behind because can_act was false are
  // picked up by the tick.
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  {
    std::lock_guard lock(inbox_->mutex);
    if (inbox_->closed) return {};
    inbox_->jobs.push_back(job);
  }
  f_.loop.post([inbox = inbox_] {
    if (inbox->owner) inbox->owner->run_jobs();
  });
  std::unique_lock lock(job->mutex);
  // On timeout, a Waiting job is marked Abandoned so run_jobs skips it. A Running job is already
  // changing the jukebox, so submit waits for it without a limit.
  if (!job->done.wait_for(lock, kActionWait, [&] { return job->state == Job::State::Done; })) {
    if (job->state == Job::State::Waiting) {
      job->state = Job::State::Abandoned;
      return {};
    }
    job->done.wait(lock, [&] { return job->state == Job::State::Done; });  // running: its answer comes
  }
  return job->outcome;
}

Outcome Remote::reserve(const std::string& code) {
  return submit([this, code] { return run_reserve(code); });
}

Outcome Remote::control(Control c) {
  return submit([this, c] { return run_control(c); });
}

// Actions run as keys do: not while keys are refused (start-up, a long operation), a box is
// open or another action is still running further up the stack.
bool Remote::can_act() const {
  return f_.loaded() && !f_.exiting() && f_.KeyReady && !f_.boxes.is_open() && !running_job_;
}

// When can_act turns false, the rest of the jobs stay queued for a later call. An exception from a
// job becomes an "error" outcome carrying its message. Each job is followed by publish(), so
// phones see its effect at once.
void Remote::run_jobs() {
  while (can_act()) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(inbox_->mutex);
      if (inbox_->jobs.empty()) return;
      job = inbox_->jobs.front();
      inbox_->jobs.pop_front();
    }
    {
      std::lock_guard lock(job->mutex);
      if (job->state != Job::State::Waiting) continue;  // abandoned by its request
      job->state = Job::State::Running;
    }
    Outcome outcome;
    running_job_ = true;
    try {
      outcome = job->work();
    } catch (const std::exception& e) {
      outcome = {true, "error", e.what()};
    }
    running_job_ = false;
    {
      std::lock_guard lock(job->mutex);
      job->outcome = std::move(outcome);
      job->state = Job::State::Done;
    }
    job->done.notify_all();
    publish();
  }
}

// A phone's number goes in the way a typed number does: the number entry's checks and
// messages decide, and the status line says what happened. Digits the host was typing stay.
Outcome Remote::run_reserve(const std::string& code) {
  // The number is fed through the same labels and xKeycode as typed digits. The result is then
  // worked out from the state afterwards: a longer queue means "queued". Otherwise the checks run
  // in order, each first match deciding. repeat is taken before xKeycode changes the queue. Digits
  // the host was typing are put back if the entry left LblTitle2 empty.
  const std::size_t before = f_.queue.size();
  // The queue refuses a number equal to its last entry's.
  const bool repeat = before > 0 && f_.queue.LstSong.back() == code;
  const std::string typed = f_.LblTitle2.text();
  f_.menus.CloseOtherMenu();
  f_.LblTitle.set_Caption(code);
  f_.LblTitle2.set_Caption("");
  f_.input.entry.xKeycode();
  Outcome o{true, "", f_.LblTitle.text()};
  if (f_.queue.size() > before)
    o.result = "queued";
  else if (f_.catalogue.TxtSongCode.empty())
    o.result = "not_found";  // the lookup empties the number it could not find
  else if (f_.TxtSongKey1 == code && f_.TxtSongKey8.empty())
    o.result = "no_file";
  else if (repeat)
    o.result = "repeat";
  else
    o.result = "refused";  // number entry is off (an empty catalogue, the practice loop)
  if (!typed.empty() && f_.LblTitle2.text().empty()) f_.LblTitle2.set_Caption(typed);
  return o;
}

Outcome Remote::run_control(Control c) {
  const auto code = action_code_of(op_of(c));
  if (!code) return {true, "refused", ""};
  f_.input.DoFunctions(*code);
  return {true, "done", f_.LblTitle.text()};
}

// The QR code appears again for kQrAfterQueueKey only on the tick where QueueShown turns true, not
// on every tick while it stays true.
void Remote::tick() {
  run_jobs();
  if (f_.QueueShown && !queue_shown_before_) qr_until_ = f_.loop.now() + kQrAfterQueueKey;
  queue_shown_before_ = f_.QueueShown;
  publish();
}

// Entry 0 is the song playing and the rest are waiting. The position is null when the queue is
// empty. The replace handler lets invalid UTF-8 in a title be replaced instead of throwing.
// LiveState raises its revision only when the queue text differs.
void Remote::publish() {
  using nlohmann::json;
  const auto& q = f_.queue;
  const auto entry = [&q](std::size_t i) {
    return json{{"code", q.LstSong[i]}, {"title", q.LstSongName[i]}, {"singer", q.LstSinger[i]}};
  };
  json state;
  state["playing"] = q.size() > 0 ? entry(0) : json(nullptr);
  json waiting = json::array();
  for (std::size_t i = 1; i < q.size(); ++i) waiting.push_back(entry(i));
  state["queue"] = waiting;
  const json position = q.size() > 0 ? json{{"elapsed", f_.Text2}, {"total", f_.Text3}} : json(nullptr);
  const auto text = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
  live_.publish(text(state), text(position));
}

// Nothing is shown before the server runs, or while a menu, bar or box is open. Otherwise the code
// is shown when nothing is queued and no random play runs, or until qr_until_ after the queue key.
bool Remote::qr_shown() const {
  if (qr_.size == 0 || link_.empty()) return false;
  if (f_.TopMenuOpen || f_.LoveBarOpen || f_.boxes.is_open()) return false;
  const bool idle = queue::SongSum(f_.TxtSongSum) <= 0 && !f_.RandomPlaying;
  return idle || f_.loop.now() < qr_until_;
}

void Remote::draw(DrawList& frame) const {
  if (!qr_shown()) return;
  // For example, at 1280×720: side = 720 × 3 / 10 = 216, x = 1280 − 216 − 64 = 1000 and y = (720 −
  // 216) / 2 = 252. So the code sits centred vertically near the right edge.
  const int side = std::min(frame.logical_width, frame.logical_height) * 3 / 10;
  const int x = frame.logical_width - side - frame.logical_width / 20;
  const int y = (frame.logical_height - side) / 2;
  frame.qr.area = {x, y, side, side};
  frame.qr.size = qr_.size;
  frame.qr.dark = qr_.dark;
  const auto caption = [&](std::string name, std::string text, int top, int height, double size) {
    CaptionDraw c = f_.LblTitle.draw();
    c.name = std::move(name);
    c.text = std::move(text);
    // Each caption is side / 6 wider than the code on both sides and centred over it.
    c.left = (x - side / 6) * kTwips;
    c.width = (side + side / 3) * kTwips;
    c.top = top * kTwips;
    c.height = height * kTwips;
    c.font_size = size;
    c.alignment = 1;
    c.picture.clear();
    // The revision changes whenever the text or the side changes.
    c.revision = std::hash<std::string>{}(c.text) ^ static_cast<std::uint64_t>(side);
    frame.captions.push_back(std::move(c));
  };
  const int title_h = side / 5;
  caption("RemoteQrTitle", "手機點歌", y - title_h - 4, title_h, side / 10.0);
  caption("RemoteQrAddress", address_ + ":" + std::to_string(port_), y + side + 4, side / 7, side / 16.0);
}

// This is 0 while the code is hidden, so hiding it and showing it each change the signature.
std::uint64_t Remote::signature() const { return qr_shown() ? std::hash<std::string>{}(link_) : 0; }

nlohmann::json Remote::dump() const {
  nlohmann::json j;
  j["enabled"] = settings_.enabled;
  j["serving"] = port_ != 0;
  j["port"] = port_ != 0 ? port_ : settings_.port;
  j["address"] = address_;
  // Only the length of the room code is dumped, not the code itself.
  j["room_code_length"] = room_.size();
  j["clients_seen"] = api_ ? api_->clients_seen() : 0;
  j["last_result"] = api_ ? api_->last_result() : "";
  const auto index = api_ ? api_->index() : nullptr;
  j["songs_indexed"] = index ? index->size() : 0;
  j["qr_shown"] = qr_shown();
  j["qr_modules"] = qr_.size;
  if (!start_error_.empty()) j["error"] = start_error_;
  if (!index_error_.empty()) j["index_error"] = index_error_;
  return j;
}

}  // namespace vocari::remote
