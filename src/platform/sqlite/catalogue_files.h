#pragma once
// The catalogue files of an install folder: "KTV.db" (the catalogue the program uses)
// and an Access "KTV.MDB" that start-up imports once when KTV.db does not exist yet.
#include <filesystem>
#include <memory>
#include <optional>

#include "catalogue/import.h"
#include "platform/catalogue_store.h"

namespace vocari::sqlite {

std::filesystem::path CatalogueDbPath(const std::filesystem::path& install_folder);

// The Access catalogue of the folder, its name matched without regard to case.
std::optional<std::filesystem::path> FindAccessCatalogue(const std::filesystem::path& install_folder);

// Imports the source into the catalogue file. An existing catalogue is changed in one
// transaction. A catalogue that does not exist yet is built under a temporary name and
// moved into place only once complete, so a failed or interrupted import leaves no file.
// Throws catalogue::ImportError or CatalogueError; the catalogue is then as it was.
catalogue::ImportReport ImportIntoCatalogue(const std::filesystem::path& db_file, catalogue::RowSource& source,
                                            const catalogue::ImportOptions& options,
                                            const catalogue::ImportProgress& progress = {});

struct StartupCatalogue {
  std::unique_ptr<CatalogueStore> store;            // null: the folder has no catalogue
  std::optional<catalogue::ImportReport> imported;  // set when KTV.MDB was imported now
};

// Start-up: opens KTV.db; when it is absent and KTV.MDB exists, imports that first (the
// Access file is only read). progress reports rows read during that import.
StartupCatalogue OpenOrImportCatalogue(const std::filesystem::path& install_folder,
                                       const catalogue::ImportProgress& progress = {});

}  // namespace vocari::sqlite

namespace vocari::sqlite {

// The program's way to its catalogue: OpenOrImportCatalogue behind the port.
class SqliteCatalogueOpener final : public CatalogueOpener {
 public:
  Opened OpenCatalogue(const std::filesystem::path& install_folder,
                       const std::function<bool(std::size_t rows_read)>& progress) override;
};

}  // namespace vocari::sqlite
