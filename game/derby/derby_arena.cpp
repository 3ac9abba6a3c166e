#include "game/derby/derby_arena.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/text_file.h"

namespace airtime {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxArenaFileBytes = 1 << 20;
constexpr float kEdgeClearance = 3;  // spawns, route points and pick-ups keep this far inside the floor
// The player starts with room to turn and hazards leave a lane at the edge, so a car
// glancing off one is not thrown over it.
constexpr float kPlayerStartInside = 12;
constexpr float kHazardEdgeClearance = 8;
constexpr float kSpawnSpacing = 6;       // between any two cars' starts
constexpr float kBlockClearance = 2.5f;  // between a start or pick-up and a wall or hazard
constexpr int kMinRoutePoints = 3;

// One word of a line. The quoted flag is kept because the text alone can't tell "40" from 40:
// numbers must be bare, a title must be quoted.
struct Token {
  std::string text;
  bool quoted = false;
};

class Reader {
 public:
  Reader(std::string file, std::vector<ArenaError>& errors) : file_(std::move(file)), errors_(errors) {}

  // A line of 0 stands for the file as a whole; ToString then leaves the number out.
  void Error(int line, std::string field, std::string reason) {
    errors_.push_back({file_, line, std::move(field), std::move(reason)});
  }

  // Splits a line into words; a quoted word may hold spaces. False on an open quote.
  bool Split(std::string_view line, int number, std::vector<Token>& out) {
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
        ++i;
        continue;
      }
      // A comment starts at # even when it touches a word: 40#fast yields 40. Inside quotes the #
      // is plain text, because the branch below jumps over the whole quoted part.
      if (line[i] == '#') break;
      if (line[i] == '"') {
        const size_t end = line.find('"', i + 1);
        if (end == std::string_view::npos) {
          Error(number, "line", "a quote is not closed");
          return false;
        }
        // An empty pair of quotes still yields a token with empty text, so the count of words
        // stays right and the title check can reject it.
        out.push_back({std::string(line.substr(i + 1, end - i - 1)), true});
        i = end + 1;
        continue;
      }
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') ++end;
      out.push_back({std::string(line.substr(i, end - i)), false});
      i = end;
    }
    return true;
  }

  bool Number(const Token& t, int line, const std::string& field, float& out) {
    const char* begin = t.text.data();
    const char* end = begin + t.text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    if (t.quoted || ec != std::errc() || ptr != end || !std::isfinite(out)) {
      const bool whole = !t.quoted && ptr == end;
      Error(line, field,
            whole && ec == std::errc::result_out_of_range ? fmt::format("'{}' is a number out of range", t.text)
            : whole && ec == std::errc()                  ? fmt::format("'{}' is not a finite number", t.text)
                                                          : fmt::format("'{}' is not a number", t.text));
      return false;
    }
    return true;
  }

  // 40.5 fails here: parsing stops at the point, so `ptr` does not reach the end. A value too big
  // for an int fails through `ec`.
  bool Whole(const Token& t, int line, const std::string& field, int& out) {
    const char* begin = t.text.data();
    const char* end = begin + t.text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    if (t.quoted || ec != std::errc() || ptr != end) {
      Error(line, field, fmt::format("'{}' is not a whole number", t.text));
      return false;
    }
    return true;
  }

  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::vector<ArenaError>& errors_;
};

using Fields = std::map<std::string, std::vector<float>>;

