// libFuzzer: the CSV reader and the catalogue import over it, into the in-memory catalogue.
// A record written back as CSV reads the same; an import accounts for every row it read and
// leaves only whole, valid rows with unique numbers.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/csv_source.h"
#include "catalogue/import.h"
#include "catalogue/text.h"
#include "fakes/fake_catalogue_store.h"
#include "fuzz_util.h"
#include "util/csv.h"

namespace {

// Every record that parses with no problem must survive a round trip: written with CsvLine and
// parsed again, it yields exactly one record with the same fields. Records with a problem are
// skipped, but their line numbers must still keep increasing.
void check_round_trip(std::string_view text) {
  vocari::CsvParser parser(text);
  std::vector<std::string> fields;
  std::size_t line = 0, last_line = 0;
  std::string problem;
  while (parser.Next(fields, line, problem)) {
    FUZZ_CHECK(line > last_line || (line == 1 && last_line == 0));
    last_line = line;
    if (!problem.empty()) continue;
    const std::vector<std::string_view> views(fields.begin(), fields.end());
    const std::string written = vocari::CsvLine(views);
    vocari::CsvParser again(written);
    std::vector<std::string> reread;
    std::size_t reread_line = 0;
    std::string reread_problem;
    FUZZ_CHECK(again.Next(reread, reread_line, reread_problem));
    FUZZ_CHECK(reread_problem.empty() && reread == fields);
    FUZZ_CHECK(!again.Next(reread, reread_line, reread_problem));
  }
}

// A minimal seed row with only code, title and love_song set.
vocari::catalogue::SongRecord song(std::string code, std::string title) {
  vocari::catalogue::SongRecord r;
  r.code = std::move(code);
  r.title = std::move(title);
  r.love_song = "0";
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_round_trip(bytes);

  // The two seed rows let the checks tell kept rows from added ones.
  fakes::FakeCatalogueStore store({song("00100", "Old song"), song("00101", "舊歌")});
  catalogue::ImportOptions options;
  // Input size parity picks the mode, so both replace and merge imports get fuzzed.
  options.replace_all = size % 2 == 1;
  options.progress_every = 7;
  catalogue::ImportReport report;
  try {
    catalogue::CsvRowSource source(bytes, "fuzz.csv", catalogue::CsvEncoding::Auto);
    // The progress callback always returns true, so the import is never cancelled.
    report = catalogue::ImportRows(store, source, options, [](std::size_t) { return true; });
  } catch (const catalogue::ImportError&) {
    FUZZ_CHECK(store.rows().size() == 2);  // refused whole: the catalogue is unchanged
    return 0;
  }
  FUZZ_CHECK(report.committed);
  FUZZ_CHECK(report.rows_read == report.rows_added + report.rows_replaced + report.skipped.size());
  // With replace_all the seed rows are gone; otherwise both stay. Replaced rows add nothing to the
  // count.
  FUZZ_CHECK(store.rows().size() == (options.replace_all ? 0 : 2) + report.rows_added);
  std::set<std::string> codes;
  for (const auto& row : store.rows()) {
    FUZZ_CHECK(!catalogue::TrimBlanks(row.code).empty());
    // A duplicate code makes insert return false and fails the check.
    FUZZ_CHECK(codes.insert(row.code).second);
    for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) {
      FUZZ_CHECK(catalogue::IsValidUtf8(row.field(i)));
      FUZZ_CHECK(catalogue::CharCount(row.field(i)) <= catalogue::kMaxFieldChars);
    }
  }
  return 0;
}
