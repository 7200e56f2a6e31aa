// vocari-catalogue: builds and inspects the song catalogue KTV.db of an install folder.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/folders.h"
#include "catalogue/import.h"
#include "commands.h"
#include "platform/catalogue_store.h"
#include "scan_command.h"

int main(int argc, char** argv) {
  using namespace vocari;
  CLI::App app{"Builds and inspects the song catalogue (KTV.db) of a Vocari install folder."};
  // Exactly one subcommand must be given; none or several is a parse error.
  app.require_subcommand(1);
  // Stays empty unless --install-folder is given; the default is filled in after parsing.
  std::filesystem::path install_folder;
  app.add_option("--install-folder", install_folder,
                 "install folder holding KTV.db (default: the program's, $VOCARI_HOME, else /opt/vocari)");

  tool::ImportCommand import;
  auto* import_cmd = app.add_subcommand(
      "import",
      "add the songs of an Access catalogue (table KTV) or a CSV file with a header row; a song whose KtvCode is "
      "already listed is replaced. Jet 3 files are read in the code page mdbtools picks; set MDB_JET3_CHARSET "
      "(e.g. CP950) to choose it.");
  import_cmd->add_option("file", import.source, "KTV.MDB or a .csv file")->required();
  import_cmd->add_flag("--replace", import.replace, "empty the catalogue first");
  import_cmd->add_option("--encoding", import.encoding, "text of a CSV file: auto (UTF-8, else Big5), utf-8, big5");

  std::filesystem::path export_target;
  auto* export_cmd = app.add_subcommand("export", "write every song to a UTF-8 CSV file (- for standard output)");
  export_cmd->add_option("file", export_target, "target .csv file")->required();

  auto* stats_cmd = app.add_subcommand("stats", "count the songs by language, singer group, channel and favourites");
  auto* check_cmd = app.add_subcommand(
      "check",
      "list the rows that repeat a song number and the songs whose file is missing (exit code 1 when there "
      "are any)");
  bool repair = false;
  check_cmd->add_flag(
      "--repair", repair,
      "delete the rows that repeat a song number, keeping the first of each, and store text that is not UTF-8 "
      "(Big5) as UTF-8 (one transaction)");
  auto* demo_cmd = app.add_subcommand("generate-demo", "replace the catalogue by the demo catalogue");
  // Both defaults appear in the help text through capture_default_str.
  std::size_t songs = 200000;
  std::uint32_t seed = 1;
  auto* generate_cmd = app.add_subcommand("generate", "replace the catalogue by made-up songs (benchmarks)");
  generate_cmd->add_option("--songs", songs, "number of songs")->capture_default_str();
  generate_cmd->add_option("--seed", seed, "random seed")->capture_default_str();

  tool::ScanCommand scan;
  // -1 means not given, since the Range check admits no negative; only a given value is copied
  // into scan.start_code, keeping its own default otherwise.
  int start_code = -1;
  auto* scan_cmd = app.add_subcommand(
      "scan",
      "add the song files of folders (recursively) to the catalogue and refresh it: unchanged files are skipped, "
      "moved files keep their numbers, songs whose files are gone are removed");
  scan_cmd->add_option("folders", scan.folders, "folders of song files")->required()->check(CLI::ExistingDirectory);
  scan_cmd->add_flag("--dry-run", scan.dry_run, "only report what would change");
  scan_cmd->add_option("--start-code", start_code, "first number for new songs (default: after the highest in use)")
      ->check(CLI::Range(4, 99999));
  scan_cmd->add_option("--pattern", scan.patterns,
                       "file-name pattern tried before the defaults ({code}-{singer}-{title}, {singer} - {title}, "
                       "{title}); placeholders {code} {singer} {title} {lang} {group} {channel}; \"/\" spans folders");
  scan_cmd->add_flag("--remove-missing", scan.remove_missing,
                     "remove songs whose files are missing even when most of a folder's songs are");

  // On a parse error or --help this returns from main with CLI11's exit code before any catalogue
  // work.
  CLI11_PARSE(app, argc, argv);
  if (start_code >= 0) scan.start_code = start_code;
  // resolve_folders picks the install folder when none was given.
  if (install_folder.empty()) install_folder = resolve_folders({}, nullptr).install;

  try {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (!std::filesystem::is_directory(install_folder, ec)) {
      throw catalogue::ImportError(fmt::format("{}: no such install folder", install_folder.string()));
    }
    // Parsing leaves exactly one subcommand set, so the first match runs and returns its exit
    // code.
    if (*scan_cmd) return tool::RunScan(install_folder, scan, std::cout);
    if (*import_cmd) return tool::RunImport(install_folder, import, std::cout);
    if (*export_cmd) return tool::RunExport(install_folder, export_target, std::cout);
    if (*stats_cmd) return tool::RunStats(install_folder, std::cout);
    if (*check_cmd) return tool::RunCheck(install_folder, repair, std::cout);
    if (*demo_cmd) return tool::RunGenerateDemo(install_folder, std::cout);
    if (*generate_cmd) return tool::RunGenerate(install_folder, songs, seed, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "vocari-catalogue: " << e.what() << '\n';
    return 1;
  }
  // Reached only when no subcommand matched above.
  return 1;
}
