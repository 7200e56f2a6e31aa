// The phone remote on the jukebox's side, on the fake platform: its settings, a busy port,
// actions that wait for a busy jukebox, and the QR code on the screen.
#include <gtest/gtest.h>

#include <future>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server.h"
#include "fakes/form_fixture.h"
#include "remote/remote.h"
#include "unit/remote/song_rows.h"

namespace vocari::remote {
namespace {

using nlohmann::json;

// Adds a section with port 9000 to the default settings. The first row has a real file, and the
// second has an empty path, which is why reserving 10002 later answers no_file.
struct RemoteTest : ::testing::Test {
  explicit RemoteTest(const std::string& extra_ini = "[手機點歌]\n埠=9000\n")
      : fx(fakes::FormFixture::default_ini() + extra_ini) {
    fx.fake.catalogue.rows = {testing_rows::row("10001", "雨", "歌手"), testing_rows::row("10002", "風", "歌手")};
    fx.fake.catalogue.rows[0].path = fx.install.write("10001.mpg", "song").string();
    fx.fake.catalogue.rows[1].path.clear();
  }
  void Start() {
    fx.form->Form_Load();
    // Form_Load runs before the Remote is built with the fake server, QR encoder, catalogue and a
    // clock fixed at 0. The form gets its pointer before start.
    remote = std::make_unique<Remote>(*fx.form, server, qr, fx.fake.catalogue, [] { return Micros(0); });
    fx.form->remote = remote.get();
    remote->start();
  }
  void TearDown() override {
    // Stops the remote before clearing the form's pointer to it.
    if (remote) remote->stop();
    if (fx.form) fx.form->remote = nullptr;
  }
  // A phone's request on its own thread while this thread runs the loop, as in the program.
  HttpResponse request(const std::string& method, const std::string& path, const std::string& body = "") {
    HttpRequest r{method, path, {{"room", room()}}, body, "10.0.0.5"};
    // The handler runs on another thread while answer_of keeps the event loop running, so an
    // action that needs the user-interface thread can still finish.
    return answer_of(std::async(std::launch::async, [this, r] { return server.handler(r); }));
  }
  // Lets events run, without moving the virtual clock, until the server thread has answered.
  HttpResponse answer_of(std::future<HttpResponse> answer) {
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) fx.loop.DoEvents();
    return answer.get();
  }
  // The room code is everything after "room=" in the encoded link.
  std::string room() const { return qr.encoded.substr(qr.encoded.find("room=") + 5); }

