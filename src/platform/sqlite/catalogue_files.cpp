/*
 * Finds and imports an install folder's catalogue. OpenOrImportCatalogue opens KTV.db, and only
 * when it is absent looks for KTV.MDB and runs ImportIntoCatalogue, which builds a new catalogue
 * under a temporary name and renames it into place. SqliteCatalogueOpener reduces the result to
 * the port's Opened fields.
 */
#include "platform/sqlite/catalogue_files.h"

#include <fmt/format.h>
#include <strings.h>

#include "platform/sqlite/access_source.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari::sqlite {

namespace {

// Removes the database and its -wal, -shm and -journal companions; errors are ignored, so files
// that do not exist are simply skipped.
void RemoveDatabaseFiles(const std::filesystem::path& db_file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(db_file.string() + suffix, ec);
  }
}

}  // namespace

std::filesystem::path CatalogueDbPath(const std::filesystem::path& install_folder) { return install_folder / "KTV.db"; }

std::optional<std::filesystem::path> FindAccessCatalogue(const std::filesystem::path& install_folder) {
  const auto exact = install_folder / "KTV.MDB";
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  // Otherwise scans the folder for a case-insensitive match; a folder that cannot be listed, or
  // any listing error, ends the search with nothing.
  for (std::filesystem::directory_iterator it(install_folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (strcasecmp(it->path().filename().c_str(), "KTV.MDB") == 0 && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

catalogue::ImportReport ImportIntoCatalogue(const std::filesystem::path& db_file, catalogue::RowSource& source,
                                            const catalogue::ImportOptions& options,
                                            const catalogue::ImportProgress& progress) {
  std::error_code ec;
  // An existing catalogue is updated directly through the opened store.
  if (std::filesystem::exists(db_file, ec)) {
    auto store = OpenSqliteCatalogue(db_file, OpenMode::Existing);
    return catalogue::ImportRows(*store, source, options, progress);
  }

  // For db_file /x/KTV.db the build goes to /x/KTV.db.importing, so a killed import never leaves a
  // half-built KTV.db.
  const std::filesystem::path building = db_file.string() + ".importing";
  RemoveDatabaseFiles(building);  // left over from an import that was killed
  catalogue::ImportReport report;
  try {
    {
      // The inner scope closes the build store before the file is reopened.
      auto store = OpenSqliteCatalogue(building, OpenMode::Build);
      report = catalogue::ImportRows(*store, source, options, progress);
    }
    // Builds the search indexes and switches to WAL, syncing the complete file.
    if (report.committed) OpenSqliteCatalogue(building, OpenMode::Existing);
  } catch (...) {
    RemoveDatabaseFiles(building);
    throw;
  }
  // The stores are closed here, so the file is complete and its write-ahead log merged.
  if (!report.committed) {
    RemoveDatabaseFiles(building);
    return report;
  }
  // Renamed only after both stores are closed; on failure the temporary files are removed and the
  // error names db_file.
  std::filesystem::rename(building, db_file, ec);
  if (ec) {
    RemoveDatabaseFiles(building);
    throw CatalogueError(fmt::format("{}: cannot be created ({})", db_file.string(), ec.message()));
  }
  return report;
}

StartupCatalogue OpenOrImportCatalogue(const std::filesystem::path& install_folder,
                                       const catalogue::ImportProgress& progress) {
  StartupCatalogue result;
  const auto db_file = CatalogueDbPath(install_folder);
  std::error_code ec;
  if (!std::filesystem::exists(db_file, ec)) {
    const auto access = FindAccessCatalogue(install_folder);
    if (!access) return result;
    auto source = OpenAccessCatalogue(*access);
    result.imported = ImportIntoCatalogue(db_file, *source, {}, progress);
    // An uncommitted import leaves store null, and KTV.db was never created.
    if (!result.imported->committed) return result;
  }
  result.store = OpenSqliteCatalogue(db_file, OpenMode::Existing);
  return result;
}

}  // namespace vocari::sqlite

namespace vocari::sqlite {

CatalogueOpener::Opened SqliteCatalogueOpener::OpenCatalogue(const std::filesystem::path& install_folder,
                                                             const std::function<bool(std::size_t)>& progress) {
  auto result = OpenOrImportCatalogue(install_folder, progress);
  Opened opened;
  opened.store = std::move(result.store);
  // imported counts only a committed import, while rows_imported reports rows_added whenever an
  // import ran.
  opened.imported = result.imported.has_value() && result.imported->committed;
  opened.rows_imported = result.imported ? result.imported->rows_added : 0;
  return opened;
}

}  // namespace vocari::sqlite
