/*
 * Builds on FormFixture for catalogue tests. Song fills a SongRecord with fixed num, love_song and
 * note values. CatalogueFixture puts the given rows into the fake catalogue, runs Form_Load,
 * overrides the screen width and binds the catalogue again.
 */
#pragma once
// A started main window whose catalogue is a fake store holding the given songs.
#include <string>
#include <vector>

#include "fakes/form_fixture.h"

namespace vocari::catalogue {

inline SongRecord Song(std::string code, std::string title, std::string singer, std::string path = "/songs/x.mpg",
                       std::string channel = "左", std::string sex = "男", std::string lang = "國語") {
  SongRecord r;
  r.code = std::move(code), r.title = std::move(title), r.singer = std::move(singer), r.channel = std::move(channel);
  r.sex = std::move(sex), r.lang = std::move(lang), r.num = "2", r.path = std::move(path), r.love_song = "0";
  r.note = "ㄅ";
  return r;
}

struct CatalogueFixture : fakes::FormFixture {
  explicit CatalogueFixture(std::vector<SongRecord> rows, int screen_width = 800) {
    fake.catalogue.rows = std::move(rows);
    form->Form_Load();
    loop.WaitSeconds(1);  // the start-up hide tick has run
    // The width is set after Form_Load, because loading fills the settings from the definition
    // file.
    form->settings.sWidth = static_cast<std::int16_t>(screen_width);
    form->catalogue.BindCatalogue();
  }
  Form1& f() { return *form; }
  Catalogue& cat() { return form->catalogue; }
  // Dereferences the fake's opened store, so it is valid only once the catalogue has been opened.
  fakes::FakeCatalogueStore& store() { return *fake.catalogue.opened; }
  // Reads the error log file from disk each time it is called.
  std::string log() const { return fakes::TempFolder::read(form->errors.path()); }
};

}  // namespace vocari::catalogue