// Named fields after the keyword: each name takes a fixed count of numbers
// (route's "points" takes pairs up to the end of the line).
bool ReadFields(Reader& r, const std::vector<Token>& words, int line, const std::map<std::string, int>& shape,
                const std::set<std::string>& required, Fields& out) {
  // There must be at least one word; ParseArena skips empty lines before it gets here. A malformed
  // field ends the reading of the line, while missing required fields are all reported together at
  // the end.
  const std::string& keyword = words.front().text;
  size_t i = 1;
  bool ok = true;
  while (i < words.size()) {
    const Token& name = words[i];
    auto it = shape.find(name.text);
    if (name.quoted || it == shape.end()) {
      std::string known;
      for (auto& [n, count] : shape) known += (known.empty() ? "" : ", ") + n;
      r.Error(line, keyword, fmt::format("unknown field '{}' (it takes {})", name.text, known));
      return false;
    }
    if (out.count(name.text)) {
      r.Error(line, keyword + " " + name.text, "given twice");
      return false;
    }
    ++i;
    std::vector<float> values;
    const int count = it->second;
    const std::string field = keyword + " " + name.text;
    // A negative count takes everything left on the line, so no other field can follow it: its
    // name would be read as a number and rejected.
    if (count < 0) {
      while (i < words.size()) {
        float v = 0;
        if (!r.Number(words[i], line, field, v)) return false;
        values.push_back(v);
        ++i;
      }
    } else {
      // With a count of 3 and only two numbers left, `i` reaches the end at k = 2 and the field is
      // reported as too short. Surplus numbers are not caught here: the next round takes the first
      // of them for a field name and rejects it.
      for (int k = 0; k < count; ++k, ++i) {
        if (i >= words.size()) {
          r.Error(line, field, fmt::format("needs {} number{}", count, count == 1 ? "" : "s"));
          return false;
        }
        float v = 0;
        if (!r.Number(words[i], line, field, v)) return false;
        values.push_back(v);
      }
    }
    // Stored only once complete, so a fixed field found in the map has its full count of values.
    // Block and Spot index into them relying on this.
    out[name.text] = std::move(values);
  }
  for (const std::string& need : required)
    if (!out.count(need)) {
      r.Error(line, keyword + " " + need, "missing");
      ok = false;
    }
  return ok;
}

// Both limits are allowed values.
bool InRange(Reader& r, int line, const std::string& field, float v, float lo, float hi) {
  if (v >= lo && v <= hi) return true;
  r.Error(line, field, fmt::format("{} is outside {} to {}", v, lo, hi));
  return false;
}

// For arena07.arena the stem is arena07: seven characters, with the digits from offset 5, which
// gives 7. An empty result means the name carries no level to compare with, and Validate then
// skips that check.
std::optional<int> LevelFromFileName(const std::string& file) {
  const std::string stem = fs::path(file).stem().string();
  if (stem.size() != 7 || stem.rfind("arena", 0) != 0) return std::nullopt;
  int n = 0;
  auto [ptr, ec] = std::from_chars(stem.data() + 5, stem.data() + 7, n);
  if (ec != std::errc() || ptr != stem.data() + 7) return std::nullopt;
  return n;
}

// Whether a spot lies on a block's footprint widened by `clearance` (the block's yaw respected).
bool OnBlock(const ArenaSpot& s, const ArenaBlock& b, float clearance) {
  // The offset is turned into the block's own axes, so width and depth can be compared directly.
  // Take a block 10 wide and 2 deep at yaw 90, and a spot 6 m from its centre along z: lx is -6
  // and lz is 0. With a clearance of 2.5, 6 is within 7.5, so the spot counts as on the block;
  // without the turn, 6 would be compared with 3.5 and pass as clear.
  const float rad = b.yaw * 3.14159265f / 180.0f;
  const float dx = s.x - b.x, dz = s.z - b.z;
  const float lx = dx * std::cos(rad) - dz * std::sin(rad);
  const float lz = dx * std::sin(rad) + dz * std::cos(rad);
  return std::abs(lx) <= b.width / 2 + clearance && std::abs(lz) <= b.depth / 2 + clearance;
}

