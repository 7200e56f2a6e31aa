/*
 * Tests CsvParser, which splits text into records with RFC 4180 quoting, and CsvLine, which writes
 * one record back. It also tests CsvRowSource, which maps header columns to SongRecord fields,
 * decodes UTF-8 or Big5 text and refuses unusable files with a one-line ImportError. ParseAll
 * drains a parser and ReadRows drains a source, each into a vector for comparison.
 */
#include <gtest/gtest.h>

#include "catalogue/csv_source.h"
#include "catalogue/text.h"
#include "util/csv.h"

namespace vocari::catalogue {
namespace {

// One parsed record: its fields, the line the record starts on, and whether the parser reported a
// problem for it.
struct Record {
  std::vector<std::string> fields;
  std::size_t line;
  bool malformed;
};

std::vector<Record> ParseAll(std::string_view text) {
  CsvParser parser(text);
  std::vector<Record> out;
  std::vector<std::string> fields;
  std::size_t line = 0;
  std::string problem;
  while (parser.Next(fields, line, problem)) out.push_back({fields, line, !problem.empty()});
  return out;
}

TEST(Csv, ParsesQuotingAsRfc4180) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::vector<Record> expected;
  };
  const Case cases[] = {
      {"plain, LF", "a,b\nc,d\n", {{{"a", "b"}, 1, false}, {{"c", "d"}, 2, false}}},
      {"CRLF, no final break", "a,b\r\nc,d", {{{"a", "b"}, 1, false}, {{"c", "d"}, 2, false}}},
      {"empty fields", ",,\n", {{{"", "", ""}, 1, false}}},
      {"quoted comma and quote", "\"a,\"\"b\"\"\",c\n", {{{"a,\"b\"", "c"}, 1, false}}},
      {"line break inside quotes", "\"x\r\ny\",z\nnext\n", {{{"x\r\ny", "z"}, 1, false}, {{"next"}, 3, false}}},
      {"stray quote inside a bare field is kept", "Don\"t,x\n", {{{"Don\"t", "x"}, 1, false}}},
      {"text after closing quote", "\"ab\"c,d\ne\n", {{{"abc", "d"}, 1, true}, {{"e"}, 2, false}}},
      {"quote never closed", "a,\"bc\nd,e\n", {{{"a", "bc\nd,e\n"}, 1, true}}},
  };
  for (const auto& c : cases) {
    const auto got = ParseAll(c.text);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].fields, c.expected[i].fields) << c.name << " record " << i;
      EXPECT_EQ(got[i].line, c.expected[i].line) << c.name << " record " << i;
      EXPECT_EQ(got[i].malformed, c.expected[i].malformed) << c.name << " record " << i;
    }
  }
}

TEST(Csv, WrittenFieldsReadBackUnchanged) {
  const std::vector<std::string> values = {"plain",         "",         "a,b",     "say \"hi\"",
                                           "line\r\nbreak", " padded ", "O'Brien", "國語 ㄅ ２"};
  std::vector<std::string_view> views(values.begin(), values.end());
  // Two written lines in a row check that each written line ends in a break the parser accepts.
  const auto got = ParseAll(CsvLine(views) + CsvLine(views));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].fields, values);
  EXPECT_EQ(got[1].fields, values);
  EXPECT_FALSE(got[1].malformed);
}

std::vector<SourceRow> ReadRows(CsvRowSource& source) {
  std::vector<SourceRow> rows;
  SourceRow row;
  while (source.Next(row)) rows.push_back(row);
  return rows;
}

TEST(CsvSource, MapsColumnsByHeaderName) {
  // The BOM is skipped, and header names match regardless of case and surrounding spaces. The
  // blank line yields no record, so the second record reports position 4. Notes name the unknown
  // Extra column and the missing KtvChannel.
  CsvRowSource source("\xEF\xBB\xBFKtvName, ktvcode ,Extra,Singer\r\n星空,12345,x,林雅婷\r\n\r\n雨,12346,y,王大明\r\n",
                      "songs.csv", CsvEncoding::Auto);
  const auto rows = ReadRows(source);
  ASSERT_EQ(rows.size(), 2u);  // the blank line is no record
  EXPECT_EQ(rows[0].record.code, "12345");
  EXPECT_EQ(rows[0].record.title, "星空");
  EXPECT_EQ(rows[0].record.singer, "林雅婷");
  EXPECT_EQ(rows[0].record.love_song, "0");  // a missing LoveSong means no category
  EXPECT_EQ(rows[1].position, 4u);
  const auto notes = source.Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("Extra"), std::string::npos);
  EXPECT_NE(notes[1].find("KtvChannel"), std::string::npos);
}

TEST(CsvSource, ReportsRowsWithTheWrongFieldCount) {
  // Rows with too many or too few fields are still returned, each with its problem text.
  CsvRowSource source("KtvCode,KtvName\n1,a\n2,b,extra\n3\n", "songs.csv", CsvEncoding::Auto);
  const auto rows = ReadRows(source);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].problem.empty());
  EXPECT_EQ(rows[1].problem, "3 fields where the header has 2");
  EXPECT_EQ(rows[2].problem, "1 fields where the header has 2");
}

TEST(CsvSource, ReadsBig5Text) {
  // "KtvCode,KtvName\n00001,國語\n" in Big5.
  const std::string big5 = "KtvCode,KtvName\n00001,\xB0\xEA\xBBy\n";
  for (const auto encoding : {CsvEncoding::Auto, CsvEncoding::Big5}) {
    CsvRowSource source(big5, "big5.csv", encoding);
    const auto rows = ReadRows(source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.title, "國語");
  }
  // Forcing UTF-8 on Big5 bytes is refused at construction.
  EXPECT_THROW(CsvRowSource(big5, "big5.csv", CsvEncoding::Utf8), ImportError);
}

TEST(CsvSource, RefusesFilesWithoutAUsableHeader) {
  const struct {
    std::string_view text;
    std::string_view reason;
  } cases[] = {
      {"", "empty"},
      {"12345,星空,林雅婷\n", "header naming the columns"},
      {"KtvCode,Singer\n1,x\n", "KtvName are required"},
      {"KtvCode,KtvName,KTVCODE\n", "twice"},
      {"\"KtvCode,KtvName\n", "header row is malformed"},
      {"KtvCode,KtvName\n\xFF\xFE\xFD\n", "neither UTF-8 nor Big5"},
  };
  for (const auto& c : cases) {
    try {
      CsvRowSource source(std::string(c.text), "bad.csv", CsvEncoding::Auto);
      // Reached only when the constructor accepted the text.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ImportError& e) {
      const std::string message = e.what();
      // rfind from position 0 is a starts-with test on the file name prefix.
      EXPECT_EQ(message.rfind("bad.csv: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace vocari::catalogue
