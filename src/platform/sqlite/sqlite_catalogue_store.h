#pragma once
// The catalogue in a SQLite file ("KTV.db"): table KTV with its ten text columns and the
// indexes of the searches, opened once for the life of the program in WAL mode.
#include <filesystem>
#include <memory>

#include "platform/catalogue_store.h"

namespace vocari::sqlite {

enum class OpenMode {
  Existing,  // the file must already hold a catalogue
  Create,    // an absent file or an empty database gets the schema
  // A new file filled by one import and thrown away if that fails: no journal syncing and
  // only the code index while loading. Opening it again as Existing builds the other
  // indexes and switches it to WAL.
  Build,
};

// Opens the catalogue. A file that is no SQLite database, is empty or cut short, is a
// folder, or has no table KTV with the ten columns, throws CatalogueError with a one-line
// reason naming the file and the problem. An existing catalogue that cannot be written (file
// or folder read-only, disk full) is opened read-only: searches work, edits throw ReadOnly.
// A catalogue that lists a song number twice opens (lookups take the first such row).
std::unique_ptr<CatalogueStore> OpenSqliteCatalogue(const std::filesystem::path& file, OpenMode mode);

// The schema text (table and indexes), as the store creates it.
const char* CatalogueSchemaSql();

}  // namespace vocari::sqlite