void Validate(Reader& r, ArenaData& a, const std::set<std::string>& seen) {
  for (const char* need : {"level", "title", "timer", "floor", "player"})
    if (!seen.count(need)) r.Error(0, need, "missing");
  if (seen.count("level")) {
    if (auto fromName = LevelFromFileName(a.file); fromName && *fromName != a.level)
      r.Error(0, "level", fmt::format("{} does not match the file name (arena{:02})", a.level, *fromName));
  }
  if (!seen.count("floor")) return;
  const float hw = a.floorWidth / 2, hd = a.floorDepth / 2;
  auto inside = [&](const ArenaSpot& s, const std::string& what) {
    if (std::abs(s.x) > hw - kEdgeClearance || std::abs(s.z) > hd - kEdgeClearance)
      r.Error(s.line, what,
              fmt::format("({}, {}) is not {} m inside the {} x {} floor", s.x, s.z, kEdgeClearance, a.floorWidth,
                          a.floorDepth));
  };
  auto clearOfBlocks = [&](const ArenaSpot& s, const std::string& what) {
    for (const auto* blocks : {&a.walls, &a.hazards})
      for (const ArenaBlock& b : *blocks)
        if (OnBlock(s, b, kBlockClearance))
          r.Error(s.line, what, fmt::format("({}, {}) is on or next to the block of line {}", s.x, s.z, b.line));
  };
  if (seen.count("player")) {
    inside(a.player, "player");
    clearOfBlocks(a.player, "player");
    const float room = std::min(hw - std::abs(a.player.x), hd - std::abs(a.player.z));
    if (room >= 0 && room < kPlayerStartInside)
      r.Error(a.player.line, "player",
              fmt::format("({}, {}) is {} m from the floor's edge; the player starts at least {} m inside", a.player.x,
                          a.player.z, room, kPlayerStartInside));
  }
  const int cars = static_cast<int>(a.cars.size());
  if (cars < kMinArenaCars || cars > kMaxArenaCars)
    r.Error(0, "car", fmt::format("{} AI cars; an arena has {} to {}", cars, kMinArenaCars, kMaxArenaCars));
  if (a.routes.size() != a.cars.size())
    r.Error(0, "route", fmt::format("{} routes for {} AI cars; each car needs its own", a.routes.size(), cars));
  std::vector<const ArenaSpot*> starts{&a.player};
  for (const ArenaSpot& c : a.cars) {
    inside(c, "car");
    clearOfBlocks(c, "car");
    starts.push_back(&c);
  }
  if (seen.count("player"))
    for (size_t i = 0; i < starts.size(); ++i)
      for (size_t j = i + 1; j < starts.size(); ++j) {
        const float d = std::hypot(starts[i]->x - starts[j]->x, starts[i]->z - starts[j]->z);
        if (d < kSpawnSpacing)
          r.Error(starts[j]->line, j == 0 ? "player" : "car",
                  fmt::format("starts {:.1f} m from the start on line {}; at least {} m apart", d, starts[i]->line,
                              kSpawnSpacing));
      }
  for (const ArenaRoute& route : a.routes) {
    if (static_cast<int>(route.points.size()) < kMinRoutePoints)
      r.Error(route.line, "route points",
              fmt::format("{} points; a route needs at least {}", route.points.size(), kMinRoutePoints));
    for (size_t i = 0; i < route.points.size(); ++i) {
      inside(route.points[i], "route points");
      const ArenaSpot& next = route.points[(i + 1) % route.points.size()];
      const float d = std::hypot(next.x - route.points[i].x, next.z - route.points[i].z);
      if (route.points.size() > 1 && d <= static_cast<float>(a.passradius) + 1)
        r.Error(route.line, "route points",
                fmt::format("points {} and {} are {:.1f} m apart; more than passradius + 1 ({}) needed", i,
                            (i + 1) % route.points.size(), d, a.passradius + 1));
    }
  }
  if (a.health.empty()) r.Error(0, "health", "no pick-up points; an arena needs at least one");
  for (const ArenaSpot& h : a.health) {
    inside(h, "health");
    clearOfBlocks(h, "health");
  }
  if (a.hazards.empty()) r.Error(0, "hazard", "no hazards; an arena needs at least one");
  for (const auto* blocks : {&a.walls, &a.hazards})
    for (const ArenaBlock& b : *blocks)
      if (std::abs(b.x) > hw || std::abs(b.z) > hd) {
        r.Error(b.line, blocks == &a.walls ? "wall at" : "hazard at",
                fmt::format("({}, {}) is off the {} x {} floor", b.x, b.z, a.floorWidth, a.floorDepth));
      } else if (blocks == &a.hazards) {
        const float reach = 0.5f * std::hypot(b.width, b.depth);
        const float room = std::min(hw - std::abs(b.x), hd - std::abs(b.z)) - reach;
        if (room < kHazardEdgeClearance)
          r.Error(b.line, "hazard at",
                  fmt::format("({}, {}) reaches {:.1f} m from the floor's edge; hazards keep {} m clear of it", b.x,
                              b.z, room, kHazardEdgeClearance));
      }
}

// Needs "at" and "size" in the map, which holds when ReadFields succeeded with both required; at()
// throws on a missing key. Yaw is optional and stays 0.
ArenaBlock Block(const Fields& f, int line) {
  ArenaBlock b;
  b.x = f.at("at")[0];
  b.z = f.at("at")[1];
  b.width = f.at("size")[0];
  b.height = f.at("size")[1];
  b.depth = f.at("size")[2];
  if (f.count("yaw")) b.yaw = f.at("yaw")[0];
  b.line = line;
  return b;
}

ArenaSpot Spot(const Fields& f, int line) {
  ArenaSpot s;
  s.x = f.at("at")[0];
  s.z = f.at("at")[1];
  if (f.count("yaw")) s.yaw = f.at("yaw")[0];
  s.line = line;
  return s;
}

}  // namespace

