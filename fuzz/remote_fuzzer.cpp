// libFuzzer: the phone remote's request handling with a fuzzed method, request target (path and
// query, decoded by the HTTP library as the server does), body and client address, against a
// small song list held in memory; no sockets. Every answer is a JSON object (the page at "/"
// aside), no request reaches the internal-error path, a page holds at most a page of songs.
// The input is four pieces cut at "\n--\n": method, target, body, client.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "remote/live_state.h"
#include "remote/remote_api.h"
#include "remote/song_index.h"
#include "unit/remote/song_rows.h"
#include "util/collation.h"
#include "util/text_encoding.h"

namespace {

using namespace vocari;
using remote::testing_rows::row;

class Actions final : public remote::RemoteActions {
 public:
  remote::Outcome reserve(const std::string& code) override {
    FUZZ_CHECK(code.size() == 5);
    return {true, "queued", "【" + code + "】"};
  }
  remote::Outcome control(remote::Control) override { return {true, "done", "【OK】"}; }
};

struct Remote {
  Actions actions;
  remote::LiveState live;
  std::int64_t clock = 0;
  std::unique_ptr<remote::RemoteApi> api;
  Remote() {
    remote::ApiOptions options;
    options.room = "4821";
    // A second passes between requests, so the rate limit never refuses one.
    options.now = [this] { return Micros{clock += 1'000'000}; };
    options.poll_wait = std::chrono::milliseconds(0);
    options.page_html = "<html>remote</html>";
    api = std::make_unique<remote::RemoteApi>(std::move(options), actions, live);
    const auto collator = util::MakeStrokeOrderCollator();
    std::vector<catalogue::SongRecord> rows = {
        row("00100", "月亮代表我的心", "鄧麗君", "女", "國語", "7", "1"),
        row("00101", "甜蜜蜜", "鄧麗君", "女", "國語", "3", "0"),
        row("00102", "Yesterday", "The Beatles", "團", "英語", "9", "99"),
        row("00103", "朋友", "周華健", "男", "國語", "2", "2"),
        row("00104", "海闊天空", "Beyond", "團", "粵語", "4", ""),
        row("00105", "Ａｂｃ　ＤＥＦ", "ＡＢＣ", "男", "英語", "多", "4"),
        row("00106", "Élan vital très long title", "Zoë", "", "其他", "12", "3"),
        row("00107", "千の風になって", "秋川雅史", "男", "日語", "8", "0"),
    };
    for (int i = 0; i < 45; ++i) {
      rows.push_back(row("0", "", "", "女", "國語", "5", "1"));
      rows.back().code = "01" + std::to_string(100 + i);
      rows.back().title = "歌" + std::to_string(i);
      rows.back().singer = "歌手" + std::to_string(i % 4);
    }
    api->set_index(std::make_shared<const remote::SongIndex>(std::move(rows), *collator));
    live.publish(R"({"playing":{"code":"00100","title":"月亮代表我的心"},"queue":[{"code":"00101"}]})", "12.5");
  }
};

Remote* remote_api = nullptr;

}  // namespace

// Before the first input, so the song list and the collator are not taken for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  remote_api = new Remote;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Remote& remote = *remote_api;
  const auto piece = fuzz::pieces(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  HttpRequest request;
  request.method = std::string(piece[0]);
  const std::string target(piece[1]);
  const auto query_at = target.find('?');
  request.path = httplib::detail::decode_url(target.substr(0, query_at), false);
  if (query_at != std::string::npos) {
    httplib::Params params;
    httplib::detail::parse_query_text(target.substr(query_at + 1), params);
    for (const auto& [k, v] : params) request.query.emplace(k, v);
  }
  request.body = std::string(piece[2]);
  request.client = std::string(piece[3]);

  const HttpResponse answer = remote.api->handle(request);
  static const std::set<int> kStatuses = {200, 400, 403, 404, 405, 429, 503};
  FUZZ_CHECK(kStatuses.count(answer.status) == 1);  // never 500: no request makes the handler throw
  FUZZ_CHECK(text::valid_utf8(answer.body));
  if (answer.content_type.starts_with("text/html")) {
    FUZZ_CHECK(answer.status == 200 && answer.body == "<html>remote</html>");
    return 0;
  }
  const auto body = nlohmann::json::parse(answer.body, nullptr, false);
  FUZZ_CHECK(!body.is_discarded() && body.is_object());
  if (answer.status != 200) {
    FUZZ_CHECK(body.contains("error"));
    return 0;
  }
  if (const auto songs = body.find("songs"); songs != body.end()) {
    FUZZ_CHECK(songs->is_array() && songs->size() <= remote::SongIndex::kPageSize);
    FUZZ_CHECK(body.at("total").get<std::size_t>() >= songs->size());
    for (const auto& s : *songs) FUZZ_CHECK(!s.contains("path"));  // a guest never sees where a file lives
  }
  return 0;
}
