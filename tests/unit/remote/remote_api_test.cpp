// The phone remote's requests against a fake jukebox: the room code, limits, validation, the
// answers' shapes, and live updates across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "remote/remote_api.h"
#include "unit/remote/song_rows.h"

namespace vocari::remote {
namespace {

using nlohmann::json;

// Records every reserve code and control. reserve answers with the replaceable answer field, while
// control always succeeds.
struct FakeActions final : RemoteActions {
  std::vector<std::string> reserved;
  std::vector<Control> controls;
  Outcome answer{true, "queued", "12340 雨"};
  Outcome reserve(const std::string& code) override {
    reserved.push_back(code);
    return answer;
  }
  Outcome control(Control c) override {
    controls.push_back(c);
    return {true, "done", ""};
  }
};

// Builds a one-song index sorted by the stroke-order collator. now, actions and live are declared
// before api, so they are constructed before api's initializer calls options().
struct RemoteApiTest : ::testing::Test {
  RemoteApiTest() {
    const auto r = testing_rows::row("12340", "雨", "王大明");
    api.set_index(std::make_shared<const SongIndex>(std::vector{r}, *util::MakeStrokeOrderCollator()));
  }
  ApiOptions options() {
    ApiOptions o;
    o.room = "abcd2345";
    // The clock reads the atomic now, so a test moves time by storing into it, as the rate-limit
    // test does.
    o.now = [this] { return now.load(); };
    o.page_html = "<html>page</html>";
    o.poll_wait = std::chrono::milliseconds(20000);
    return o;
  }
  HttpResponse get(std::string path, std::multimap<std::string, std::string> query = {}, bool with_room = true) {
    if (with_room) query.emplace("room", "abcd2345");
    return api.handle({"GET", std::move(path), std::move(query), "", "10.0.0.7"});
  }
  HttpResponse post(std::string path, std::string body) {
    return api.handle({"POST", std::move(path), {{"room", "abcd2345"}}, std::move(body), "10.0.0.7"});
  }
  std::atomic<Micros> now{Micros(0)};
  FakeActions actions;
  LiveState live;
  RemoteApi api{options(), actions, live};
};

TEST_F(RemoteApiTest, EveryRequestNeedsTheRoomCode) {
  struct Case {
    std::multimap<std::string, std::string> query;
    int status;
  };
  // A missing code, a code one character off, one character short, or an empty code each give 403;
  // only the exact code gives 200.
  const Case cases[] = {
      {{}, 403},
      {{{"room", "abcd2346"}}, 403},
      {{{"room", "abcd234"}}, 403},
      {{{"room", ""}}, 403},
      {{{"room", "abcd2345"}}, 200},
  };
  for (const auto& path : {"/", "/api/queue", "/api/nothing"}) {
    for (const auto& c : cases) {
      const HttpResponse r = api.handle({"GET", path, c.query, "", "10.0.0.8"});
      // An unknown path gets 404 only with the right code; with a wrong code it gets 403, so the
      // room check comes before routing.
      const int expected = c.status == 200 && std::string(path) == "/api/nothing" ? 404 : c.status;
      EXPECT_EQ(r.status, expected) << path;
    }
  }
  EXPECT_EQ(get("/").body, "<html>page</html>");
  EXPECT_TRUE(actions.reserved.empty());
}

TEST_F(RemoteApiTest, SearchAnswersPublicFieldsOnlyAndValidatesItsParameters) {
  const HttpResponse ok = get("/api/search", {{"q", "王"}});
  ASSERT_EQ(ok.status, 200) << ok.body;
  const json j = json::parse(ok.body);
  EXPECT_EQ(j["total"], 1);
  EXPECT_EQ(
      j["songs"][0],
      (json{
          {"code", "12340"}, {"title", "雨"}, {"singer", "王大明"}, {"lang", "國語"}, {"num", "1"}, {"group", "男"}}));
  // The response body must not contain the text "/secret".
  EXPECT_EQ(ok.body.find("/secret"), std::string::npos) << "a path never leaves the program";

  // clang-format off
  const std::multimap<std::string, std::string> bad[] = {
      {},                                         // no query
      {{"q", ""}},
      {{"q", std::string(65, 'a')}},              // longer than 64 characters
      {{"q", "a\x01"}},                           // control character
      {{"q", "\xff\xfe"}},                        // not UTF-8
      {{"q", "a"}, {"page", "-1"}},
      {{"q", "a"}, {"page", "99999"}},
      {{"q", "a"}, {"page", "1x"}},
  };
  // clang-format on
  for (const auto& q : bad) EXPECT_EQ(get("/api/search", q).status, 400) << get("/api/search", q).body;
  // 64 characters is the largest query accepted, since 65 gave 400 above.
  EXPECT_EQ(get("/api/search", {{"q", std::string(64, 'a')}}).status, 200) << "64 characters are fine";
  // 64 * 3 / 3 is 64. Page 9999 is accepted here while 99999 is refused above.
  EXPECT_EQ(get("/api/search", {{"q", std::string(64 * 3 / 3, 'a')}, {"page", "9999"}}).status, 200);
}

TEST_F(RemoteApiTest, ReserveTakesFiveDigitsAndAnswersTheOutcome) {
  const HttpResponse ok = post("/api/reserve", R"({"code":"12340"})");
  ASSERT_EQ(ok.status, 200);
  // The body carries the fake's result and message, and last_result records "reserve " followed by
  // the result.
  EXPECT_EQ(json::parse(ok.body), (json{{"result", "queued"}, {"message", "12340 雨"}}));
  EXPECT_EQ(api.last_result(), "reserve queued");

  // clang-format off
  const char* bad[] = {
      "", "{", "[]", "\"12340\"", R"({"code":12340})", R"({"code":"1234"})", R"({"code":"123456"})",
      R"({"code":"1234a"})", R"({"code":"１２３４５"})", R"({"nocode":"12340"})",
      R"({"code":"00000"})",  // the keypad's service numbers edit the catalogue
  };
  // clang-format on
  for (const char* body : bad) {
    // Each malformed body gets 400 with an error field and never reaches actions, which hold only
    // the one valid code afterwards.
    const HttpResponse r = post("/api/reserve", body);
    EXPECT_EQ(r.status, 400) << body;
    EXPECT_TRUE(json::parse(r.body).contains("error")) << body;
  }
  EXPECT_EQ(actions.reserved, std::vector<std::string>{"12340"});
  // The reserve route answers GET with 405.
  EXPECT_EQ(get("/api/reserve").status, 405);

  // A value-initialized Outcome is answered with 503.
  actions.answer = {};  // the jukebox stayed busy
  EXPECT_EQ(post("/api/reserve", R"({"code":"12341"})").status, 503);
}

// Action names map to Control values in order. An unknown name or a non-string gives 400 and is
// not passed on.
TEST_F(RemoteApiTest, ControlsByName) {
  EXPECT_EQ(post("/api/control", R"({"action":"next"})").status, 200);
  EXPECT_EQ(post("/api/control", R"({"action":"volume_down"})").status, 200);
  EXPECT_EQ(post("/api/control", R"({"action":"explode"})").status, 400);
  EXPECT_EQ(post("/api/control", R"({"action":["next"]})").status, 400);
  EXPECT_EQ(actions.controls, (std::vector<Control>{Control::Next, Control::VolumeDown}));
}

TEST_F(RemoteApiTest, BrowseRoutes) {
  EXPECT_EQ(json::parse(get("/api/browse/languages").body)["languages"], json::array({"國語"}))
      << get("/api/browse/languages").body;
  EXPECT_EQ(json::parse(get("/api/browse/singers", {{"group", "男"}}).body)["singers"], json::array({"王大明"}));
  EXPECT_EQ(json::parse(get("/api/browse/language", {{"lang", "國語"}, {"words", "1"}}).body)["total"], 1);
  EXPECT_EQ(json::parse(get("/api/browse/singer", {{"name", "王大明"}}).body)["total"], 1);
  // words accepts "1" but refuses "11" and the leading-zero "01".
  EXPECT_EQ(get("/api/browse/language", {{"lang", "國語"}, {"words", "11"}}).status, 400);
  EXPECT_EQ(get("/api/browse/language", {{"lang", "國語"}, {"words", "01"}}).status, 400);
  // The singers route refuses a request without a group.
  EXPECT_EQ(get("/api/browse/singers").status, 400);
  EXPECT_EQ(get("/api/browse/other").status, 404);
}

// At time 0, 100 requests from one address get 60 answers and 40 refusals with 429, while another
// address still gets 200. One second later, 30 requests get 20 answers and 10 refusals, so 20
// requests come back per second. clients_seen counts the two addresses.
TEST_F(RemoteApiTest, EachClientHasItsOwnRateLimit) {
  int refused = 0;
  for (int i = 0; i < 100; ++i) refused += get("/api/queue").status == 429;
  EXPECT_EQ(refused, 100 - 60) << "a burst of 60, then refused";
  EXPECT_EQ(api.handle({"GET", "/api/queue", {{"room", "abcd2345"}}, "", "10.0.0.9"}).status, 200)
      << "another client is not held back";
  now = Micros(1'000'000);  // a second later: 20 more
  refused = 0;
  for (int i = 0; i < 30; ++i) refused += get("/api/queue").status == 429;
  EXPECT_EQ(refused, 10);
  EXPECT_EQ(api.clients_seen(), 2u);
}

// Server threads wait for a change of the queue while the user-interface thread publishes.
TEST(RemoteApiThreads, ALiveUpdateArrivesWhenTheQueueChanges) {
  FakeActions actions;
  LiveState live;
  ApiOptions o;
  o.room = "r";
  o.now = [] { return Micros(0); };
  // The 60-second wait keeps the four waiters from being answered by a timeout during the test.
  o.poll_wait = std::chrono::milliseconds(60000);
  RemoteApi api(o, actions, live);
  live.publish(R"({"playing":null,"queue":[]})", "null");
  const std::uint64_t rev = live.get().revision;
  std::vector<std::thread> waiting;
  std::atomic<int> answered{0};
  for (int i = 0; i < 4; ++i)
    waiting.emplace_back([&] {
      const HttpResponse r =
          api.handle({"GET", "/api/events", {{"room", "r"}, {"since", std::to_string(rev)}}, "", "c"});
      if (r.status == 200 && json::parse(r.body)["queue"].size() == 1) ++answered;
    });
  // Only the second value changes here. A waiter answered now would see an empty queue and not be
  // counted, so this publish must not answer them.
  live.publish(R"({"playing":null,"queue":[]})", R"({"elapsed":"00:00:01"})");  // no change of the queue
  // This publish changes the queue, so all four waiters must answer with its one-element queue.
  live.publish(R"({"playing":{"code":"1"},"queue":[{"code":"2"}]})", "null");
  for (auto& t : waiting) t.join();
  EXPECT_EQ(answered, 4);
  // With the state closed (the program ending) nobody waits.
  live.close();
  EXPECT_EQ(api.handle({"GET", "/api/events", {{"room", "r"}, {"since", "999"}}, "", "c"}).status, 200);
}

}  // namespace
}  // namespace vocari::remote
