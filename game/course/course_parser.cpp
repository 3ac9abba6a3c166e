#include "game/course/course_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "game/course/course_flight.h"
#include "game/course/course_layout.h"
#include "game/course/course_validator.h"

namespace airtime {

using engine::Color;
using engine::Vec3;

namespace {

constexpr float kMaxSlopeDegrees = 35.0f;
constexpr float kMaxCurveSlopeDegrees = 40.0f;
constexpr float kMaxKinkDegrees = 30.0f;
constexpr size_t kMaxTitleLength = 60;
constexpr size_t kMaxSolids = 4000;
constexpr size_t kMaxPathPoints = 1000;
constexpr size_t kMaxZones = 500;
constexpr size_t kMaxOpponents = 8;

constexpr Color kRoadColor{0.32f, 0.33f, 0.36f, 1};
constexpr Color kTurnColor{0.36f, 0.37f, 0.40f, 1};
constexpr Color kRampColor{0.93f, 0.55f, 0.12f, 1};
constexpr Color kBoxColor{0.55f, 0.58f, 0.62f, 1};

// `quoted` is kept because quoted text is accepted only as a title: it can't stand for a
// statement, a field, a name or a number.
struct Token {
  std::string text;
  bool quoted = false;
};

// count: numbers to read; 0 a flag; -1 one word.
struct FieldSpec {
  // The bounds are inclusive and apply to each of the `count` numbers. Flags and words ignore
  // them.
  std::string_view name;
  int count;
  float lo = 0;
  float hi = 0;
};

constexpr float kFar = 10000;

constexpr FieldSpec kStartFields[] = {{"at", 3, -kFar, kFar}, {"yaw", 1, -360, 360}, {"width", 1, 2, 40}};
constexpr FieldSpec kRoadFields[] = {{"length", 1, 1, 1000}, {"width", 1, 2, 40}, {"points", 1, 2, 200}};
constexpr FieldSpec kRampFields[] = {{"length", 1, 1, 200}, {"rise", 1, -40, 40}, {"width", 1, 2, 40}, {"curve", 0}};
constexpr FieldSpec kTurnFields[] = {
    {"angle", 1, -360, 360}, {"radius", 1, 3, 1000}, {"width", 1, 2, 40}, {"points", 1, 2, 200}};
// The lowest speed lies above 0, which leaves 0 free to mean "not given" in GapStatement. The
// speed of a point works the same way.
constexpr FieldSpec kGapFields[] = {{"length", 1, 1, 80}, {"drop", 1, -20, 60}, {"speed", 1, 5, 45}};
constexpr FieldSpec kPointFields[] = {{"ahead", 1, -200, 200}, {"side", 1, -50, 50}, {"speed", 1, 1, 45}};
constexpr FieldSpec kBoxFields[] = {
    {"at", 3, -kFar, kFar}, {"size", 3, 0.1f, 2000}, {"yaw", 1, -360, 360}, {"pitch", 1, -80, 80}, {"color", 3, 0, 1}};
constexpr FieldSpec kSpawnFields[] = {
    {"at", 3, -kFar, kFar}, {"yaw", 1, -360, 360}, {"ahead", 1, -200, 200}, {"side", 1, -50, 50}};
constexpr FieldSpec kCameraFields[] = {
    {"at", 3, -kFar, kFar}, {"yaw", 1, -360, 360}, {"behind", 1, 0, 200}, {"up", 1, -50, 200}};
constexpr FieldSpec kEffectFields[] = {
    {"at", 3, -kFar, kFar}, {"ahead", 1, -200, 200}, {"side", 1, -50, 50}, {"up", 1, -100, 100}};
// One table serves all zone kinds; ZoneStatement then refuses the fields that belong to another
// kind.
constexpr FieldSpec kZoneFields[] = {{"at", 3, -kFar, kFar},    {"yaw", 1, -360, 360}, {"ahead", 1, -200, 200},
                                     {"side", 1, -50, 50},      {"up", 1, -100, 100},  {"size", 3, 0.5f, 3000},
                                     {"force", 3, -2000, 2000}, {"cam", 3, -150, 150}, {"spline", -1},
                                     {"speed", 1, 1, 100},      {"freeze", 0},         {"usevelocity", 0}};
constexpr FieldSpec kFallZoneFields[] = {{"depth", 1, 1, 200}, {"margin", 1, 0, 1000}};
constexpr FieldSpec kSplineFields[] = {
    {"at", 3, -kFar, kFar}, {"ahead", 1, -200, 200}, {"side", 1, -50, 50}, {"up", 1, -100, 100}};
constexpr FieldSpec kOpponentFields[] = {
    {"speed", 1, 3, 40}, {"side", 1, -20, 20}, {"back", 1, -30, 60}, {"cut", 1, 0, 1}};
constexpr FieldSpec kFlybyFields[] = {
    {"spline", -1}, {"speed", 1, 0.1f, 100}, {"damping", 1, 0.01f, 100}, {"reach", 1, 0.1f, 100}};

// Used only in the message for an unknown statement, so it has to be kept in step with the chain
// of names in Statement by hand.
constexpr std::string_view kStatements =
    "mode, level, title, timer, pointheight, start, road, ramp, turn, gap, point, box, spawn, camera, effect, "
    "zone, fallzone, spline, opponent, flyby";

std::optional<float> ParseNumber(std::string_view s) {
  // std::from_chars takes no leading plus, so it is removed here. The second test stops "+-5" from
  // being read as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up, which refuses "12m". from_chars also reads "inf" and "nan",
  // hence the finite test.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// What is wrong with a word ParseNumber refused: a number too large (or small) to hold differs from no number.
std::string NotANumber(std::string_view word) {
  float v = 0;
  std::string_view digits = !word.empty() && word.front() == '+' ? word.substr(1) : word;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (end == digits.data() + digits.size() && !digits.empty()) {
    if (ec == std::errc::result_out_of_range) return fmt::format("'{}' is a number out of range", word);
    if (ec == std::errc() && !std::isfinite(v)) return fmt::format("'{}' is not a finite number", word);
  }
  return fmt::format("'{}' is not a number", word);
}

bool IsName(std::string_view s) {
  return !s.empty() && s.size() <= 40 && std::all_of(s.begin(), s.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
  });
}

std::string Num(float v) { return fmt::format("{:g}", v); }

// The values of one statement, by field name. The `count` in the field's FieldSpec decides which
// of the three containers holds it, so a getter must match the table: GetVec on a field with fewer
// than three numbers would read past the end.
class Fields {
 public:
  bool Has(std::string_view n) const { return numbers.count(n) || words.count(n) || flags.count(n); }
  float Get(std::string_view n, float fallback) const {
    auto it = numbers.find(n);
    return it == numbers.end() ? fallback : it->second[0];
  }
  Vec3 GetVec(std::string_view n, Vec3 fallback) const {
    auto it = numbers.find(n);
    return it == numbers.end() ? fallback : Vec3{it->second[0], it->second[1], it->second[2]};
  }
  std::string GetWord(std::string_view n) const {
    auto it = words.find(n);
    return it == words.end() ? std::string() : it->second;
  }
  bool Flag(std::string_view n) const { return flags.count(n) > 0; }

