/*
 * Reads and writes the local player's scores and achievement progress as line-based text. Parsing
 * splits off one line at a time, requires the header before any entry, and stops at the first bad
 * line with a message naming file and line, so a caller gets a whole record or none. Formatting
 * writes the same layout back.
 */
#include "engine/services/games/games_record.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <vector>

namespace engine {
namespace {

std::string_view Trim(std::string_view s) {
  // Carriage return is included so that files with Windows line endings parse the same.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Runs of blanks yield no empty words. The words are views into the caller's text and must not
    // outlive it.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "12x" stops at the x, and "1.5" read as an integer stops at
  // the point. Out-of-range numbers fail through the error code.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

bool IsValidGamesId(std::string_view id) {
  // Blanks are not among the allowed characters either, so a valid id remains one word when
  // written out and read back.
  if (id.empty() || id.size() > 128) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

GamesRecordParse ParseGamesRecord(std::string_view text, std::string_view fileName) {
  GamesRecord record;
  bool sawHeader = false;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    return GamesRecordParse{std::nullopt, fmt::format("{}:{}: {}", fileName, lineNo, what)};
  };
  while (!text.empty()) {
    // Counted before comments and blank lines are skipped, so messages give the line number an
    // editor shows.
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    // A last line without a newline empties the text, which ends the loop.
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (!sawHeader) {
      if (line != kGamesRecordHeader)
        return fail(fmt::format("expected the header \"{}\", found \"{}\"", kGamesRecordHeader, line));
      sawHeader = true;
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    // The first word exists, because the line is trimmed and not empty.
    if (words[0] != "score" && words[0] != "achievement")
      return fail(fmt::format("unknown entry \"{}\" (expected score or achievement)", words[0]));
    if (words.size() != 3)
      return fail(fmt::format("{} needs an id and a value, found {} field(s)", words[0], words.size() - 1));
    const std::string id(words[1]);
    if (!IsValidGamesId(id)) return fail(fmt::format("{} id \"{}\" is not a valid id", words[0], id));
    if (words[0] == "score") {
      auto score = ParseNumber<int64_t>(words[2]);
      if (!score) return fail(fmt::format("score of \"{}\" is \"{}\", not a whole number", id, words[2]));
      // emplace leaves an existing entry alone and returns false, which is how a duplicate is
      // noticed.
      if (!record.bestScores.emplace(id, *score).second)
        return fail(fmt::format("leaderboard \"{}\" is listed twice", id));
    } else {
      auto percent = ParseNumber<double>(words[2]);
      // from_chars accepts "nan" and "inf", and NaN passes both range comparisons, hence the
      // separate finite check.
      if (!percent || !std::isfinite(*percent) || *percent < 0 || *percent > 100)
        return fail(fmt::format("progress of \"{}\" is \"{}\", not a percentage from 0 to 100", id, words[2]));
      if (!record.achievements.emplace(id, *percent).second)
        return fail(fmt::format("achievement \"{}\" is listed twice", id));
    }
  }
  // Also reached when the file holds only comments and blank lines.
  if (!sawHeader)
    return GamesRecordParse{std::nullopt,
                            fmt::format("{}: the file is empty (no header \"{}\")", fileName, kGamesRecordHeader)};
  return GamesRecordParse{std::move(record), {}};
}

std::string FormatGamesRecord(const GamesRecord& record) {
  // The leading # makes the parser skip this line, so it may stand before the header.
  std::string out = "# The games-service stand-in's record of the local player.\n";
  out += kGamesRecordHeader;
  out += '\n';
  for (const auto& [id, score] : record.bestScores) out += fmt::format("score {} {}\n", id, score);
  // fmt prints a double in the shortest form that reads back to the same value, so progress
  // survives a save and load.
  for (const auto& [id, percent] : record.achievements) out += fmt::format("achievement {} {}\n", id, percent);
  return out;
}

}  // namespace engine
