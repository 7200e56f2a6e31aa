// Song-container unpacking: throughput and memory. A 200 MB media file (compressible like
// video with some redundancy) is packed once, then unpacked; the peak resident set growth
// during the unpack is reported alongside the rate, and zlib's own inflate of it beside.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "playback/container.h"

namespace {

namespace fs = std::filesystem;

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Files {
  fs::path dir = fs::temp_directory_path() / "vocari-bench-container";
  fs::path media = dir / "song.mpg", packed = dir / "song.XXX", out = dir / "1.RMVB";
  explicit Files(std::size_t bytes) {
    fs::create_directories(dir);
    std::ofstream o(media, std::ios::binary);
    std::mt19937 rng(1);
    std::vector<char> block(1 << 20);
    for (std::size_t done = 0; done < bytes; done += block.size()) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 64 < 40 ? rng() & 0xFF : i % 13);
      o.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    o.close();
    vocari::playback::CompressFile(media, packed, 1);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Files& ContainerFiles() {
  static Files files(200u << 20);
  return files;
}

void BM_UnpackContainer200MB(benchmark::State& state) {
  const Files& files = ContainerFiles();
  const long before = peak_rss_kb();
  for (auto _ : state) {
    auto r = vocari::playback::UncompressFile(files.packed, files.out);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
  state.counters["peak_rss_growth_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
}
BENCHMARK(BM_UnpackContainer200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under the unpack: zlib inflating the same container in memory, the output thrown
// away in 1 MiB pieces (no file written, no bounds checked).
void BM_InflateRawZlib200MB(benchmark::State& state) {
  const Files& files = ContainerFiles();
  std::ifstream in(files.packed, std::ios::binary);
  const std::vector<unsigned char> packed{std::istreambuf_iterator<char>(in), {}};
  std::vector<unsigned char> out(1 << 20);
  constexpr std::size_t kLengthField = 4;
  for (auto _ : state) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<unsigned char*>(packed.data() + kLengthField);
    z.avail_in = static_cast<uInt>(packed.size() - kLengthField);
    int r = Z_OK;
    while (r == Z_OK) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      r = inflate(&z, Z_NO_FLUSH);
    }
    if (r != Z_STREAM_END) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(z.total_out);
    inflateEnd(&z);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
}
BENCHMARK(BM_InflateRawZlib200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// ---- The song graph on GStreamer (headless, synchronised sinks) ----
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/gst/gst_media_graph.h"
#include "playback/container_unpacker.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string run_launch(const std::string& description) {
  vocari::gst::ensure_initialised();
  GError* err = nullptr;
  GstElement* p = gst_parse_launch(description.c_str(), &err);
  if (!p) return err ? err->message : "parse failed";
  gst_element_set_state(p, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(p);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 300 * GST_SECOND,
                                             static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  std::string result = !m ? "timeout" : GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR ? "error" : "";
  if (m) gst_message_unref(m);
  gst_object_unref(bus);
  gst_element_set_state(p, GST_STATE_NULL);
  gst_object_unref(p);
  return result;
}

// `seconds` of video with sound, H.264 (4:2:0, 4 Mbit/s of moving detail, as a karaoke video
// carries) + MP3 in Matroska, at the given size.
fs::path make_song(const fs::path& dir, const char* name, int width, int height, double seconds) {
  fs::create_directories(dir);
  const fs::path out = dir / name;
  if (fs::exists(out)) return out;
  const int frames = static_cast<int>(seconds * 25), buffers = static_cast<int>(seconds * 44100 / 1024);
  run_launch("videotestsrc num-buffers=" + std::to_string(frames) +
             " pattern=snow ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
             ",framerate=25/1,format=I420 ! x264enc speed-preset=ultrafast bitrate=4000 key-int-max=50 ! h264parse ! "
             "mux. audiotestsrc num-buffers=" +
             std::to_string(buffers) +
             " samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! "
             "lamemp3enc ! mux. matroskamux name=mux ! filesink location=\"" +
             out.string() + "\"");
  return out;
}

// A graph whose audio sink reports the first buffer that leaves the pipeline.
struct TimedGraph {
  std::atomic<long long> first_audio_ns{0};
  std::unique_ptr<vocari::gst::GstMediaGraph> graph;
  TimedGraph() {
    vocari::gst::GstMediaGraphOptions o;
    o.headless = true;
    o.dsp_filter = true;
    o.audio_sink_factory = [this] {
      GstElement* sink = gst_element_factory_make("fakesink", nullptr);
      g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
      g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer self) {
                         auto* t = static_cast<TimedGraph*>(self);
                         long long expected = 0;
                         const long long now = Clock::now().time_since_epoch().count();
                         t->first_audio_ns.compare_exchange_strong(expected, now);
                       }),
                       this);
      return sink;
    };
    graph = std::make_unique<vocari::gst::GstMediaGraph>(std::move(o));
  }
  // Open + Run until the first audio buffer; milliseconds.
  double start(const fs::path& song) {
    first_audio_ns = 0;
    const auto t0 = Clock::now();
    graph->Open(song);
    graph->Run();
    while (first_audio_ns.load() == 0 && Clock::now() - t0 < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    return static_cast<double>(first_audio_ns.load() - t0.time_since_epoch().count()) / 1e6;
  }
};

const fs::path kSongDir = fs::temp_directory_path() / "vocari-bench-songs";

// From the song's load to the first audio buffer at the sink (the jukebox adds its 100 ms
// first-song timer after the fifth digit).
void BM_FirstSongToFirstAudio(benchmark::State& state) {
  const fs::path song = make_song(kSongDir, "song480.mkv", 640, 480, 6);
  double total = 0, worst = 0;
  for (auto _ : state) {
    TimedGraph t;
    const double ms = t.start(song);
    total += ms;
    worst = std::max(worst, ms);
    t.graph->Close();
  }
  state.counters["first_audio_ms"] = total / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worst;
  state.counters["with_first_song_timer_ms"] = total / static_cast<double>(state.iterations()) + 100;
}
BENCHMARK(BM_FirstSongToFirstAudio)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the end of one song (graph open and playing) to the first audio of the next: close,
// open, run.
void BM_NextSongToFirstAudio(benchmark::State& state) {
  const fs::path a = make_song(kSongDir, "song480.mkv", 640, 480, 6);
  const fs::path b = make_song(kSongDir, "song480b.mkv", 640, 480, 6);
  TimedGraph t;
  t.start(a);
  double total = 0, worst = 0;
  bool flip = false;
  for (auto _ : state) {
    const double ms = t.start(flip ? a : b);
    flip = !flip;
    total += ms;
    worst = std::max(worst, ms);
  }
  t.graph->Close();
  state.counters["next_audio_ms"] = total / static_cast<double>(state.iterations());
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_NextSongToFirstAudio)->Unit(benchmark::kMillisecond)->Iterations(5);

// A queued 200 MB container: unpacked in the background while the song before it plays, it then
// starts as a plain file does. Figures: first audio of the plain file, of the container found
// unpacked (the time the loader adds is one lookup), and of the container unpacked at load.
void BM_QueuedContainerToFirstAudio(benchmark::State& state) {
  const fs::path plain = kSongDir / "long.wav", packed = kSongDir / "long.XXX";
  if (!fs::exists(plain)) {
    fs::create_directories(kSongDir);
    // 1190 s of a tone, 16-bit stereo: 200 MB.
    run_launch(
        "audiotestsrc num-buffers=1190 samplesperbuffer=44100 ! audio/x-raw,rate=44100,channels=2,format=S16LE ! "
        "wavenc ! filesink location=\"" +
        plain.string() + "\"");
    vocari::playback::CompressFile(plain, packed, 1);
  }
  double plain_ms = 0, queued_ms = 0, at_load_ms = 0;
  for (auto _ : state) {
    TimedGraph t;
    plain_ms += t.start(plain);
    t.graph->Close();

    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    vocari::playback::ContainerUnpacker unpacker([&](std::function<void()> work) {
      std::lock_guard lock(mutex);
      posted.push_back(std::move(work));
    });
    const auto& unpack = unpacker.start(packed.string(), kSongDir / "1.RMVB", UINT64_MAX);
    while (!unpack.done) {  // the song before plays meanwhile
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::vector<std::function<void()>> work;
      {
        std::lock_guard lock(mutex);
        work.swap(posted);
      }
      for (auto& w : work) w();
    }
    const auto t0 = Clock::now();
    const auto* found = unpacker.find(packed.string());
    const bool usable = found && found->result.ok && fs::is_regular_file(found->target);
    const double lookup_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!usable) state.SkipWithError("the container did not unpack");
    queued_ms += lookup_ms + t.start(found->target);
    t.graph->Close();

    const auto t1 = Clock::now();
    vocari::playback::UncompressFile(packed, kSongDir / "2.RMVB");
    at_load_ms += std::chrono::duration<double, std::milli>(Clock::now() - t1).count() + t.start(kSongDir / "2.RMVB");
    t.graph->Close();
    fs::remove(kSongDir / "2.RMVB");
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["plain_first_audio_ms"] = plain_ms / n;
  state.counters["queued_container_first_audio_ms"] = queued_ms / n;
  state.counters["difference_ms"] = (queued_ms - plain_ms) / n;
  state.counters["unpacked_at_load_first_audio_ms"] = at_load_ms / n;
}
BENCHMARK(BM_QueuedContainerToFirstAudio)->Unit(benchmark::kMillisecond)->Iterations(3);

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rss_kb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A 720p H.264 song playing in real time, picture decoded and converted for the renderer, sound
// through the DSP chain: share of one core and resident memory.
void BM_Play720pSong(benchmark::State& state) {
  const fs::path song = make_song(kSongDir, "song720.mkv", 1280, 720, 12);
  struct CountFrames final : vocari::VideoFrameSink {
    std::atomic<int> frames{0};
    void push_video_frame(std::shared_ptr<const vocari::VideoFrame>) override { ++frames; }
    void clear_video() override {}
  } sink;
  for (auto _ : state) {
    vocari::gst::GstMediaGraphOptions o;
    o.headless = true;
    o.dsp_filter = true;
    o.video = &sink;
    vocari::gst::GstMediaGraph graph(std::move(o));
    graph.Open(song);
    graph.Run();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past the start-up
    const double cpu0 = cpu_seconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["cpu_percent_of_one_core"] = 100.0 * (cpu_seconds() - cpu0) / wall;
    state.counters["rss_MB"] = static_cast<double>(rss_kb()) / 1024.0;
    state.counters["frames"] = sink.frames.load();
    graph.Close();
  }
}
BENCHMARK(BM_Play720pSong)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// ---- The whole program: a 720p song with captions moving over it ----
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sqlite3.h>

#include <sstream>
#include <string_view>

extern char** environ;

namespace {

// utime + stime of a process, in seconds.
double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID/status in megabytes (VmRSS, VmHWM).
double process_status_mb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

// The program, headless (software drawing offscreen), on a copy of the demo install folder whose
// two MKV songs are 720p H.264: both are queued, then the queue display (O) keeps a caption
// scrolling over the picture. The share of one core and the memory of the whole process.
void BM_Program720pSongWithCaptions(benchmark::State& state) {
  const fs::path binary = fs::path(VOCARI_BINARY_DIR) / "vocari", demo = fs::path(VOCARI_BINARY_DIR) / "demo";
  if (!fs::exists(binary) || !fs::exists(demo / "KTV.db")) {
    state.SkipWithError("build the program and the demo install folder first (make build)");
    return;
  }
  const fs::path song = make_song(kSongDir, "song720long.mkv", 1280, 720, 30);
  const fs::path work = fs::temp_directory_path() / "vocari-bench-program";
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(demo, work / "install", fs::copy_options::recursive);
  // The demo catalogue names its songs by full path: point the two rows at the 720p song.
  sqlite3* db = nullptr;
  sqlite3_stmt* update = nullptr;
  const bool pointed = sqlite3_open((work / "install" / "KTV.db").c_str(), &db) == SQLITE_OK &&
                       sqlite3_prepare_v2(db, "UPDATE KTV SET KtvPath = ?1 WHERE KtvCode IN ('12347', '12359')", -1,
                                          &update, nullptr) == SQLITE_OK &&
                       sqlite3_bind_text(update, 1, song.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                       sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 2;
  sqlite3_finalize(update);
  sqlite3_close(db);
  if (!pointed) {
    state.SkipWithError("cannot point the demo catalogue at the 720p song");
    return;
  }
  {
    std::ofstream script(work / "script.txt");
    script << "wait 2\ntype 12347\nwait 1\ntype 12359\n";
    for (int i = 0; i < 8; ++i) script << "wait 2\nkey O\n";
    script << "wait 2\nquit\n";
  }
  const std::string install = (work / "install").string(), script = (work / "script.txt").string(),
                    cache = "XDG_CACHE_HOME=" + (work / "cache").string(), runtime = "XDG_RUNTIME_DIR=" + work.string();
  for (auto _ : state) {
    std::vector<std::string> env{cache, runtime};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("XDG_CACHE_HOME=", 0) != 0 &&
          std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{binary.string(), "--headless", "--install-folder", install, "--script", script};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::seconds(6));  // past the start-up and the first song's start
    const double cpu0 = process_cpu_seconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["cpu_percent_of_one_core"] = 100.0 * (process_cpu_seconds(pid) - cpu0) / wall;
    state.counters["rss_MB"] = process_status_mb(pid, "VmRSS");
    state.counters["peak_rss_MB"] = process_status_mb(pid, "VmHWM");
    int status = 0;
    waitpid(pid, &status, 0);
  }
  fs::remove_all(work);
}
BENCHMARK(BM_Program720pSongWithCaptions)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