  // std::less<> lets these be searched by string_view without building a string.
  std::map<std::string, std::vector<float>, std::less<>> numbers;
  std::map<std::string, std::string, std::less<>> words;
  std::set<std::string, std::less<>> flags;
};

// The spot where the next track piece begins: the end of the last one, with its heading and slope
// in degrees, and the distance covered since the chain's start. A start statement replaces the
// whole cursor, so nothing carries over between chains.
struct Cursor {
  bool started = false;
  int chain = -1;
  Vec3 pos;
  float yaw = 0;
  float slope = 0;
  float width = kDefaultRoadWidth;
  float along = 0;
  int lastSegment = -1;  // index into track, this chain only
  // Set by a gap and cleared by the next road, ramp or turn. While it is set, the slope check is
  // skipped, another gap is refused, and ending the chain is an error.
  bool afterGap = false;
  int gapLine = 0;
};

// Something placed on the track or at absolute coordinates.
struct Placement {
  // With absolute coordinates `chain` stays -1 and `along` 0, as the spot belongs to no track.
  bool absolute = false;
  Vec3 at;
  float yaw = 0;
  int chain = -1;
  float along = 0;
};

class Parser {
 public:
  Parser(std::string file, bool validate) : file_(std::move(file)), validate_(validate) { c_.file = file_; }

  CourseLoadResult Run(std::string_view text) {
    int line = 0;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      if (nl == std::string_view::npos) nl = text.size();
      ++line;
      std::string_view raw = text.substr(pos, nl - pos);
      // Lines ending in CR LF are accepted; left in place, the CR would be refused by Tokenize as
      // a control character.
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::vector<Token> tokens;
      // A line that fails is dropped and reading goes on, so one run can report errors from many
      // lines.
      if (Tokenize(raw, line, tokens) && !tokens.empty()) Statement(line, tokens);
      if (!WithinLimits(line)) break;
      if (nl == text.size()) break;
      pos = nl + 1;
    }
    lastLine_ = std::max(line, 1);
    Finish();
    CourseLoadResult result;
    // Runs only on a course that parsed without errors and adds to the same list, so it has to
    // come before the test that hands the course over.
    if (errors_.empty() && validate_) ValidateCourse(c_, lastLine_, errors_);
    if (errors_.empty()) result.course = std::move(c_);
    result.errors = std::move(errors_);
    return result;
  }

 private:
  void Error(int line, std::string_view field, std::string reason) {
    errors_.push_back({file_, line, std::string(field), std::move(reason)});
  }

  bool Tokenize(std::string_view raw, int line, std::vector<Token>& out) {
    if (raw.size() > kMaxLineLength) {
      Error(line, "line", fmt::format("{} characters long (at most {})", raw.size(), kMaxLineLength));
      return false;
    }
    // The whole line is checked before it is split, comments and quoted text included. Bytes from
    // 0x80 up pass, so a title may hold UTF-8 text.
    for (size_t k = 0; k < raw.size(); ++k) {
      const auto ch = static_cast<unsigned char>(raw[k]);
      if ((ch < 0x20 && ch != '\t') || ch == 0x7f) {
        Error(line, "line", fmt::format("control character 0x{:02x} at column {}", ch, k + 1));
        return false;
      }
    }
    size_t i = 0;
    while (i < raw.size()) {
      const char ch = raw[i];
      if (ch == ' ' || ch == '\t') {
        ++i;
        continue;
      }
      // Reached only between tokens, so a # inside quotes is plain text.
      if (ch == '#') break;
      Token t;
      if (ch == '"') {
        // There is no escape for a quote: the next one closes the text.
        const size_t close = raw.find('"', i + 1);
        if (close == std::string_view::npos) {
          Error(line, "line", fmt::format("the quote opened at column {} is not closed", i + 1));
          return false;
        }
        t.text = std::string(raw.substr(i + 1, close - i - 1));
        t.quoted = true;
        i = close + 1;
      } else {
        // A word also ends at a # or a quote, so no blank is needed there: title"X" gives two
        // tokens.
        const size_t start = i;
        while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '#' && raw[i] != '"') ++i;
        t.text = std::string(raw.substr(start, i - start));
      }
      out.push_back(std::move(t));
    }
    return true;
  }

