// The phone remote on a 200,000-song catalogue: building the song index, and searches through
// the real HTTP server on 127.0.0.1 with 20 clients searching at once for a bounded time
// (latency percentiles as counters). Run: build/vocari_bench --benchmark_filter=Remote
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

void BM_RemoteIndexBuild(benchmark::State& state) {
  const auto rows = SyntheticRows();
  const auto collator = util::MakeStrokeOrderCollator();
  for (auto _ : state) {
    remote::SongIndex index(rows, *collator);
    benchmark::DoNotOptimize(index.size());
  }
}
// One search straight on the index (no HTTP), for the share the scan takes.
void BM_RemoteSearchScan(benchmark::State& state) {
  auto rows = SyntheticRows();
  const std::string query = rows[4242].title.substr(0, 6);
  const remote::SongIndex index(std::move(rows), *util::MakeStrokeOrderCollator());
  for (auto _ : state) benchmark::DoNotOptimize(index.search(query, 0).total);
}
BENCHMARK(BM_RemoteSearchScan)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RemoteIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoteSearchUnderLoad(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  auto rows = SyntheticRows();
  // Queries: one-character and two-character pieces of titles, and singers.
  std::vector<std::string> queries;
  for (std::size_t i = 0; i < rows.size() && queries.size() < 300; i += 997) {
    queries.push_back(rows[i].title.substr(0, 3));
    queries.push_back(rows[i].title.substr(0, 6));
    queries.push_back(rows[i].singer);
  }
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
  for (auto _ : state) {
    std::vector<std::vector<double>> latencies(clients);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto end = Clock::now() + std::chrono::seconds(3);
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", port);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        for (std::size_t i = c; Clock::now() < end; i += clients) {
          const std::string& q = queries[i % queries.size()];
          httplib::Params params{{"q", q}, {"room", "benchroom"}};
          const auto t0 = Clock::now();
          const auto r = client.Get("/api/search", params, httplib::Headers{});
          latencies[c].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          if (!r || r->status != 200) ++failures;
        }
      });
    }
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const auto at = [&](double p) {
      return all.empty() ? 0 : all[std::min(all.size() - 1, std::size_t(p * all.size()))];
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = all.empty() ? 0 : all.back();
    state.counters["searches"] = static_cast<double>(all.size());
    state.counters["failures"] = failures.load();
  }
  server.stop();
}
BENCHMARK(BM_RemoteSearchUnderLoad)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
