/*
 * Brings the catalogue in line with the song folders. RunScan lists the files and lets PlanScan
 * class each one as unchanged, moved, new or changed. It then reads tags only for the new and
 * changed files, batch by batch, with ParallelFor spreading each batch over threads. DeriveSong
 * turns tags, file name and folders into a SongRecord. Codes are taken and writes queued on the
 * calling thread into one batch, which is committed at the end; after that, known is rebuilt for
 * the next scan.
 */
#include "catalogue/scan/scanner.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "catalogue/scan/song_fields.h"
#include "catalogue/scan/song_files.h"

namespace vocari::catalogue::scan {

namespace fs = std::filesystem;

namespace {

// Runs fn(0) .. fn(n - 1) on up to `threads` threads, each index once.
template <typename Fn>
void ParallelFor(std::size_t n, unsigned threads, Fn&& fn) {
  // Each thread, the caller included, takes the next index from the shared counter until it passes
  // n, so every index runs once; fn must not throw, because an exception leaving a pool thread
  // ends the program.
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) fn(i);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads && t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
}

// The nearest folder above the file that names a language, group or channel.
void FromFolders(const fs::path& file, std::string& lang, std::string& group, std::string& channel) {
  // Walks up to the root and fills each field only while it is still empty, so the nearest folder
  // naming it wins; it stops once all three are set.
  for (fs::path folder = file.parent_path(); !folder.filename().empty(); folder = folder.parent_path()) {
    const std::string name = folder.filename().string();
    if (lang.empty()) lang = LanguageOfName(name).value_or("");
    if (group.empty()) group = GroupOfName(name).value_or("");
    if (channel.empty()) channel = ChannelOfName(name).value_or("");
    if (!lang.empty() && !group.empty() && !channel.empty()) break;
  }
}

struct Work {
  std::size_t found;  // index into the found files
  DerivedSong song;
};

}  // namespace

// Fills fields in order of trust: tags, then the parsed name, then folders, script, singer_groups
// and file type, each step only where the earlier ones left the field empty; context.patterns must
// not be null.
DerivedSong DeriveSong(const std::string& path, const std::optional<MediaTags>& tags, const DeriveContext& context) {
  DerivedSong out;
  const fs::path file(path);
  const ParsedName parsed = ParseFileName(file, *context.patterns);
  const NameFields name = parsed.fields.value_or(NameFields{});
  SongRecord& row = out.row;
  row.title = tags && !tags->title.empty() ? tags->title : name.title;
  row.singer = tags && !tags->artist.empty() ? tags->artist : name.singer;
  if (row.title.empty()) {
    out.problem = parsed.problem.empty() ? "no title in the tags or the name" : parsed.problem;
    return out;
  }
  for (auto* field : {&row.title, &row.singer}) {
    if (catalogue::CapChars(*field, kMaxFieldChars)) {
      out.warnings.push_back(
          fmt::format("{}: {} cut to {} characters", path, field == &row.title ? "title" : "singer", kMaxFieldChars));
    }
  }
  row.lang = name.lang;
  row.sex = name.group;
  row.channel = name.channel;
  FromFolders(file, row.lang, row.sex, row.channel);
  if (row.lang.empty()) row.lang = LanguageOfScript(row.title);
  if (row.sex.empty() && context.singer_groups != nullptr) {
    if (auto it = context.singer_groups->find(row.singer); it != context.singer_groups->end()) row.sex = it->second;
  }
  // Karaoke videos carry the accompaniment on the left; audio songs have no such split.
  if (row.channel.empty()) row.channel = IsVideoFile(file) ? "左" : "立體";
  row.num = TitleNum(row.title);
  row.note = PhoneticInitial(row.title);
  row.path = path;
  row.love_song = "0";
  out.preferred_code = name.code;
  return out;
}