  bool ParseFields(int line, std::string_view stmt, const std::vector<Token>& t, size_t from,
                   std::span<const FieldSpec> specs, Fields& out) {
    bool good = true;
    size_t i = from;
    while (i < t.size()) {
      const Token& tok = t[i];
      const FieldSpec* entry = nullptr;
      if (!tok.quoted)
        for (const auto& s : specs)
          if (s.name == tok.text) entry = &s;
      if (!entry) {
        if (tok.quoted)
          Error(line, stmt, fmt::format("unexpected text \"{}\"", tok.text));
        else if (ParseNumber(tok.text))
          Error(line, stmt, fmt::format("unexpected value '{}' (a number needs a field name before it)", tok.text));
        else
          Error(line, stmt, fmt::format("unknown field '{}' for {}", tok.text, stmt));
        return false;
      }
      if (out.Has(entry->name)) {
        Error(line, entry->name, "given twice");
        return false;
      }
      ++i;
      if (entry->count == 0) {
        out.flags.insert(std::string(entry->name));
        continue;
      }
      if (entry->count < 0) {
        if (i >= t.size() || t[i].quoted || !IsName(t[i].text)) {
          Error(
              line, entry->name,
              i >= t.size() ? "needs a name" : fmt::format("'{}' is not a name (letters, digits, _ or -)", t[i].text));
          return false;
        }
        out.words[std::string(entry->name)] = t[i].text;
        ++i;
        continue;
      }
      std::vector<float> values;
      for (int k = 0; k < entry->count; ++k, ++i) {
        const std::string_view word = i < t.size() ? std::string_view(t[i].text) : std::string_view();
        const auto v = i < t.size() && !t[i].quoted ? ParseNumber(word) : std::nullopt;
        if (!v) {
          if (i >= t.size())
            Error(line, entry->name,
                  fmt::format("needs {} number{}, got {}", entry->count, entry->count > 1 ? "s" : "", k));
          else
            Error(line, entry->name, t[i].quoted ? fmt::format("'{}' is not a number", word) : NotANumber(word));
          return false;
        }
        if (*v < entry->lo || *v > entry->hi) {
          Error(line, entry->name, fmt::format("{} is out of range [{}, {}]", Num(*v), Num(entry->lo), Num(entry->hi)));
          good = false;
        }
        values.push_back(*v);
      }
      out.numbers[std::string(entry->name)] = std::move(values);
    }
    return good;
  }

  // A file is read to its end unless it grows past what any course needs.
  bool WithinLimits(int line) {
    // Exactly `limit` entries still pass. The chain of || below stops at the first limit broken,
    // so one error is added, not several.
    const auto over = [&](size_t count, size_t limit, std::string_view what) {
      if (count <= limit) return false;
      Error(line, "line", fmt::format("more than {} {}: the rest of the file is not read", limit, what));
      return true;
    };
    return !(over(c_.solids.size(), kMaxSolids, "solid pieces") ||
             over(c_.path.size(), kMaxPathPoints, "path points") || over(c_.zones.size(), kMaxZones, "zones") ||
             over(c_.opponents.size(), kMaxOpponents, "opponents") || over(c_.splines.size(), kMaxZones, "splines"));
  }

  // Goes through all the names before it returns, so a line lacking two fields gets two errors.
  bool Require(int line, const Fields& f, std::initializer_list<std::string_view> names) {
    bool ok = true;
    for (auto n : names)
      if (!f.Has(n)) {
        Error(line, n, "missing");
        ok = false;
      }
    return ok;
  }

  // try_emplace keeps the first line for the message. Callers parse the value or fields first, so
  // a line that fails there does not use up the statement's single turn.
  bool Once(int line, std::string_view stmt) {
    auto [it, fresh] = once_.try_emplace(std::string(stmt), line);
    if (!fresh) Error(line, stmt, fmt::format("given twice (first on line {})", it->second));
    return fresh;
  }

  // Reads the one value of a setting statement.
  const Token* Single(int line, std::string_view stmt, const std::vector<Token>& t) {
    // Token 0 is the statement's own name, so a setting has exactly two tokens. The pointer
    // returned leads into `t`.
    if (t.size() < 2) {
      Error(line, stmt, "needs a value");
      return nullptr;
    }
    if (t.size() > 2) {
      Error(line, stmt, fmt::format("unexpected '{}' after the value", t[2].text));
      return nullptr;
    }
    return &t[1];
  }

  std::optional<float> SingleNumber(int line, std::string_view stmt, const std::vector<Token>& t, float lo, float hi) {
    const Token* v = Single(line, stmt, t);
    if (!v) return std::nullopt;
    const auto n = v->quoted ? std::nullopt : ParseNumber(v->text);
    if (!n) {
      Error(line, stmt, v->quoted ? fmt::format("'{}' is not a number", v->text) : NotANumber(v->text));
      return std::nullopt;
    }
    if (*n < lo || *n > hi) {
      Error(line, stmt, fmt::format("{} is out of range [{}, {}]", Num(*n), Num(lo), Num(hi)));
      return std::nullopt;
    }
    return n;
  }

  bool NeedTrack(int line, std::string_view stmt) {
    if (cur_.started) return true;
    Error(line, stmt, "no track yet: begin one with start");
    return false;
  }

