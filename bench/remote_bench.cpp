// The phone remote on a 200,000-song catalogue: building the song index, a search on the index
// alone, and searches through the real HTTP server on 127.0.0.1 for a bounded time (latency
// percentiles as counters): one client, 20 clients closed loop (each searches again as soon as
// it has its answer) and 20 clients paced at 5 searches a second each.
// Run: build/vocari_bench --benchmark_filter=Remote
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "catalogue/sample_catalogues.h"
#include "platform/http/httplib_remote_server.h"
#include "remote/remote_api.h"

namespace {

using namespace vocari;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSongs = 200000;

std::vector<catalogue::SongRecord> SyntheticRows() {
  catalogue::SyntheticRowSource source(kSongs, 2024);
  std::vector<catalogue::SongRecord> rows;
  catalogue::SourceRow row;
  while (source.Next(row)) rows.push_back(row.record);
  return rows;
}

struct NoActions final : remote::RemoteActions {
  remote::Outcome reserve(const std::string&) override { return {true, "queued", ""}; }
  remote::Outcome control(remote::Control) override { return {true, "done", ""}; }
};

// Queries: one-character and two-character pieces of titles, and singers (three characters).
std::vector<std::string> LoadQueries(const std::vector<catalogue::SongRecord>& rows) {
  std::vector<std::string> queries;
  for (std::size_t i = 0; i < rows.size() && queries.size() < 300; i += 997) {
    queries.push_back(rows[i].title.substr(0, 3));
    queries.push_back(rows[i].title.substr(0, 6));
    queries.push_back(rows[i].singer);
  }
  return queries;
}

void BM_RemoteIndexBuild(benchmark::State& state) {
  const auto rows = SyntheticRows();
  const auto collator = util::MakeStrokeOrderCollator();
  for (auto _ : state) {
    remote::SongIndex index(rows, *collator);
    benchmark::DoNotOptimize(index.size());
  }
}
// The load's searches straight on the index (no HTTP, no JSON), one after another: the share
// the lookup takes of a search's round trip.
void BM_RemoteSearchIndex(benchmark::State& state) {
  auto rows = SyntheticRows();
  const std::vector<std::string> queries = LoadQueries(rows);
  const remote::SongIndex index(std::move(rows), *util::MakeStrokeOrderCollator());
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.search(queries[i++ % queries.size()], 0).total);
}
BENCHMARK(BM_RemoteSearchIndex)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_RemoteIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// Round-trip times in ms, sorted: from the request's send, and (paced) from when it was due.
struct Latencies {
  std::vector<double> sent, due;
};

// Each client searches closed loop (the next search as soon as the answer arrives) for 3 s
// when `per_second` is 0, otherwise paced for 10 s (enough searches for a 99th percentile), a
// search every 1/per_second seconds, the clients' phases spread over the period. Timed from the
// send, a search shows what the server answers in; timed from when it was due, it also counts
// the wait for the one before and this generator's own late wake-ups on a loaded machine.
Latencies RunClients(int port, int clients, double per_second, const std::vector<std::string>& queries,
                     std::atomic<int>& failures) {
  std::vector<Latencies> each(clients);
  std::vector<std::thread> threads;
  const auto begin = Clock::now();
  const auto end = begin + std::chrono::seconds(per_second > 0 ? 10 : 3);
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      const auto period = per_second > 0 ? std::chrono::duration<double>(1.0 / per_second) : Clock::duration{};
      auto due = begin + std::chrono::duration_cast<Clock::duration>(period * (static_cast<double>(c) / clients));
      for (std::size_t i = c; Clock::now() < end; i += clients) {
        if (per_second > 0) {
          std::this_thread::sleep_until(due);
          if (due >= end) break;
        }
        const std::string& q = queries[i % queries.size()];
        httplib::Params params{{"q", q}, {"room", "benchroom"}};
        const auto sent = Clock::now();
        const auto r = client.Get("/api/search", params, httplib::Headers{});
        const auto done = Clock::now();
        each[c].sent.push_back(std::chrono::duration<double, std::milli>(done - sent).count());
        each[c].due.push_back(std::chrono::duration<double, std::milli>(done - (per_second > 0 ? due : sent)).count());
        if (!r || r->status != 200) ++failures;
        due += std::chrono::duration_cast<Clock::duration>(period);
      }
    });
  }
  for (auto& t : threads) t.join();
  Latencies all;
  for (auto& l : each) {
    all.sent.insert(all.sent.end(), l.sent.begin(), l.sent.end());
    all.due.insert(all.due.end(), l.due.begin(), l.due.end());
  }
  std::sort(all.sent.begin(), all.sent.end());
  std::sort(all.due.begin(), all.due.end());
  return all;
}

// Args: clients, searches a second per client (0: closed loop).
void BM_RemoteSearchUnderLoad(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const double per_second = static_cast<double>(state.range(1));
  auto rows = SyntheticRows();
  const std::vector<std::string> queries = LoadQueries(rows);
  NoActions actions;
  remote::LiveState live;
  remote::ApiOptions options;
  options.room = "benchroom";
  options.now = [] { return std::chrono::duration_cast<Micros>(Clock::now().time_since_epoch()); };
  options.requests_per_second = 1e9;  // one address plays all the phones here
  options.burst = 1e9;
  remote::RemoteApi api(options, actions, live);
  api.set_index(std::make_shared<const remote::SongIndex>(std::move(rows), *util::MakeStrokeOrderCollator()));
  http::HttplibRemoteServer server;
  const int port = server.start(28000 + static_cast<int>(getpid() % 2000), 10, RemoteServerLimits{},
                                [&api](const HttpRequest& r) { return api.handle(r); });
  if (port == 0) {
    state.SkipWithError("no free port");
    return;
  }
  double load[1] = {0};
  getloadavg(load, 1);
  for (auto _ : state) {
    std::atomic<int> failures{0};
    const Latencies all = RunClients(port, clients, per_second, queries, failures);
    const auto at = [](const std::vector<double>& v, double p) {
      return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * v.size()))];
    };
    state.counters["p50_ms"] = at(all.sent, 0.50);
    state.counters["p99_ms"] = at(all.sent, 0.99);
    state.counters["max_ms"] = all.sent.empty() ? 0 : all.sent.back();
    state.counters["p99_from_due_ms"] = at(all.due, 0.99);
    state.counters["searches"] = static_cast<double>(all.sent.size());
    state.counters["failures"] = failures.load();
  }
  state.counters["load_1m"] = load[0];  // the machine's load average as the run began
  server.stop();
}
BENCHMARK(BM_RemoteSearchUnderLoad)
    ->ArgNames({"clients", "per_s"})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({20, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
