/*
 * Writes rows from any RowSource into the store as one batch, keeping a report of what was added,
 * replaced, skipped or cut. Each row is checked by RowProblem, its fields are capped, and
 * duplicates within the source are caught. It is then upserted. The progress callback can stop the
 * loop before Commit.
 */
#include "catalogue/import.h"

#include <fmt/format.h>

#include <unordered_map>

#include "catalogue/text.h"
#include "platform/catalogue_store.h"

namespace vocari::catalogue {

namespace {

// Why a row read from the source cannot go into the catalogue; empty when it can.
std::string RowProblem(const SourceRow& row) {
  // Checks run in a fixed order, and the first one that fails gives the reason: first the source's
  // own problem, then an empty code, then the first field that is not UTF-8.
  if (!row.problem.empty()) return "malformed row: " + row.problem;
  if (TrimBlanks(row.record.code).empty()) return "no song number (KtvCode is empty)";
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (!IsValidUtf8(row.record.field(i))) return fmt::format("{} is not valid text", kColumnNames[i]);
  }
  return {};
}

}  // namespace

ImportReport ImportRows(CatalogueStore& store, RowSource& source, const ImportOptions& options,
                        const ImportProgress& progress) {
  ImportReport report;
  report.notes = source.Notes();
  // Into an empty catalogue every row is new: no need to look each one up.
  const bool look_up = !options.replace_all && store.HasRows();
  auto batch = store.BeginBatch(options.replace_all);
  std::unordered_map<std::string, std::size_t> first_seen;  // code -> position
  const std::size_t every = options.progress_every == 0 ? 1 : options.progress_every;

  SourceRow row;
  while (source.Next(row)) {
    ++report.rows_read;
    auto problem = RowProblem(row);
    std::string cut;
    if (problem.empty()) {
      cut = CapFieldLengths(row.record);
      auto [seen, inserted] = first_seen.emplace(row.record.code, row.position);
      if (!inserted) problem = fmt::format("duplicate code {} (first at {})", row.record.code, seen->second);
    }
    if (!problem.empty()) {
      report.skipped.push_back({row.position, row.record.code, std::move(problem)});
    } else {
      if (!cut.empty()) report.warnings.push_back({row.position, row.record.code, std::move(cut)});
      // Looked up before Upsert: afterwards every code would be found.
      const bool exists = look_up && store.FindByCode(row.record.code).has_value();
      batch->Upsert(row.record);
      ++(exists ? report.rows_replaced : report.rows_added);
    }
    // Stopping here returns without Commit, so committed stays false.
    if (progress && report.rows_read % every == 0 && !progress(report.rows_read)) return report;
    // Reset so that no field or problem from this row carries over to the next one.
    row = SourceRow{};
  }
  if (progress && !progress(report.rows_read)) return report;
  batch->Commit();
  report.committed = true;
  return report;
}

}  // namespace vocari::catalogue