  // `at X Y Z [yaw A]` or ahead/side/up from the track's cursor.
  bool Place(int line, std::string_view stmt, const Fields& f, Placement& p,
             std::initializer_list<std::string_view> relative) {
    p.absolute = f.Has("at");
    for (auto r : relative)
      if (p.absolute && f.Has(r)) {
        Error(line, r, "cannot be combined with at");
        return false;
      }
    if (p.absolute) {
      p.at = f.GetVec("at", {});
      p.yaw = f.Get("yaw", 0);
      return true;
    }
    if (f.Has("yaw")) {
      Error(line, "yaw", "only with at (on the track the heading is the track's)");
      return false;
    }
    if (!NeedTrack(line, stmt)) return false;
    // `ahead` runs straight along the cursor's heading, even if the track behind it bends, and may
    // be negative: with the cursor at 40 m along, ahead -5 gives 35.
    const float ahead = f.Get("ahead", 0);
    p.at = cur_.pos + CourseForward(cur_.yaw) * ahead + CourseRight(cur_.yaw) * f.Get("side", 0) +
           Vec3{0, f.Get("up", 0), 0};
    p.yaw = cur_.yaw;
    p.chain = cur_.chain;
    p.along = cur_.along + ahead;
    return true;
  }

  void Statement(int line, const std::vector<Token>& t) {
    const Token& head = t.front();
    const std::string& k = head.text;
    if (head.quoted) {
      Error(line, "statement", fmt::format("a line starts with a statement name, not \"{}\"", k));
      return;
    }
    if (k == "mode") return ModeStatement(line, t);
    if (k == "level") return LevelStatement(line, t);
    if (k == "title") return TitleStatement(line, t);
    if (k == "timer") {
      if (auto v = SingleNumber(line, k, t, 20, 1800); v && Once(line, k)) c_.timer = *v;
      return;
    }
    if (k == "pointheight") {
      if (auto v = SingleNumber(line, k, t, 0.2f, 3); v && Once(line, k)) c_.pointHeight = *v;
      return;
    }
    Fields f;
    // The handlers below share this pattern: the fields are parsed, then the required ones
    // checked, then the track. The && chain stops at the first failure, so a handler runs only
    // with usable fields.
    auto parse = [&](std::span<const FieldSpec> specs, size_t from = 1) {
      return ParseFields(line, k, t, from, specs, f);
    };
    if (k == "start") {
      if (parse(kStartFields) && Require(line, f, {"at"})) StartStatement(line, f);
    } else if (k == "road") {
      if (parse(kRoadFields) && Require(line, f, {"length"}) && NeedTrack(line, k)) RoadStatement(line, f);
    } else if (k == "ramp") {
      if (parse(kRampFields) && Require(line, f, {"length", "rise"}) && NeedTrack(line, k)) RampStatement(line, f);
    } else if (k == "turn") {
      if (parse(kTurnFields) && Require(line, f, {"angle", "radius"}) && NeedTrack(line, k)) TurnStatement(line, f);
    } else if (k == "gap") {
      if (parse(kGapFields) && Require(line, f, {"length"}) && NeedTrack(line, k)) GapStatement(line, f);
    } else if (k == "point") {
      if (parse(kPointFields) && NeedTrack(line, k)) PointStatement(line, f);
    } else if (k == "box") {
      if (parse(kBoxFields) && Require(line, f, {"at", "size"})) BoxStatement(line, f);
    } else if (k == "spawn") {
      if (parse(kSpawnFields) && Once(line, k)) SpawnStatement(line, f);
    } else if (k == "camera") {
      if (parse(kCameraFields) && Once(line, k)) CameraStatement(line, f);
    } else if (k == "effect") {
      if (parse(kEffectFields) && Once(line, k)) EffectStatement(line, f);
    } else if (k == "zone") {
      // Zone and spline lines carry a tag or name as token 1, so their handlers parse the fields
      // themselves, from token 2.
      ZoneStatement(line, t, f);
    } else if (k == "fallzone") {
      if (parse(kFallZoneFields) && Once(line, k)) {
        fallZoneLine_ = line;
        // Only noted here. The zone goes under all the solids, and more of them may follow, so
        // Finish builds it.
        fallDepth_ = f.Get("depth", 10);
        fallMargin_ = f.Get("margin", 30);
      }
    } else if (k == "spline") {
      SplineStatement(line, t, f);
    } else if (k == "opponent") {
      // The route and the grid place are left empty until BuildRoutes, which needs the finished
      // track and the spawn.
      if (parse(kOpponentFields) && Require(line, f, {"speed"}))
        c_.opponents.push_back({f.Get("speed", 12), f.Get("side", 0), line, {}, f.Get("back", 0), f.Get("cut", 0), {}});
    } else if (k == "flyby") {
      if (parse(kFlybyFields) && Require(line, f, {"spline"}) && Once(line, k))
        c_.flyby = CourseFlyby{f.GetWord("spline"), f.Get("speed", 1), f.Get("damping", 1), f.Get("reach", 1), line};
    } else {
      Error(line, "statement", fmt::format("unknown statement '{}' (one of: {})", k, kStatements));
    }
  }

  void ModeStatement(int line, const std::vector<Token>& t) {
    const Token* v = Single(line, "mode", t);
    if (!v) return;
    const auto mode = v->quoted ? std::nullopt : ModeFromName(v->text);
    if (!mode) {
      Error(line, "mode", fmt::format("'{}' is not career, racing, freeride or race", v->text));
      return;
    }
    if (Once(line, "mode")) {
      c_.mode = *mode;
      haveMode_ = true;
    }
  }

  void LevelStatement(int line, const std::vector<Token>& t) {
    const auto v = SingleNumber(line, "level", t, 1, 99);
    if (!v) return;
    // Numbers are read as floats, so 2.5 passes the range test and would be cut to 2 by the cast
    // below.
    if (*v != std::floor(*v)) {
      Error(line, "level", fmt::format("{} is not a whole number", Num(*v)));
      return;
    }
    if (Once(line, "level")) {
      c_.level = static_cast<int>(*v);
      levelLine_ = line;
    }
  }

