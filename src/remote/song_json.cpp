/*
 * Turns a page of songs into the JSON text the phone remote receives, written by hand in the exact
 * form nlohmann::json would dump. songs_page_json first checks every field for valid UTF-8. If all
 * pass, it appends the keys in sorted order, taking each song's fields from fields() and escaping
 * them with put_string. Otherwise it builds an nlohmann tree through through_json.
 */
#include "remote/song_json.h"

#include <array>
#include <nlohmann/json.hpp>

#include "util/text_encoding.h"

namespace vocari::remote {
namespace {

using nlohmann::json;

void put_string(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 0x20) {
      out += c;
    } else if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      out += '\\';
      out += c == '\b' ? 'b' : c == '\f' ? 'f' : c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
    } else {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  out += '"';
}

// The fields in the order nlohmann::json's objects keep them (sorted by key).
std::array<std::pair<const char*, const std::string*>, 6> fields(const PublicSong& s) {
  return {{{"code", &s.code},
           {"group", &s.group},
           {"lang", &s.lang},
           {"num", &s.num},
           {"singer", &s.singer},
           {"title", &s.title}}};
}

std::string through_json(const SongPage& page) {
  json songs = json::array();
  for (const PublicSong* s : page.songs) {
    json song = json::object();
    for (const auto& [key, value] : fields(*s)) song[key] = *value;
    songs.push_back(std::move(song));
  }
  // Objects here sort their keys, so page_size, songs and total come out in the same order the
  // hand-written path uses.
  const json body = {{"songs", songs}, {"total", page.total}, {"page_size", SongIndex::kPageSize}};
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string songs_page_json(const SongPage& page) {
  for (const PublicSong* s : page.songs)
    for (const auto& [key, value] : fields(*s))
      if (!text::valid_utf8(*value)) return through_json(page);
  std::string out;
  out.reserve(64 + page.songs.size() * 128);
  out += "{\"page_size\":";
  out += std::to_string(SongIndex::kPageSize);
  out += ",\"songs\":[";
  for (std::size_t i = 0; i < page.songs.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    bool first = true;
    for (const auto& [key, value] : fields(*page.songs[i])) {
      if (!first) out += ',';
      first = false;
      out += '"';
      out += key;
      out += "\":";
      put_string(out, *value);
    }
    out += '}';
  }
  out += "],\"total\":";
  out += std::to_string(page.total);
  out += '}';
  return out;
}

}  // namespace vocari::remote
