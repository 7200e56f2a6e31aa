// The phone remote end to end: the real program, headless, on a copy of the demo install folder,
// and an HTTP client on 127.0.0.1 acting as the phones.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>

#include <fstream>
#include <future>
#include <regex>

#include "integration/app/headless_fixture.h"
#include "integration/remote/running_program.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

using nlohmann::json;

// Percent-encodes a query value.
std::string url(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Letters, digits, '-', '_' and '.' pass through, and every other byte becomes '%' plus two
  // uppercase hex digits, high nibble first; each byte of a UTF-8 character is encoded on its own.
  // For example, '/' (0x2F) gives c >> 4 = 2 and c & 15 = 15, so "%2F".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Runs the real program with the remote switched on and connects an HTTP client to it. The fixture
// takes install, runtime, work and binary from HeadlessRun, writes the remote settings into the
// install's FONT.INI, starts the program, reads the announced link from its standard error, and
// keeps the port and room code for get/post.
struct RemoteEndToEnd : HeadlessRun {
  void SetUp() override {
    HeadlessRun::SetUp();
    // When the base fixture skipped the test, nothing is started and the tests' use of program and
    // client is never reached.
    if (IsSkipped()) return;
    // A port of this test's own, away from other tests running at the same time.
    first_port = 20000 + static_cast<int>(getpid() % 20000);
    // The file is opened in append mode, so the earlier settings stay; the leading "\n" starts the
    // new section on its own line even when the file does not end in a newline.
    std::ofstream(install / "FONT.INI", std::ios::app) << "\n[手機點歌]\n啟動=1\n埠=" << first_port << "\n";
    program = std::make_unique<RunningProgram>(binary, install.path(), runtime.path(), work / "err");
    ASSERT_TRUE(program->started());
    // wait_for_err gives the rest of the matching line, or "" after about 30 s; an empty link then
    // fails the regex_match below and is printed.
    link = program->wait_for_err("vocari: phone remote at ");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(link, m, std::regex(R"(http://([0-9.]+):([0-9]+)/\?room=([a-z0-9]+))"))) << link;
    port = std::stoi(m[2]);
    room = m[3];
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(30, 0);
    // The paths already carry the escapes made by url(), so httplib must send them unchanged
    // rather than encode their '%' signs again.
    client->set_url_encode(false);
    // Keys and the song list are ready once start-up is over.
    for (int i = 0; i < 100; ++i) {
      const auto r = client->Get(("/api/search?q=a&room=" + room).c_str());
      if (r && r->status == 200 && program->dump()["KeyReady"].get<bool>()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Adds the room code with '?' or '&', depending on whether the path already has a query;
  // "/api/search?q=a" becomes "/api/search?q=a&room=<room>".
  std::string with_room(const std::string& path) {
    return path + (path.find('?') == std::string::npos ? "?" : "&") + "room=" + room;
  }
  // Without a response, get returns a null json. Otherwise it checks the status against expect and
  // parses the body; the nothrow parse gives a discarded value for a body that is not JSON.
  json get(const std::string& path, int expect = 200) {
    const auto r = client->Get(with_room(path).c_str());
    EXPECT_TRUE(r) << path;
    if (!r) return {};
    EXPECT_EQ(r->status, expect) << path << " " << r->body;
    return json::parse(r->body, nullptr, false);
  }
  json post(const std::string& path, const std::string& body, int expect = 200) {
    const auto r = client->Post(with_room(path).c_str(), body, "application/json");
    EXPECT_TRUE(r) << path;
    if (!r) return {};
    EXPECT_EQ(r->status, expect) << path << " " << r->body;
    return json::parse(r->body, nullptr, false);
  }

  // first_port is the port written into FONT.INI; port is the one the program actually announced.
  int first_port = 0, port = 0;
  std::string link, room;
  std::unique_ptr<RunningProgram> program;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(RemoteEndToEnd, SearchBrowseAndTheRoomCode) {
  EXPECT_EQ(port, first_port);
  // Every path gets 403 without a room code or with a wrong one, including an unknown page, so the
  // room check comes before any routing.
  for (const std::string path : {"/", "/api/search?q=rain", "/api/queue", "/nothing"}) {
    const auto none = client->Get(path.c_str());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 403) << path;
    const auto wrong =
        client->Get((path + (path.find('?') == std::string::npos ? "?" : "&") + "room=x" + room).c_str());
    EXPECT_EQ(wrong->status, 403) << path;
  }
  const auto page = client->Get(with_room("/").c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("手機點歌"), std::string::npos);
  EXPECT_LT(page->body.size(), 100u * 1024);
  EXPECT_EQ(page->body.find("http"), std::string::npos) << "the page loads nothing from elsewhere";

  const json rain = get("/api/search?q=RAIN");
  // Upper-case "RAIN" still finds exactly one song, and the song's file path is never sent to the
  // phone.
  ASSERT_EQ(rain["total"], 1) << rain;
  EXPECT_EQ(rain["songs"][0]["code"], "40002");
  EXPECT_EQ(rain["songs"][0]["singer"], "Anna Lee");
  EXPECT_FALSE(rain["songs"][0].contains("path"));
  const json wang = get("/api/search?q=" + url("王大明"));
  EXPECT_GE(wang["total"].get<int>(), 3) << wang;
  for (const auto& song : wang["songs"]) EXPECT_NE(song["singer"].get<std::string>().find("王大明"), std::string::npos);
  // A 70-character query is refused with 400 and an error message.
  EXPECT_EQ(get("/api/search?q=" + std::string(70, 'a'), 400)["error"].is_string(), true);

  EXPECT_NE(get("/api/browse/languages")["languages"].dump().find("國語"), std::string::npos);
  const json singers = get("/api/browse/singers?group=" + url("男"));
  EXPECT_NE(singers["singers"].dump().find("王大明"), std::string::npos) << singers;
  EXPECT_EQ(get("/api/browse/language?lang=" + url("國語") + "&words=1")["total"], 1);
  EXPECT_GE(get("/api/browse/favourite?category=99")["total"].get<int>(), 1);

  const json d = program->dump()["remote"];
  EXPECT_TRUE(d["enabled"].get<bool>());
  EXPECT_EQ(d["port"], port);
  EXPECT_EQ(d["room_code_length"], room.size());
  EXPECT_GE(room.size(), 6u);
  EXPECT_GE(d["clients_seen"].get<int>(), 1);
  // The install's own catalogue is opened directly, so its row count can be compared with
  // songs_indexed.
  const auto catalogue = sqlite::OpenSqliteCatalogue(install / "KTV.db", sqlite::OpenMode::Existing);
  EXPECT_EQ(d["songs_indexed"].get<long long>(), static_cast<long long>(catalogue->RowCount()))
      << "every song of the catalogue is searchable";
  // The whole dump is turned into text and searched, so the room code must not appear anywhere in
  // it.
  EXPECT_EQ(program->dump().dump().find(room), std::string::npos) << "the dump never shows the room code";
}

TEST_F(RemoteEndToEnd, ReservationsGoTheWayATypedNumberGoes) {
  if (!std::filesystem::exists(install.path() / "SONGS"))
    GTEST_SKIP() << "build the demo songs (target demo_media) first";
  // The results follow the typed-number path: queued, then repeat for the same code, not_found
  // with the bracketed message, and no_file for a catalogued song that has no file.
  const json first = post("/api/reserve", R"({"code":"12340"})");
  EXPECT_EQ(first["result"], "queued") << first;
  EXPECT_EQ(first["message"], "12340 雨");
  EXPECT_EQ(post("/api/reserve", R"({"code":"12340"})")["result"], "repeat");
  const json missing = post("/api/reserve", R"({"code":"99999"})");
  EXPECT_EQ(missing["result"], "not_found");
  EXPECT_EQ(missing["message"], "【歌庫無 歌號: 99999 歌曲】");
  EXPECT_EQ(post("/api/reserve", R"({"code":"12351"})")["result"], "no_file");
  EXPECT_EQ(post("/api/reserve", R"({"code":"40001"})")["result"], "queued");

  const json d = program->dump();
  EXPECT_EQ(d["QueueCount"], 2) << d["LblTitle"];
  EXPECT_EQ(d["remote"]["last_result"], "reserve queued");
  // Two codes were queued, 12340 and 40001; /api/queue reports the first as playing and only the
  // second, titled Yes, as waiting.
  const json q = get("/api/queue");
  EXPECT_EQ(q["playing"]["code"], "12340") << q;
  ASSERT_EQ(q["queue"].size(), 1u);
  EXPECT_EQ(q["queue"][0]["title"], "Yes");
}

TEST_F(RemoteEndToEnd, LiveUpdatesAndControls) {
  if (!std::filesystem::exists(install.path() / "SONGS"))
    GTEST_SKIP() << "build the demo songs (target demo_media) first";
  const std::uint64_t rev = get("/api/queue")["revision"];
  // A second client, on its own thread and connection, long-polls /api/events from the current
  // revision. Its answer only arrives after the reservation below changes the revision; the main
  // client stays free to make that post.
  auto update = std::async(std::launch::async, [&] {
    httplib::Client waiting("127.0.0.1", port);
    waiting.set_read_timeout(30, 0);
    waiting.set_url_encode(false);
    const auto r = waiting.Get(with_room("/api/events?since=" + std::to_string(rev)).c_str());
    // This parse throws on a body that is not JSON, and the exception then comes out of
    // update.get().
    return r ? json::parse(r->body) : json();
  });
  EXPECT_EQ(post("/api/reserve", R"({"code":"12342"})")["result"], "queued");
  const json news = update.get();
  EXPECT_GT(news["revision"].get<std::uint64_t>(), rev);
  EXPECT_EQ(news["playing"]["code"], "12342") << news;

  // The song plays: the key and volume controls reach their operations.
  for (int i = 0; i < 100 && program->dump()["CurrentSongCode"] != "12342"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The key and volume sliders and PlayToggle are compared across the three controls; the wait
  // above gives the song up to about 10 s to become current.
  const json before = program->dump();
  EXPECT_EQ(post("/api/control", R"({"action":"key_up"})")["result"], "done");
  EXPECT_EQ(post("/api/control", R"({"action":"volume_up"})")["result"], "done");
  EXPECT_EQ(post("/api/control", R"({"action":"pause"})")["result"], "done");
  const json after = program->dump();
  EXPECT_GT(after["sldPitch"]["Value"].get<int>(), before["sldPitch"]["Value"].get<int>());
  EXPECT_GT(after["sldVolume"]["Value"].get<int>(), before["sldVolume"]["Value"].get<int>());
  EXPECT_NE(after["PlayToggle"], before["PlayToggle"]);
  // With nothing else reserved, skipping the playing song leaves the queue empty.
  EXPECT_EQ(post("/api/control", R"({"action":"next"})")["result"], "done");
  EXPECT_EQ(program->dump()["QueueCount"], 0);
}

// Opens a plain TCP connection to the loopback port. It returns the socket, or -1 after closing it
// when the connection fails.
int connect_to(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

TEST_F(RemoteEndToEnd, BadRequestsGetClearErrorsAndTheJukeboxPlaysOn) {
  if (!std::filesystem::exists(install.path() / "SONGS"))
    GTEST_SKIP() << "build the demo songs (target demo_media) first";
  EXPECT_EQ(post("/api/reserve", "{not json", 400)["error"].is_string(), true);
  // A 1 MiB body is refused with 413 before it is parsed.
  EXPECT_EQ(post("/api/reserve", std::string(1 << 20, 'x'), 413)["error"], "request too large");
  EXPECT_EQ(get("/api/nothing", 404)["error"], "no such page");
  EXPECT_EQ(get("/api/reserve", 405)["error"], "method not allowed");

  // A slow client that sends half a request and stops, and a thousand idle connections.
  const int slow = connect_to(port);
  ASSERT_GE(slow, 0);
  // The request line and one header are sent without the blank line that ends the headers, so the
  // server is left waiting for the rest.
  const std::string half = "GET /api/queue?room=" + room + " HTTP/1.1\r\nHost: x\r\n";
  ASSERT_EQ(send(slow, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // The soft limit on open files is raised to min(hard, 4096) but never lowered. Soft 1024 with
  // hard 2048 gives 2048; soft 1024 with a large hard limit gives 4096.
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &files);
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i)
    if (const int s = connect_to(port); s >= 0) idle.push_back(s);
  // More than 900 of the 1000 connections must succeed, which leaves room for a few refusals.
  EXPECT_GT(idle.size(), 900u);
  // The dump is taken while all the connections are still held open, so it shows whether the
  // program answers during that load.
  const json during = program->dump();
  for (int s : idle) close(s);
  close(slow);
  EXPECT_TRUE(during["KeyReady"].get<bool>()) << "the user-interface thread is not held up";
  // The closed connections end at once and the server answers again; a song plays.
  EXPECT_EQ(post("/api/reserve", R"({"code":"12340"})")["result"], "queued");
  for (int i = 0; i < 100 && program->dump()["CurrentSongCode"] != "12340"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Text2 is read twice, 1.5 s apart, and must change in between.
  const std::string elapsed = program->dump()["Text2"];
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_NE(program->dump()["Text2"], elapsed) << "the song plays on";
}

TEST_F(RemoteEndToEnd, TheQrCodeOnTheIdleScreenDecodesToTheLink) {
  // When zbarimg is not on the PATH, the test skips.
  if (std::system("command -v zbarimg > /dev/null") != 0) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const auto png = work / "idle.png";
  program->send("screenshot " + png.string());
  EXPECT_TRUE(program->dump()["remote"]["qr_shown"].get<bool>());
  const std::string out = (work / "zbar.txt").string();
  // The paths are single-quoted for the shell. --raw prints only the decoded text, with a trailing
  // newline that is stripped below.
  ASSERT_EQ(std::system(("zbarimg --raw -q '" + png.string() + "' > '" + out + "' 2> /dev/null").c_str()), 0);
  std::string decoded = fakes::TempFolder::read(out);
  while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
  EXPECT_EQ(decoded, link);
  // Not over a playing song.
  EXPECT_EQ(post("/api/reserve", R"({"code":"12340"})")["result"], "queued");
  // This polls for up to about 5 s, in 100 ms steps, for the code to disappear once the reserved
  // song plays.
  for (int i = 0; i < 50 && program->dump()["remote"]["qr_shown"].get<bool>(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(program->dump()["remote"]["qr_shown"].get<bool>());
}

TEST_F(RemoteEndToEnd, ABusyPortMovesToTheNext) {
  // This run holds `port`; a second program on the same folder settings takes the next one.
  fakes::TempFolder second_install, second_runtime;
  // The copy includes the FONT.INI written in SetUp, so the second program asks for the same port
  // that this run already holds.
  std::filesystem::copy(install.path(), second_install.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The second program's standard error goes to its own file, so its link is not confused with the
  // first program's link.
  RunningProgram second(binary, second_install.path(), second_runtime.path(), work / "err2");
  const std::string second_link = second.wait_for_err("vocari: phone remote at ");
  EXPECT_NE(second_link.find(":" + std::to_string(port + 1) + "/"), std::string::npos) << second_link;
}

}  // namespace
}  // namespace vocari