  void TitleStatement(int line, const std::vector<Token>& t) {
    const Token* v = Single(line, "title", t);
    if (!v) return;
    if (!v->quoted) {
      Error(line, "title", "needs quotes: title \"Name\"");
      return;
    }
    if (v->text.empty() || v->text.size() > kMaxTitleLength) {
      Error(line, "title", fmt::format("must have 1 to {} characters", kMaxTitleLength));
      return;
    }
    if (Once(line, "title")) c_.title = v->text;
  }

  void CloseChain() {
    if (cur_.started && cur_.afterGap) Error(cur_.gapLine, "gap", "nothing to land on after it (the track ends)");
  }

  void StartStatement(int, const Fields& f) {
    // Has to come before the reset, because it reads the old cursor to see whether that chain
    // ended in a gap.
    CloseChain();
    cur_ = Cursor{};
    cur_.started = true;
    // The first start gives chain 0, the one BuildRoutes follows for the opponents.
    cur_.chain = chains_++;
    cur_.pos = f.GetVec("at", {});
    cur_.yaw = f.Get("yaw", 0);
    cur_.width = f.Get("width", kDefaultRoadWidth);
  }

  // A box whose top face runs from p0 to p1 along its middle, `extra` longer in all.
  void AddBox(Vec3 p0, Vec3 p1, float yaw, float width, float extra, SolidBox::Kind kind, Color color, int segment,
              int line) {
    const Vec3 d = p1 - p0;
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    SolidBox b;
    b.kind = kind;
    b.yaw = yaw;
    // A climb gives a negative pitch: 5 m up over 10 m level is about -26.6 degrees.
    b.pitch = -std::atan2(d.y, horizontal) * engine::kRad2Deg;
    // The box is as long as the sloping line, not its level distance: for that same climb about
    // 11.18 m, plus `extra`.
    b.size = {width, kRoadThickness, d.Length() + extra};
    // Lowered by half the thickness along the box's own up direction, which puts the top face, not
    // the middle, on the line from p0 to p1. up() depends on the box's angles, so they are set
    // first.
    b.center = (p0 + p1) * 0.5f - b.up() * (0.5f * kRoadThickness);
    b.color = color;
    b.segment = segment;
    b.line = line;
    c_.solids.push_back(b);
  }

  // Appends a segment at the cursor; the caller fills its shape and moves the cursor.
  int BeginSegment(TrackSegment::Kind kind, float length, float width, int line) {
    TrackSegment s;
    s.kind = kind;
    s.chain = cur_.chain;
    s.along = cur_.along;
    s.length = length;
    s.start = cur_.pos;
    s.startYaw = cur_.yaw;
    // A gap leaves at the slope of the piece before it. Other pieces begin flat here, and
    // RampStatement writes its own slope over this.
    s.startSlope = kind == TrackSegment::Kind::kGap ? cur_.slope : 0;
    s.width = width;
    s.line = line;
    c_.track.push_back(s);
    // An index rather than a reference, since the next segment added may move the vector's
    // storage.
    return static_cast<int>(c_.track.size()) - 1;
  }

  // The segment's shape must be filled in first, because At(length) works out the end from it. A
  // gap keeps the `end` its caller set, and only a turn changes the heading. `along` grows by
  // `length`, which for a ramp is the level distance.
  void EndSegment(int index) {
    TrackSegment& s = c_.track[static_cast<size_t>(index)];
    const auto endSample = s.At(s.length);
    s.end = s.kind == TrackSegment::Kind::kGap ? s.end : endSample.position;
    s.endYaw = s.kind == TrackSegment::Kind::kTurn ? endSample.yaw : s.startYaw;
    cur_.pos = s.end;
    cur_.yaw = s.endYaw;
    cur_.slope = s.endSlope;
    cur_.along += s.length;
    cur_.lastSegment = index;
  }

  bool CheckKink(int line, std::string_view field, float startSlope) {
    // The first piece of a chain has nothing before it, and a landing needn't line up with the
    // take-off.
    if (cur_.lastSegment < 0 || cur_.afterGap) return true;
    // The difference between the slopes either side of the joint. A straight ramp of 33 degrees is
    // allowed by itself, but a road right after it, at slope 0, is refused.
    const float kink = std::abs(startSlope - cur_.slope);
    if (kink <= kMaxKinkDegrees) return true;
    Error(line, field,
          fmt::format("the slope changes by {:.0f} degrees from the piece before (at most {:.0f})", kink,
                      kMaxKinkDegrees));
    return false;
  }

  void AddPoints(int segment, float spacing, int line) {
    const TrackSegment& s = c_.track[static_cast<size_t>(segment)];
    // The spacing is adjusted so that the last point falls on the segment's end: 25 m at spacing
    // 10 rounds 2.5 to 3 points, 8.33 m apart. Counting starts at 1, so the segment's start gets
    // no point.
    const int n = std::max(1, static_cast<int>(std::lround(s.length / spacing)));
    for (int i = 1; i <= n; ++i) {
      const float at = s.length * static_cast<float>(i) / static_cast<float>(n);
      const auto sample = s.At(at);
      c_.path.push_back({sample.position, sample.yaw, 0, s.chain, s.along + at, line});
    }
  }