  fakes::FormFixture fx;
  fakes::FakeRemoteServer server;
  fakes::FakeQrEncoder qr;
  std::unique_ptr<Remote> remote;
};

TEST_F(RemoteTest, ServesOnTheConfiguredPortAndShowsTheLinkAsAQrCodeWhileIdle) {
  Start();
  EXPECT_EQ(server.port, 9000);
  EXPECT_EQ(remote->link(), qr.encoded);
  // The link holds the address, the configured port and the room query.
  EXPECT_EQ(qr.encoded.rfind("http://192.168.1.20:9000/?room=", 0), 0u) << qr.encoded;
  EXPECT_EQ(room().size(), static_cast<std::size_t>(Remote::kRoomCodeLength));
  const DrawList idle = fx.form->compose_frame();
  EXPECT_EQ(idle.qr.size, 21);
  EXPECT_GT(idle.qr.area.w, 0);
  const auto caption = std::find_if(idle.captions.begin(), idle.captions.end(),
                                    [](const CaptionDraw& c) { return c.text == "手機點歌"; });
  EXPECT_NE(caption, idle.captions.end());
  const json d = remote->dump();
  EXPECT_EQ(d["room_code_length"], Remote::kRoomCodeLength);
  // The dump reports only the code's length, never the code.
  EXPECT_EQ(d.dump().find(room()), std::string::npos) << "the dump never shows the room code";

  // A song playing hides it; the queue display (O) shows it for 10 s.
  fx.loop.run_until([&] { return remote->dump()["songs_indexed"] == 2; });
  EXPECT_EQ(json::parse(request("POST", "/api/reserve", R"({"code":"10001"})").body)["result"], "queued");
  fx.loop.run_for(Micros(1'000'000));
  EXPECT_EQ(fx.form->compose_frame().qr.size, 0) << "never over a playing song";
  // Song5File shows the code again after 0.5 s, and it is gone 10 s later.
  fx.form->input.operations.call(input::Op::Song5File);
  fx.loop.run_for(Micros(500'000));
  EXPECT_EQ(fx.form->compose_frame().qr.size, 21);
  fx.loop.run_for(Micros(10'000'000));
  EXPECT_EQ(fx.form->compose_frame().qr.size, 0);
}

TEST_F(RemoteTest, AnActionWaitsWhileKeysAreRefusedAndRunsOnceTheyAreAccepted) {
  Start();
  fx.loop.run_until([&] { return remote->dump()["songs_indexed"] == 2; });
  // With KeyReady false, the request is still unanswered after 2 s of virtual time and nothing has
  // run.
  fx.form->KeyReady = false;  // a long operation is running
  HttpRequest r{"POST", "/api/reserve", {{"room", room()}}, R"({"code":"10002"})", "10.0.0.5"};
  auto answer = std::async(std::launch::async, [this, r] { return server.handler(r); });
  fx.loop.run_for(Micros(2'000'000));
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  EXPECT_EQ(fx.form->LblTitle.text(), "") << "nothing ran yet";
  fx.form->KeyReady = true;
  // The second row's empty path gives no_file and the message that goes with it.
  fx.loop.run_for(Micros(300'000));  // the remote's timer looks again
  const json j = json::parse(answer_of(std::move(answer)).body);
  EXPECT_EQ(j["result"], "no_file");
  EXPECT_EQ(j["message"], "【歌庫有記錄但硬碟無此歌曲】");
}

TEST_F(RemoteTest, TheHostsHalfTypedNumberStays) {
  Start();
  fx.loop.run_until([&] { return remote->dump()["songs_indexed"] == 2; });
  // The host's half-typed "12" stays in LblTitle2 after the phone's reserve, and 10001 is first in
  // the queue.
  fx.form->LblTitle2.set_Caption("12");
  EXPECT_EQ(json::parse(request("POST", "/api/reserve", R"({"code":"10001"})").body)["result"], "queued");
  EXPECT_EQ(fx.form->LblTitle2.text(), "12");
  EXPECT_EQ(fx.form->queue.LstSong.front(), "10001");
}

struct RemoteOffTest : RemoteTest {
  // Passes a section that switches the remote off, so Start never starts the server.
  RemoteOffTest() : RemoteTest("[手機點歌]\n啟動=0\n") {}
};

TEST_F(RemoteOffTest, SwitchedOffItNeverListens) {
  Start();
  EXPECT_EQ(server.starts, 0);
  EXPECT_FALSE(remote->dump()["enabled"].get<bool>());
  EXPECT_EQ(fx.form->compose_frame().qr.size, 0);
}

TEST_F(RemoteTest, WithEveryPortTakenTheJukeboxGoesOnWithoutIt) {
  // Marks 9000 up to 9000 + kExtraPorts as busy; the error text names 9000 to 9010. Start still
  // returns, logs an entry mentioning RemoteServer, shows no code and leaves KeyReady set.
  for (int p = 9000; p <= 9000 + Remote::kExtraPorts; ++p) server.busy.insert(p);
  Start();
  EXPECT_EQ(server.port, 0);
  const json d = remote->dump();
  EXPECT_FALSE(d["serving"].get<bool>());
  EXPECT_EQ(d["error"], "ports 9000 to 9010 are all taken");
  EXPECT_NE(fakes::TempFolder::read(fx.install / "Vocari_Error.log").find("RemoteServer"), std::string::npos);
  EXPECT_EQ(fx.form->compose_frame().qr.size, 0);
  EXPECT_TRUE(fx.form->KeyReady);
}

TEST_F(RemoteTest, ABusyPortMovesToTheNext) {
  // With 9000 and 9001 busy, the server ends up on 9002.
  server.busy = {9000, 9001};
  Start();
  EXPECT_EQ(server.port, 9002);
}

}  // namespace
}  // namespace vocari::remote
