/*
 * Checks the text form of a games record, which has a header line followed by score and
 * achievement entries. Formatting and parsing must undo each other, and a bad file must give no
 * record but an error that names the file, usually with the line, and what is wrong. The rules for
 * valid ids are tested on their own.
 */
#include "engine/services/games/games_record.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(GamesRecord, FormatThenParseGivesTheSameRecord) {
  GamesRecord record;
  // Covers a negative score and a fractional percentage, which a careless number format would
  // lose.
  record.bestScores = {{"CgkI_high", 13000}, {"other.board", -5}};
  record.achievements = {{"crazy", 100}, {"pro", 37.5}};
  GamesRecordParse parsed = ParseGamesRecord(FormatGamesRecord(record), "games_service.txt");
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_EQ(*parsed.record, record);
  // An empty record still parses, unlike an empty text, because formatting writes the header.
  EXPECT_TRUE(ParseGamesRecord(FormatGamesRecord({}), "f").record);
}

TEST(GamesRecord, CommentsBlankLinesAndSpacesAreAllowed) {
  // The text mixes an indented header, a carriage return, repeated spaces and a comment behind a
  // tab.
  GamesRecordParse parsed =
      ParseGamesRecord("# mine\n\n  airtime-games 1\r\nscore  a   12\n\t# note\nachievement b 100\n", "f");
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_EQ(parsed.record->bestScores.at("a"), 12);
  EXPECT_EQ(parsed.record->achievements.at("b"), 100);
}

TEST(GamesRecord, BadFilesNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "f: the file is empty (no header \"airtime-games 1\")"},
      {"# only a comment\n", "f: the file is empty"},
      {"airtime-games 2\n", "f:1: expected the header \"airtime-games 1\", found \"airtime-games 2\""},
      {"score a 1\n", "f:1: expected the header"},
      {"airtime-games 1\nhighscore a 1\n", "f:2: unknown entry \"highscore\""},
      {"airtime-games 1\nscore a\n", "f:2: score needs an id and a value, found 1 field(s)"},
      {"airtime-games 1\nscore a 1 2\n", "f:2: score needs an id and a value, found 3 field(s)"},
      {"airtime-games 1\nscore a 1.5\n", "f:2: score of \"a\" is \"1.5\", not a whole number"},
      {"airtime-games 1\nscore a 99999999999999999999\n", "not a whole number"},
      {"airtime-games 1\nscore a/b 1\n", "f:2: score id \"a/b\" is not a valid id"},
      {"airtime-games 1\nscore a 1\n\nscore a 2\n", "f:4: leaderboard \"a\" is listed twice"},
      {"airtime-games 1\nachievement a 101\n", "f:2: progress of \"a\" is \"101\", not a percentage from 0 to 100"},
      {"airtime-games 1\nachievement a -1\n", "not a percentage"},
      {"airtime-games 1\nachievement a nan\n", "not a percentage"},
      {"airtime-games 1\nachievement a 5\nachievement a 6\n", "f:3: achievement \"a\" is listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GamesRecordParse parsed = ParseGamesRecord(c.text, "f");
    EXPECT_FALSE(parsed.record);
    // Matches a part of the message, so a case may give only the words that matter.
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
}

TEST(GamesRecord, Ids) {
  EXPECT_TRUE(IsValidGamesId("CgkI-ab_c.d:e9"));
  EXPECT_FALSE(IsValidGamesId(""));
  EXPECT_FALSE(IsValidGamesId("a b"));
  // 128 characters is the longest id accepted.
  EXPECT_FALSE(IsValidGamesId(std::string(129, 'a')));
  EXPECT_TRUE(IsValidGamesId(std::string(128, 'a')));
}

}  // namespace
}  // namespace engine