  void RoadStatement(int line, const Fields& f) {
    if (!CheckKink(line, "road", 0)) return;
    const float length = f.Get("length", 1);
    // A width given here holds for this piece alone; the cursor keeps the one from start, and the
    // next piece falls back to that.
    const float width = f.Get("width", cur_.width);
    const int seg = BeginSegment(TrackSegment::Kind::kRoad, length, width, line);
    // Valid until another segment is added; EndSegment and AddBox add none.
    TrackSegment& s = c_.track.back();
    s.end = s.start + CourseForward(s.startYaw) * length;
    EndSegment(seg);
    AddBox(s.start, s.end, s.startYaw, width, 0, SolidBox::Kind::kRoad, kRoadColor, seg, line);
    cur_.afterGap = false;
    if (f.Has("points")) AddPoints(seg, f.Get("points", 10), line);
  }

  void RampStatement(int line, const Fields& f) {
    const float length = f.Get("length", 1);
    const float rise = f.Get("rise", 0);
    const bool curve = f.Flag("curve");
    if (rise == 0) {
      Error(line, "rise", "0 makes a road: use road, or give the ramp a rise");
      return;
    }
    // A curved ramp has twice the average slope at its steep end. A rise of 3 over 10 m is about
    // 16.7 degrees when straight and about 31 when curved.
    const float steepest = std::atan((curve ? 2 : 1) * std::abs(rise) / length) * engine::kRad2Deg;
    const float limit = curve ? kMaxCurveSlopeDegrees : kMaxSlopeDegrees;
    if (steepest > limit) {
      Error(line, "rise",
            fmt::format("{} over {} m is {:.0f} degrees at its steepest (at most {:.0f})", Num(rise), Num(length),
                        steepest, limit));
      return;
    }
    const float linear = std::atan(rise / length) * engine::kRad2Deg;
    // A curve upward starts flat and ends steep, one downward starts steep and ends flat. With
    // rise -3 over 10 m it starts at about -31 degrees and ends at 0.
    const float startSlope = curve ? (rise > 0 ? 0 : std::atan(2 * rise / length) * engine::kRad2Deg) : linear;
    const float endSlope = curve ? (rise > 0 ? std::atan(2 * rise / length) * engine::kRad2Deg : 0) : linear;
    if (!CheckKink(line, "rise", startSlope)) return;
    const float width = f.Get("width", cur_.width);
    const int seg = BeginSegment(TrackSegment::Kind::kRamp, length, width, line);
    TrackSegment& s = c_.track.back();
    s.end = s.start + CourseForward(s.startYaw) * length + Vec3{0, rise, 0};
    s.rise = rise;
    s.curve = curve;
    s.startSlope = startSlope;
    s.endSlope = endSlope;
    EndSegment(seg);
    // A curve is built from straight boxes whose top edges meet on it; all of them carry the same
    // segment index, which CloseSeams relies on.
    const int steps = curve ? kCurveRampSteps : 1;
    for (int i = 0; i < steps; ++i) {
      const Vec3 a = s.At(length * static_cast<float>(i) / static_cast<float>(steps)).position;
      const Vec3 b = s.At(length * static_cast<float>(i + 1) / static_cast<float>(steps)).position;
      AddBox(a, b, s.startYaw, width, 0, SolidBox::Kind::kRamp, kRampColor, seg, line);
    }
    cur_.afterGap = false;
  }

  void TurnStatement(int line, const Fields& f) {
    const float angle = f.Get("angle", 0);
    const float radius = f.Get("radius", 10);
    const float width = f.Get("width", cur_.width);
    if (std::abs(angle) < 1) {
      Error(line, "angle", fmt::format("{} is too small (at least 1 degree either way)", Num(angle)));
      return;
    }
    // Leaves at least 2 m between the turn's centre and the road's inner edge: a road 8 wide needs
    // a radius of 6. Refused before BeginSegment, so no half-built segment stays in the track.
    if (radius < 0.5f * width + 2) {
      Error(line, "radius",
            fmt::format("{} is too tight for a road {} wide (at least {})", Num(radius), Num(width),
                        Num(0.5f * width + 2)));
      return;
    }
    if (!CheckKink(line, "turn", 0)) return;
    // The arc along the middle of the road: 90 degrees at radius 20 is about 31.4 m.
    const float length = std::abs(angle) * engine::kDeg2Rad * radius;
    const int seg = BeginSegment(TrackSegment::Kind::kTurn, length, width, line);
    TrackSegment& s = c_.track.back();
    s.turnAngle = angle;
    s.radius = radius;
    EndSegment(seg);
    // Rounded up, so that no box turns through more than kTurnStepDegrees.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(angle) / kTurnStepDegrees)));
    // The lengthening below comes from this step: for a road 10 wide and steps of 10 degrees it is
    // 10 * tan(5 degrees), about 0.87 m, half of it at each end of the box.
    const float step = std::abs(angle) / static_cast<float>(steps);
    // Each chord is lengthened so neighbouring boxes meet on the outer edge.
    const float extra = width * std::tan(0.5f * step * engine::kDeg2Rad);
    for (int i = 0; i < steps; ++i) {
      const float s0 = length * static_cast<float>(i) / static_cast<float>(steps);
      const float s1 = length * static_cast<float>(i + 1) / static_cast<float>(steps);
      // The heading halfway through the step is the direction of the chord between its two ends.
      const float yaw = s.startYaw + angle * (static_cast<float>(i) + 0.5f) / static_cast<float>(steps);
      AddBox(s.At(s0).position, s.At(s1).position, yaw, width, extra, SolidBox::Kind::kTurn, kTurnColor, seg, line);
    }
    cur_.afterGap = false;
    if (f.Has("points")) AddPoints(seg, f.Get("points", 10), line);
  }