std::string ArenaError::ToString() const {
  if (line > 0) return fmt::format("{}:{}: {}: {}", file, line, field, reason);
  return fmt::format("{}: {}: {}", file, field, reason);
}

ArenaLoadResult ParseArena(std::string_view text, std::string file) {
  ArenaLoadResult result;
  // The reader writes straight into the result, so the emptiness tests at the end see every error
  // from the lines and from Validate.
  Reader r(file, result.errors);
  ArenaData a;
  a.file = file;
  std::set<std::string> seen;
  const std::map<std::string, int> blockShape{{"at", 2}, {"size", 3}, {"yaw", 1}};
  const std::map<std::string, int> spotShape{{"at", 2}, {"yaw", 1}};

  int number = 0;
  size_t start = 0;
  // The comparison includes the end, so empty text and the empty piece after a final newline each
  // count as one blank line, which is then skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::vector<Token> words;
    if (!r.Split(line, number, words) || words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::string keyword = words.front().text;
    // For statements with exactly one value, allowed once. The name is marked as seen before the
    // value is checked, so a second line is a duplicate even if the first was faulty. The pointer
    // it returns reaches into `words` and is good only for this line.
    auto single = [&](const char* name) -> const Token* {
      if (seen.count(name)) {
        r.Error(number, name, "given twice");
        return nullptr;
      }
      seen.insert(name);
      if (words.size() != 2) {
        r.Error(number, name, "takes one value");
        return nullptr;
      }
      return &words[1];
    };
    if (keyword == "level") {
      // The value is written to the arena before its range is checked. That does no lasting harm,
      // because the recorded error keeps the arena from being returned.
      if (const Token* t = single("level"); t && r.Whole(*t, number, "level", a.level))
        InRange(r, number, "level", static_cast<float>(a.level), 1, 99);
    } else if (keyword == "title") {
      if (const Token* t = single("title")) {
        if (!t->quoted)
          r.Error(number, "title", "must be in double quotes");
        else if (t->text.empty() || t->text.size() > 60)
          r.Error(number, "title", "1 to 60 characters");
        else
          a.title = t->text;
      }
    } else if (keyword == "timer") {
      if (const Token* t = single("timer"); t && r.Number(*t, number, "timer", a.timer))
        InRange(r, number, "timer", a.timer, 30, 1800);
    } else if (keyword == "respawn") {
      if (const Token* t = single("respawn"); t && r.Number(*t, number, "respawn", a.respawn))
        InRange(r, number, "respawn", a.respawn, 3, 600);
    } else if (keyword == "aispeed") {
      if (const Token* t = single("aispeed"); t && r.Whole(*t, number, "aispeed", a.aispeed))
        InRange(r, number, "aispeed", static_cast<float>(a.aispeed), 10, 150);
    } else if (keyword == "passradius") {
      if (const Token* t = single("passradius"); t && r.Whole(*t, number, "passradius", a.passradius))
        InRange(r, number, "passradius", static_cast<float>(a.passradius), 1, 20);
    } else if (keyword == "floor") {
      Fields f;
      if (seen.count("floor")) {
        r.Error(number, "floor", "given twice");
      } else if (ReadFields(r, words, number, {{"size", 2}}, {"size"}, f) &&
                 InRange(r, number, "floor size", f["size"][0], 20, 300) &&
                 InRange(r, number, "floor size", f["size"][1], 20, 300)) {
        // Marked only after the sizes pass, unlike the single values: after a faulty floor line, a
        // second one is read normally rather than called a duplicate.
        seen.insert("floor");
        a.floorWidth = f["size"][0];
        a.floorDepth = f["size"][1];
      }
    } else if (keyword == "wall" || keyword == "hazard") {
      Fields f;
      if (ReadFields(r, words, number, blockShape, {"at", "size"}, f)) {
        bool ok = true;
        // InRange stands before `&& ok` so that it runs for all three sizes; the other way round,
        // the first bad size would hide the rest.
        for (float s : f["size"]) ok = InRange(r, number, keyword + " size", s, 0.2f, 60) && ok;
        if (ok) (keyword == "wall" ? a.walls : a.hazards).push_back(Block(f, number));
      }
    } else if (keyword == "player") {
      Fields f;
      if (seen.count("player"))
        r.Error(number, "player", "given twice");
      else if (ReadFields(r, words, number, spotShape, {"at"}, f)) {
        seen.insert("player");
        a.player = Spot(f, number);
      }
    } else if (keyword == "car" || keyword == "health") {
      Fields f;
      if (ReadFields(r, words, number, spotShape, {"at"}, f))
        (keyword == "car" ? a.cars : a.health).push_back(Spot(f, number));
    } else if (keyword == "route") {
      Fields f;
      if (ReadFields(r, words, number, {{"points", -1}}, {"points"}, f)) {
        const auto& p = f["points"];
        if (p.size() % 2 != 0) {
          r.Error(number, "route points", "takes X Z pairs; an odd count of numbers given");
        } else {
          ArenaRoute route;
          route.line = number;
          // Six numbers make three points. Each point carries the route's line, so errors about it
          // lead back to the statement.
          for (size_t i = 0; i < p.size(); i += 2) route.points.push_back({p[i], p[i + 1], 0, number});
          a.routes.push_back(std::move(route));
        }
      }
    } else {
      r.Error(number, keyword,
              "unknown statement (level, title, timer, respawn, aispeed, passradius, floor, wall, hazard, player, car, "
              "route, health)");
    }
    if (end == text.size()) break;
  }
  // Tested twice on purpose: Validate runs only on a faultless read, and may itself add errors
  // that must hold the arena back.
  if (result.errors.empty()) Validate(r, a, seen);
  if (result.errors.empty()) result.arena = std::move(a);
  return result;
}