ScanReport RunScan(CatalogueStore& store, TagReader& tags, KnownFiles& known, const ScanOptions& options) {
  ScanReport report;
  FoundSongs found = FindSongFiles(options.roots);
  report.found = found.files.size();
  report.warnings = std::move(found.warnings);

  std::vector<CatalogueSong> songs;
  std::set<int> used;
  store.ForEachRow([&](const SongRecord& row) {
    songs.push_back({row.code, row.path});
    if (auto code = ParseCode(row.code)) used.insert(*code);
  });

  PlanInput input;
  input.roots = options.roots;
  input.unreadable = found.unreadable;
  input.songs = &songs;
  input.known = &known;
  input.found = &found.files;
  input.remove_missing = options.remove_missing;
  input.exists = [](const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec) || ec;  // unsure counts as present
  };
  ScanPlan plan = PlanScan(input);
  report.held_back = std::move(plan.held_back);
  report.kept_missing = plan.kept_missing;

  std::unique_ptr<CatalogueWriteBatch> batch;
  // A dry run gets no batch, so the if (batch) checks skip every write below while the report is
  // still counted in full.
  if (!options.dry_run) batch = store.BeginBatch(songs.empty());
  CodeAllocator codes(std::move(used), options.start_code);
  // Indexed by found file yet filled from plan.items by the same index, so the plan must hold one
  // item per found file in that order; added songs get their new code later.
  std::vector<std::string> code_of(found.files.size());

  std::vector<std::size_t> to_read;
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    const PlanItem& item = plan.items[i];
    code_of[i] = item.code;
    switch (item.kind) {
      case PlanItem::Kind::Unchanged: ++report.unchanged; break;
      case PlanItem::Kind::Moved:
        ++report.moved;
        if (batch) {
          // A moved song keeps its row and only its path changes; if the row is gone from the
          // store, nothing is written, though it still counts as moved.
          if (auto row = store.FindByCode(item.code)) {
            row->path = found.files[i].path;
            batch->Upsert(*row);
          }
        }
        break;
      case PlanItem::Kind::New:
      case PlanItem::Kind::Changed: to_read.push_back(i); break;
    }
  }

  const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const DeriveContext context{&options.patterns, &options.singer_groups};
  // Files that need no reading count as done from the start: 1000 found with 300 to read starts at
  // 700 of 1000.
  ScanProgress progress{report.found - to_read.size(), report.found};
  if (options.progress) options.progress(progress);
  std::vector<Work> work;
  for (std::size_t start = 0; start < to_read.size(); start += options.batch_files) {
    if (options.stop && options.stop()) {
      report.interrupted = true;
      return report;  // the batch rolls back
    }
    const std::size_t count = std::min(options.batch_files, to_read.size() - start);
    work.assign(count, Work{});
    ParallelFor(count, threads, [&](std::size_t k) {
      const std::size_t f = to_read[start + k];
      const std::string& path = found.files[f].path;
      std::optional<MediaTags> file_tags;
      const fs::path source = TagSource(path);
      try {
        if (tags.MayHaveTags(source)) file_tags = tags.Read(source);
      } catch (const std::exception&) {
        file_tags.reset();  // unreadable tags: the name still tells the title
      }
      try {
        // A file whose tags failed is still derived from its name; a failure in DeriveSong itself
        // becomes a skip carrying the error text.
        work[k] = Work{f, DeriveSong(path, file_tags, context)};
      } catch (const std::exception& e) {
        work[k] = Work{f, {}};
        work[k].song.problem = std::string("cannot be read: ") + e.what();
      }
    });
    // Results are applied on the calling thread in to_read order, so codes are taken and rows
    // written in the same order on every run over the same files.
    for (auto& w : work) {
      const PlanItem& item = plan.items[w.found];
      DerivedSong& song = w.song;
      for (auto& warning : song.warnings) report.warnings.push_back(std::move(warning));
      if (!song.problem.empty()) {
        report.skipped.push_back({found.files[w.found].path, song.problem});
        if (item.kind == PlanItem::Kind::Changed) ++report.unchanged;  // the row stays as it was
        continue;
      }
      if (item.kind == PlanItem::Kind::Changed) {
        // Only what the file itself says; language, group, channel and favourites may
        // have been edited on the jukebox and stay.
        auto row = store.FindByCode(item.code);
        if (!row) continue;
        SongRecord updated = *row;
        updated.title = song.row.title;
        updated.singer = song.row.singer;
        updated.num = song.row.num;
        updated.note = song.row.note;
        // Only the four fields the file decides are copied, so a rescan that finds the same title
        // and singer writes nothing.
        if (updated == *row) {
          ++report.unchanged;
          continue;
        }
        ++report.updated;
        if (batch) batch->Upsert(updated);
        continue;
      }
      // CodeAllocator is offered the code from the file name; an empty result means the song is
      // skipped rather than added.
      auto code = codes.Take(song.preferred_code);
      if (!code) {
        report.skipped.push_back({found.files[w.found].path, "no free song number is left (00004 to 99999)"});
        continue;
      }
      song.row.code = *code;
      code_of[w.found] = *code;
      ++report.added;
      if (batch) batch->Upsert(song.row);
    }
    progress.done += count;
    if (options.progress) options.progress(progress);
  }
  if (options.stop && options.stop()) {
    report.interrupted = true;
    return report;
  }
  for (const auto& song : plan.removed) {
    if (batch) batch->Remove(song.code);
    ++report.removed;
  }
  if (batch) batch->Commit();
  // Known is rebuilt only after a real run; entries under a scanned root are all replaced by what
  // this scan found, so a file gone from there is forgotten.
  if (!options.dry_run) {
    KnownFiles now;
    // What earlier scans saw in other folders stays.
    for (auto& [path, k] : known) {
      const bool scanned = std::any_of(options.roots.begin(), options.roots.end(),
                                       [&p = path](const fs::path& root) { return IsUnder(p, root); });
      if (!scanned) now.emplace(path, std::move(k));
    }
    for (std::size_t i = 0; i < found.files.size(); ++i) {
      // A found file without a code, such as a new file that was skipped, is left out, so the next
      // scan reads it again.
      if (code_of[i].empty()) continue;
      now[found.files[i].path] = KnownFile{code_of[i], found.files[i].size, found.files[i].mtime};
    }
    known = std::move(now);
  }
  return report;
}

}  // namespace vocari::catalogue::scan