  void GapStatement(int line, const Fields& f) {
    const TrackSegment* before = cur_.lastSegment >= 0 ? &c_.track[static_cast<size_t>(cur_.lastSegment)] : nullptr;
    // A turn can't be a take-off, and neither can another gap or the bare start of a chain.
    if (!before || cur_.afterGap ||
        (before->kind != TrackSegment::Kind::kRoad && before->kind != TrackSegment::Kind::kRamp)) {
      Error(line, "gap", "must follow a road or a ramp (the take-off)");
      return;
    }
    const float length = f.Get("length", 1);
    const float drop = f.Get("drop", 0);
    // 0 stands for no speed given: the gap still moves the cursor, but no jump is recorded and no
    // flight is worked out for it.
    const float speed = f.Get("speed", 0);
    // Copied out: adding the gap's segment may move the track's storage.
    const float width = before->width;
    const float takeOffSlope = before->endSlope;
    const int seg = BeginSegment(TrackSegment::Kind::kGap, length, width, line);
    TrackSegment& s = c_.track.back();
    s.rise = -drop;
    s.speed = speed;
    s.startSlope = takeOffSlope;
    s.endSlope = 0;
    // `drop` counts downward: 3 puts the landing 3 m below the lip, and a negative one puts it
    // above.
    s.end = s.start + CourseForward(s.startYaw) * length - Vec3{0, drop, 0};
    if (speed > 0) c_.jumps.push_back({seg, s.start, s.startYaw, takeOffSlope, speed, line});
    EndSegment(seg);
    cur_.slope = 0;
    // Set after EndSegment; the next piece's CheckKink sees it and lets the piece begin at any
    // slope.
    cur_.afterGap = true;
    cur_.gapLine = line;
  }

  void PointStatement(int line, const Fields& f) {
    const float ahead = f.Get("ahead", 0);
    // The offset is taken from the cursor's position and heading, not from the track's shape, so a
    // point far ahead of a bend doesn't follow it.
    const Vec3 p = cur_.pos + CourseForward(cur_.yaw) * ahead + CourseRight(cur_.yaw) * f.Get("side", 0);
    c_.path.push_back({p, cur_.yaw, f.Get("speed", 0), cur_.chain, cur_.along + ahead, line});
  }

  void BoxStatement(int line, const Fields& f) {
    SolidBox b;
    b.kind = SolidBox::Kind::kBox;
    // `at` is the middle of the box, while track pieces are laid out by their top face.
    b.center = f.GetVec("at", {});
    b.size = f.GetVec("size", Vec3::One());
    b.yaw = f.Get("yaw", 0);
    b.pitch = f.Get("pitch", 0);
    const Vec3 c = f.GetVec("color", {kBoxColor.r, kBoxColor.g, kBoxColor.b});
    b.color = {c.x, c.y, c.z, 1};
    b.line = line;
    c_.solids.push_back(b);
  }

  void SpawnStatement(int line, const Fields& f) {
    Placement p;
    if (!Place(line, "spawn", f, p, {"ahead", "side"})) return;
    c_.spawn = {p.at, p.yaw};
    spawnLine_ = line;
    // Only a spawn placed on the track is raised by the point height in Finish; one with `at`
    // stays as written.
    spawnOnTrack_ = !p.absolute;
  }

  void CameraStatement(int line, const Fields& f) {
    if (f.Has("at")) {
      for (auto r : {"behind", "up"})
        if (f.Has(r)) {
          Error(line, r, "cannot be combined with at");
          return;
        }
      // Without `at` the pose can't be settled yet, since the spawn may come later in the text;
      // Finish derives it from the two distances below.
      cameraAt_ = CoursePose{f.GetVec("at", {}), f.Get("yaw", 0)};
    } else if (f.Has("yaw")) {
      Error(line, "yaw", "only with at (behind the spawn the heading is the spawn's)");
      return;
    }
    cameraBehind_ = f.Get("behind", cameraBehind_);
    cameraUp_ = f.Get("up", cameraUp_);
  }

  void EffectStatement(int line, const Fields& f) {
    Placement p;
    if (!Place(line, "effect", f, p, {"ahead", "side", "up"})) return;
    effect_ = p.at;
  }

  void ZoneStatement(int line, const std::vector<Token>& t, Fields& f) {
    if (t.size() < 2 || t[1].quoted) {
      Error(line, "zone",
            "needs a tag: zone TAG ... (finish, collider, force, flip, flip2 to flip6, oldbike, finaljump, Animate, "
            "FinishAI, aicollider, finishline)");
      return;
    }
    const auto kind = ZoneKindFromTag(t[1].text);
    if (!kind) {
      Error(
          line, "zone",
          fmt::format(
              "unknown tag '{}' (finish, collider, force, flip, flip2 to flip6, oldbike, finaljump, Animate, FinishAI, "
              "aicollider, finishline)",
              t[1].text));
      return;
    }
    if (!ParseFields(line, "zone", t, 2, kZoneFields, f) || !Require(line, f, {"size"})) return;
    const std::string tag(t[1].text);
    auto onlyFor = [&](std::string_view field, ZoneKind owner) {
      if (f.Has(field) && *kind != owner) {
        Error(line, field, fmt::format("not used by a {} zone (only by {})", tag, ZoneTag(owner)));
        return false;
      }
      return true;
    };
    // The && chain stops at the first field of another kind, so a line gets one such error even
    // when it holds several.
    bool good = onlyFor("force", ZoneKind::kForce) && onlyFor("cam", ZoneKind::kFinalJump);
    for (auto field : {"spline", "speed", "freeze", "usevelocity"}) good = good && onlyFor(field, ZoneKind::kAnimate);
    if (!good) return;
    if (*kind == ZoneKind::kForce && !Require(line, f, {"force"})) return;
    if (*kind == ZoneKind::kFinalJump && !Require(line, f, {"cam"})) return;
    if (*kind == ZoneKind::kAnimate && !Require(line, f, {"spline"})) return;
    Placement p;
    // On the track this gives the zone's floor, with `at` its centre. A zone of height 6 placed
    // with up 1 on the track therefore has its centre 1 + 3 = 4 m above the road.
    if (!Place(line, "zone", f, p, {"ahead", "side", "up"})) return;
    CourseZone z;
    z.kind = *kind;
    z.size = f.GetVec("size", Vec3::One());
    z.yaw = p.yaw;
    // On the track a zone stands on the road: `up` lifts its floor.
    z.center = p.absolute ? p.at : p.at + Vec3{0, 0.5f * z.size.y, 0};
    z.force = f.GetVec("force", {});
    z.camOffset = f.GetVec("cam", {});
    z.spline = f.GetWord("spline");
    z.speed = f.Get("speed", 20);
    z.freeze = f.Flag("freeze");
    z.useVelocity = f.Flag("usevelocity");
    z.chain = p.chain;
    z.along = p.along;
    z.line = line;
    // Three zeros pass both the range check and Require, so they are caught here.
    if (z.force == Vec3{} && z.kind == ZoneKind::kForce) {
      Error(line, "force", "0 0 0 pushes nothing");
      return;
    }
    c_.zones.push_back(z);
  }

