/*
 * Turns each phone request into a JSON answer. handle() first spends a token from the caller's
 * bucket, then checks the room code, and only then lets route() choose a handler by path and
 * method. Search and browse read the shared song index, queue and events read the live state, and
 * reserve and control pass checked input to RemoteActions, which blocks until the user-interface
 * thread has run it. The mutex guards the index, the buckets and the last result, while the count
 * of held polls is atomic.
 */
#include "remote/remote_api.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "input/number_entry.h"
#include "remote/song_json.h"
#include "util/text_encoding.h"

namespace vocari::remote {
namespace {

using nlohmann::json;

// clang-format off
constexpr std::array<std::pair<std::string_view, Control>, 8> kControls = {{
    {"next", Control::Next},           {"key_up", Control::KeyUp},
    {"key_down", Control::KeyDown},    {"key_normal", Control::KeyNormal},
    {"vocal", Control::Vocal},         {"pause", Control::Pause},
    {"volume_up", Control::VolumeUp},  {"volume_down", Control::VolumeDown},
}};
// clang-format on

HttpResponse json_answer(int status, const json& body) {
  HttpResponse r;
  r.status = status;
  // The replace handler turns bytes that are not UTF-8 into U+FFFD instead of making dump throw,
  // so a song field with broken text still gives an answer.
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return r;
}

HttpResponse error(int status, std::string_view what) { return json_answer(status, {{"error", what}}); }

// A parameter given with no value comes back as an empty string, not nullopt, so callers still
// have to reject the empty case.
std::optional<std::string> param(const HttpRequest& r, const std::string& name) {
  const auto it = r.query.find(name);
  if (it == r.query.end()) return std::nullopt;
  return it->second;
}

// Text a guest typed: UTF-8, no control characters, 1..max characters.
bool valid_text(std::string_view s, std::size_t max_chars) {
  if (s.empty() || !text::valid_utf8(s)) return false;
  // Testing single bytes is enough for UTF-8, because every byte of a multi-byte character is 0x80
  // or above, and the unsigned cast keeps those bytes from counting as below 0x20.
  if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return false;
  // The limit counts characters, not bytes, so a three-byte CJK character counts as one.
  return text::count_chars(s) <= max_chars;
}

// A page number: absent is 0; digits only, below 10000.
std::optional<std::size_t> page_of(const HttpRequest& r) {
  const auto p = param(r, "page");
  if (!p) return 0;
  // At most four digits keeps stoul below 10000, so it can neither throw nor overflow; leading
  // zeros pass, and "007" is page 7.
  if (p->empty() || p->size() > 4 || !std::all_of(p->begin(), p->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return static_cast<std::size_t>(std::stoul(*p));
}

HttpResponse page_answer(const SongPage& page) {
  HttpResponse r;
  r.body = songs_page_json(page);
  return r;
}

HttpResponse state_answer(const LiveState::Snapshot& s) {
  // The queue JSON must be an object that the position and revision are added to; text that does
  // not parse throws here, and handle() turns that into a 500.
  json body = json::parse(s.queue_json);
  body["position"] = json::parse(s.position_json);
  body["revision"] = s.revision;
  return json_answer(200, body);
}

// Compares in time independent of where the texts differ.
bool same_code(std::string_view a, std::string_view b) {
  // Only a difference in length returns early; for equal lengths every byte pair is XORed into
  // diff, so the loop takes the same steps wherever the first difference lies.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::optional<Control> control_named(std::string_view name) {
  for (const auto& [n, c] : kControls)
    if (n == name) return c;
  return std::nullopt;
}

RemoteApi::RemoteApi(ApiOptions options, RemoteActions& actions, const LiveState& live)
    : options_(std::move(options)), actions_(actions), live_(live) {}

void RemoteApi::set_index(std::shared_ptr<const SongIndex> index) {
  std::lock_guard lock(mutex_);
  // Readers copy the pointer under the lock, so a search already running keeps the old index alive
  // while a reloaded one replaces it.
  index_ = std::move(index);
}

std::shared_ptr<const SongIndex> RemoteApi::index() const {
  std::lock_guard lock(mutex_);
  return index_;
}

std::size_t RemoteApi::clients_seen() const {
  std::lock_guard lock(mutex_);
  return clients_seen_;
}

std::string RemoteApi::last_result() const {
  std::lock_guard lock(mutex_);
  return last_result_;
}

void RemoteApi::note(std::string result) {
  std::lock_guard lock(mutex_);
  last_result_ = std::move(result);
}

// A token bucket per client address.
bool RemoteApi::allow(const std::string& client) {
  const Micros now = options_.now();
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(client);
  if (it == buckets_.end()) {
    // Many addresses (a scan of the network) cannot grow the table without bound.
    if (buckets_.size() >= kMaxClients) buckets_.clear();
    it = buckets_.emplace(client, Bucket{options_.burst, now}).first;
    ++clients_seen_;
  }
  Bucket& b = it->second;
  const double seconds = std::chrono::duration<double>(now - b.at).count();
  // The refill is elapsed seconds times the rate, capped at the burst, and it never goes negative
  // if the clock steps back. With the defaults, a client that has spent all 60 tokens and then
  // waits 0.1 s gets 0.1 × 20 = 2 tokens, so this request passes and leaves 1.
  b.tokens = std::min(options_.burst, b.tokens + std::max(0.0, seconds) * options_.requests_per_second);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

HttpResponse RemoteApi::handle(const HttpRequest& request) {
  // The rate limit comes before the room check, so guesses at the room code use up tokens too.
  if (!allow(request.client)) {
    note("429 " + request.path);
    return error(429, "too many requests");
  }
  const auto room = param(request, "room");
  if (!room || !same_code(*room, options_.room)) {
    note("403 " + request.path);
    return error(403, "wrong or missing room code");
  }
  HttpResponse r;
  try {
    r = route(request);
  } catch (const std::exception&) {
    r = error(500, "internal error");
  }
  // A successful reserve was already noted as "reserve <result>" by reserve(); noting it here
  // would overwrite that with "200 /api/reserve".
  if (request.path != "/api/reserve" || r.status != 200) note(std::to_string(r.status) + " " + request.path);
  return r;
}

HttpResponse RemoteApi::route(const HttpRequest& r) {
  const bool get = r.method == "GET";
  const bool post = r.method == "POST";
  if (r.path == "/" || r.path == "/index.html") {
    if (!get) return error(405, "method not allowed");
    HttpResponse page;
    page.content_type = "text/html; charset=utf-8";
    page.body = options_.page_html;
    return page;
  }
  static constexpr std::string_view kBrowse = "/api/browse/";
  // rfind at position 0 only tests whether the path starts with the prefix; the rest of the path
  // is the list name that browse() looks up.
  const bool browsing = r.path.rfind(kBrowse, 0) == 0;
  if (r.path == "/api/search" || r.path == "/api/queue" || r.path == "/api/events" || browsing) {
    if (!get) return error(405, "method not allowed");
    if (r.path == "/api/search") return search(r);
    if (r.path == "/api/queue") return state_answer(live_.get());
    if (r.path == "/api/events") return events(r);
    return browse(r, std::string_view(r.path).substr(kBrowse.size()));
  }
  if (r.path == "/api/reserve" || r.path == "/api/control") {
    if (!post) return error(405, "method not allowed");
    return r.path == "/api/reserve" ? reserve(r) : control(r);
  }
  return error(404, "no such page");
}

HttpResponse RemoteApi::search(const HttpRequest& r) {
  const auto q = param(r, "q");
  const auto page = page_of(r);
  if (!q || !valid_text(*q, options_.max_query_chars)) return error(400, "q: 1 to 64 characters of text");
  if (!page) return error(400, "page: a number from 0 to 9999");
  const auto index = this->index();
  // index() stays null until set_index is first called, so searches made while the index loads get
  // a 503.
  if (!index) return error(503, "the song list is still loading");
  return page_answer(index->search(*q, *page));
}

HttpResponse RemoteApi::browse(const HttpRequest& r, std::string_view what) {
  const auto index = this->index();
  if (!index) return error(503, "the song list is still loading");
  const auto page = page_of(r);
  if (!page) return error(400, "page: a number from 0 to 9999");
  // Absent and invalid values both give nullopt, so each list answers the same 400 in either case.
  const auto text_param = [&](const char* name) -> std::optional<std::string> {
    auto v = param(r, name);
    if (!v || !valid_text(*v, options_.max_query_chars)) return std::nullopt;
    return v;
  };
  if (what == "languages") return json_answer(200, {{"languages", index->languages()}});
  if (what == "groups") return json_answer(200, {{"groups", index->groups()}});
  if (what == "favourites") return json_answer(200, {{"categories", index->favourites()}});
  if (what == "singers") {
    const auto group = text_param("group");
    if (!group) return error(400, "group: a singer group");
    return json_answer(200, {{"singers", index->singers(*group)}});
  }
  if (what == "language") {
    const auto lang = text_param("lang");
    const auto words = param(r, "words");
    // The value must be one or two characters whose leading number lies in 1..kLongTitle and whose
    // decimal form equals the text, so "05" and " 5" are turned away even though leading_number
    // reads both as 5.
    const int n = words && words->size() <= 2 && !words->empty() ? SongIndex::leading_number(*words) : -1;
    if (!lang || n < 1 || n > SongIndex::kLongTitle || std::to_string(n) != *words)
      return error(400, "lang and words (1 to 10) needed");
    return page_answer(index->by_language(*lang, n, *page));
  }
  if (what == "singer") {
    const auto name = text_param("name");
    if (!name) return error(400, "name: a singer");
    return page_answer(index->by_singer(*name, *page));
  }
  if (what == "favourite") {
    const auto cat = text_param("category");
    if (!cat) return error(400, "category: a favourites category");
    return page_answer(index->by_favourites(*cat, *page));
  }
  return error(404, "no such list");
}

HttpResponse RemoteApi::reserve(const HttpRequest& r) {
  // Parsing with exceptions off marks malformed JSON as discarded instead of throwing.
  const json body = json::parse(r.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return error(400, "the body must be a JSON object");
  const auto it = body.find("code");
  if (it == body.end() || !it->is_string()) return error(400, "code: a song number of five digits");
  const std::string code = it->get<std::string>();
  if (code.size() != static_cast<std::size_t>(input::NumberEntry::kDigits) ||
      !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return error(400, "code: a song number of five digits");
  // The keypad's service numbers edit the catalogue; a phone only reserves songs.
  if (input::NumberEntry::service_operation(code)) return error(400, "code: not a song number");
  // Blocks this server thread until the user-interface thread has run the reservation or given up;
  // ran false becomes a 503.
  const Outcome o = actions_.reserve(code);
  if (!o.ran) return error(503, "the jukebox is busy, try again");
  note("reserve " + o.result);
  return json_answer(200, {{"result", o.result}, {"message", o.message}});
}

HttpResponse RemoteApi::control(const HttpRequest& r) {
  const json body = json::parse(r.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return error(400, "the body must be a JSON object");
  const auto it = body.find("action");
  const auto c = it != body.end() && it->is_string() ? control_named(it->get<std::string>()) : std::nullopt;
  if (!c) return error(400, "action: one of next, key_up, key_down, key_normal, vocal, pause, volume_up, volume_down");
  const Outcome o = actions_.control(*c);
  if (!o.ran) return error(503, "the jukebox is busy, try again");
  return json_answer(200, {{"result", o.result}, {"message", o.message}});
}

// Long polling: answers when the queue or the song playing changes after `since`, or after the
// wait with the state as it is. Too many held requests get the state at once.
HttpResponse RemoteApi::events(const HttpRequest& r) {
  const auto since_text = param(r, "since");
  std::uint64_t since = 0;
  if (since_text) {
    // Eighteen digits at most stay below 10^18, within uint64, so stoull cannot overflow; an
    // absent since counts as revision 0.
    if (since_text->empty() || since_text->size() > 18 ||
        !std::all_of(since_text->begin(), since_text->end(), [](char c) { return c >= '0' && c <= '9'; }))
      return error(400, "since: a revision number");
    since = std::stoull(*since_text);
  }
  LiveState::Snapshot s;
  // The counter is raised before the test and lowered on both paths, so with the default of 16, a
  // seventeenth concurrent poll reads 17 and gets the current state at once.
  if (++waiting_polls_ <= options_.max_waiting_polls)
    s = live_.wait_past(since, options_.poll_wait);
  else
    s = live_.get();
  --waiting_polls_;
  return state_answer(s);
}

}  // namespace vocari::remote