fs::path ArenaFile(int level, const fs::path& contentDir) {
  return contentDir / "arenas" / fmt::format("arena{:02}.arena", level);
}

// Equal values pass; only a step back is an error. A gap does not break the chain: if arena 5
// failed to load, arena 6 is compared with arena 4. `before` points into the caller's vector,
// which stays unchanged meanwhile.
std::vector<ArenaError> CheckArenaOrder(const std::vector<std::optional<ArenaData>>& arenas) {
  std::vector<ArenaError> errors;
  const ArenaData* before = nullptr;
  for (const auto& entry : arenas) {
    if (!entry) continue;
    const ArenaData& a = *entry;
    if (before) {
      auto fail = [&](const char* field, std::string reason) {
        errors.push_back({a.file, 0, field, std::move(reason)});
      };
      if (a.cars.size() < before->cars.size())
        fail("car",
             fmt::format("{} AI cars, fewer than arena {}'s {}", a.cars.size(), before->level, before->cars.size()));
      if (a.aispeed < before->aispeed)
        fail("aispeed", fmt::format("{}, slower than arena {}'s {}", a.aispeed, before->level, before->aispeed));
      // The area counts, not the sides: after a 50 x 40 floor (2000 m²), one of 45 x 45 (2025 m²)
      // is reported.
      if (a.FloorArea() > before->FloorArea())
        fail("floor",
             fmt::format("{} m², larger than arena {}'s {} m²", a.FloorArea(), before->level, before->FloorArea()));
      if (a.hazards.size() < before->hazards.size())
        fail("hazard", fmt::format("{} hazards, fewer than arena {}'s {}", a.hazards.size(), before->level,
                                   before->hazards.size()));
    }
    before = &a;
  }
  return errors;
}

ArenaSetLoad LoadArenaSet(const fs::path& contentDir) {
  ArenaSetLoad set;
  for (int level = 1; level <= kDerbyArenaCount; ++level) {
    const fs::path path = ArenaFile(level, contentDir);
    // A folder, a FIFO or an endless device in a file's place is refused before anything is read.
    engine::TextFileRead read = engine::ReadTextFile(path, kMaxArenaFileBytes);
    if (!read.text) {
      set.errors.push_back({path.string(), 0, "file", "cannot be read: " + read.error});
      set.arenas.emplace_back();
      continue;
    }
    const std::string& body = *read.text;
    ArenaLoadResult one = ParseArena(body, path.string());
    if (one.arena && one.arena->level != level)
      one.errors.push_back(
          {path.string(), 0, "level", fmt::format("{} in the file of arena {}", one.arena->level, level)});
    set.errors.insert(set.errors.end(), one.errors.begin(), one.errors.end());
    set.arenas.push_back(one.errors.empty() ? std::move(one.arena) : std::nullopt);
  }
  auto order = CheckArenaOrder(set.arenas);
  set.errors.insert(set.errors.end(), order.begin(), order.end());
  return set;
}

}  // namespace airtime