  void SplineStatement(int line, const std::vector<Token>& t, Fields& f) {
    if (t.size() < 2 || t[1].quoted || !IsName(t[1].text)) {
      Error(line, "spline", "needs a name: spline NAME at X Y Z (or ahead/side/up on the track)");
      return;
    }
    if (!ParseFields(line, "spline", t, 2, kSplineFields, f)) return;
    Placement p;
    if (!Place(line, "spline", f, p, {"ahead", "side", "up"})) return;
    // Lines with the same name add to one spline, so its points run in the order they are written.
    CourseSpline* s = nullptr;
    for (auto& existing : c_.splines)
      if (existing.name == t[1].text) s = &existing;
    if (!s) {
      // `splines` and splineOnTrack_ must grow together, as they share indexes. `s` is taken again
      // afterwards, because adding an entry may move the storage.
      c_.splines.push_back({t[1].text, {}, line});
      splineOnTrack_.emplace_back();
      s = &c_.splines.back();
    }
    const size_t index = static_cast<size_t>(s - c_.splines.data());
    s->points.push_back(p.at);
    splineOnTrack_[index].push_back(!p.absolute);
  }

  void Finish() {
    CloseChain();
    const int end = std::max(lastLine_, 1);
    if (!haveMode_) Error(end, "mode", "missing: every course says mode career, racing, freeride or race");
    if (c_.title.empty()) Error(end, "title", "missing: title \"Name\"");
    if (haveMode_ && c_.mode == CourseMode::kFreeRide && levelLine_)
      Error(levelLine_, "level", "the free-ride course has no level number");
    if (haveMode_ && c_.mode != CourseMode::kFreeRide && !levelLine_) Error(end, "level", "missing: level N");
    if (!spawnLine_) Error(end, "spawn", "missing: where the bike starts");
    if (chains_ == 0) Error(end, "start", "the course has no track");
    if (!errors_.empty()) return;

    for (auto& p : c_.path) p.position.y += c_.pointHeight;
    if (spawnOnTrack_) c_.spawn.position.y += c_.pointHeight;
    for (size_t i = 0; i < c_.splines.size(); ++i)
      for (size_t k = 0; k < c_.splines[i].points.size(); ++k)
        if (splineOnTrack_[i][k]) c_.splines[i].points[k].y += c_.pointHeight;
    if (cameraAt_) {
      c_.camera = *cameraAt_;
    } else {
      c_.camera.yaw = c_.spawn.yaw;
      c_.camera.position = c_.spawn.position - CourseForward(c_.spawn.yaw) * cameraBehind_ + Vec3{0, cameraUp_, 0};
    }
    if (effect_) {
      c_.effect = *effect_;
    } else {
      const auto finishes = c_.ZonesOf(ZoneKind::kFinish);
      c_.effect = finishes.empty() ? c_.spawn.position : finishes.front()->center;
    }
    CloseSeams(c_);
    StampJumpSpeeds(c_);
    if (fallZoneLine_ && !AddFallZone(c_, fallDepth_, fallMargin_, fallZoneLine_))
      Error(fallZoneLine_, "fallzone", "there is nothing to put it under");
    BuildRoutes(c_);
  }

  std::string file_;
  bool validate_ = true;
  std::vector<CourseError> errors_;
  CourseData c_;
  Cursor cur_;
  int chains_ = 0;
  int lastLine_ = 1;
  // Statements allowed once, with the line each was first given on.
  std::map<std::string, int, std::less<>> once_;
  bool haveMode_ = false;
  // 0 means not given, as lines count from 1; the same goes for the spawn and fall zone lines
  // below.
  int levelLine_ = 0;
  int spawnLine_ = 0;
  bool spawnOnTrack_ = false;
  std::optional<CoursePose> cameraAt_;
  float cameraBehind_ = 10;
  float cameraUp_ = 5;
  std::optional<Vec3> effect_;
  int fallZoneLine_ = 0;
  float fallDepth_ = 10;
  float fallMargin_ = 30;
  // Entry [i][k] tells whether point k of spline i was placed on the track and so has to be raised
  // in Finish.
  std::vector<std::vector<bool>> splineOnTrack_;
};

}  // namespace

// Each call builds its own Parser, so nothing carries over between texts. With `validate` false
// the checks made while parsing still apply; only ValidateCourse is left out.
CourseLoadResult ParseCourse(std::string_view text, std::string file, bool validate) {
  return Parser(std::move(file), validate).Run(text);
}

}  // namespace airtime
