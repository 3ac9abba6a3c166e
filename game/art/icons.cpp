#include "game/art/icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/art/paint_kit.h"

namespace airtime {

namespace {

using engine::Color;

// Side of each picture in pixels. The shape coordinates below are written out for 128, so changing
// this alone would crop the drawings or leave them in the top left corner.
constexpr int kIcon = 128;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.1f, 0.12f, 0.16f, 1};
constexpr Color kOn{0.3f, 0.85f, 0.35f, 1};
constexpr Color kOff{0.55f, 0.57f, 0.6f, 1};
constexpr Color kGold{1.0f, 0.78f, 0.15f, 1};

// A shape as a signed distance (pixels, negative inside) at each pixel centre.
using Field = std::function<float(float x, float y)>;

// Samples the field at pixel centres, hence the 0.5, and lets `Cover` turn distance into blend
// strength. It visits the whole image for every shape, whatever the shape's size.
void Fill(engine::RgbaImage& im, const Field& f, Color c) {
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      Blend(im, x, y, c, Cover(f(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)));
}

// The helpers capture their numbers by value, so a field stays valid after its maker returns and
// can be stored inside another field.
Field Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// The width straddles the radius: r 24 with w 11 covers distances 18.5 to 29.5 from the centre.
Field Ring(float cx, float cy, float r, float w) {
  return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - w / 2; };
}
// Shrinks the half sizes by the corner radius, measures to that smaller box, then takes the radius
// off again. For (26, 58, 102, 116, 10) the centre is (64, 87) and hy is 19, so at (64, 58) dy is
// 10 and the result is 10 - 10 = 0, right on the top edge. The radius should not exceed half the
// shorter side.
Field RoundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float x, float y) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
    // Outside the shrunken box the first term measures to its nearest point and the second is 0;
    // inside, the first is 0 and the second gives the negative depth.
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - r;
  };
}
// A segment a-b of width w.
Field Line(float ax, float ay, float bx, float by, float w) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    // t is the nearest point's place along the segment. Clamping it to 0..1 gives round ends, and
    // the division needs a and b to differ.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - w / 2;
  };
}
// A convex polygon, counter-clockwise on screen or clockwise: either works.
Field Polygon(std::vector<std::pair<float, float>> pts) {
  return [pts](float x, float y) {
    // Starts far below any real distance, so the first edge replaces it.
    float d = -1e9f;
    const size_t n = pts.size();
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
      const auto [ax, ay] = pts[i];
      const auto [bx, by] = pts[(i + 1) % n];
      area += ax * by - bx * ay;
    }
    // Twice the signed area tells which way the points run; s flips the edge distances so that
    // inside is negative for both directions.
    const float s = area > 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < n; ++i) {
      const auto [ax, ay] = pts[i];
      const auto [bx, by] = pts[(i + 1) % n];
      const float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
      // Distance to the edge's infinite line. Keeping the largest means a point is inside only
      // when it is inside every edge, which is why the shape must be convex.
      d = std::max(d, s * ((x - ax) * ey - (y - ay) * ex) / len);
    }
    return d;
  };
}
// Inside the result means inside a and outside b, so b's sign is flipped before taking the larger.
Field Minus(Field a, Field b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// A rounded frame with a lighter top and a soft outline: buttons and panels, nine-sliced by the painter.
engine::RgbaImage Frame(float radius, bool gloss) {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  // The shadow lies under the face and reaches y 127 where the face stops at 124, so it shows as a
  // thin strip along the bottom.
  Fill(im, RoundRect(2, 3, 126, 127, radius), {0, 0, 0, 0.35f});
  Fill(im, RoundRect(1, 1, 127, 124, radius), kWhite);
  if (gloss)
    for (int y = 0; y < kIcon; ++y)
      for (int x = 0; x < kIcon; ++x) {
        const uint8_t* p = im.At(x, y);
        // Leaves untouched pixels fully clear, otherwise the shading would fill in the rounded
        // corners.
        if (p[3] == 0) continue;
        const float t = static_cast<float>(y) / kIcon;
        // Shades by the square of the height, so the top stays bright: 0.07 black at y 64, about
        // 0.27 at the last row.
        Blend(im, x, y, {0, 0, 0, 1}, 0.28f * t * t);
      }
  // A border 4 pixels wide, made by cutting a smaller frame out of the face. It comes after the
  // shading so that it stays light down to the bottom.
  Fill(im, Minus(RoundRect(1, 1, 127, 124, radius), RoundRect(5, 5, 123, 120, radius - 3)), {1, 1, 1, 0.6f});
  return im;
}

engine::RgbaImage Lock() {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  const Field ring = Ring(64, 50, 24, 11);
  // Keeps only the part of the ring above y 52, giving the arch of the shackle.
  Fill(im, [ring](float x, float y) { return std::max(ring(x, y), y - 52); }, {0.75f, 0.76f, 0.8f, 1});
  // The legs stand at x 40 and 88, which is 64 minus and plus the ring's radius, with the ring's
  // width, so they continue the arch. The body, painted next, hides their lower ends.
  Fill(im, Line(40, 50, 40, 64, 11), {0.75f, 0.76f, 0.8f, 1});
  Fill(im, Line(88, 50, 88, 64, 11), {0.75f, 0.76f, 0.8f, 1});
  Fill(im, RoundRect(26, 58, 102, 116, 10), kGold);
  Fill(im, RoundRect(26, 58, 102, 70, 6), {1, 0.9f, 0.5f, 0.6f});
  Fill(im, Circle(64, 82, 8), kInk);
  Fill(im, Polygon({{60, 84}, {68, 84}, {71, 102}, {57, 102}}), kInk);
  return im;
}

// Takes the image by value and returns it, so a star can be laid straight onto a picture just
// made, as `MakeIcon` does with a frame.
engine::RgbaImage Star(engine::RgbaImage im, float cx, float cy, float r, Color c) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i < 5; ++i) {
    // Y grows downwards, so minus a quarter turn puts the first point at the top.
    const float a = -engine::kPi / 2 + 2 * engine::kPi * static_cast<float>(i) / 5;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  // Five triangles from the centre to each point, with the inner pentagon: a solid star.
  for (int i = 0; i < 5; ++i) {
    const auto [ax, ay] = pts[static_cast<size_t>(i)];
    // The inner corners lie half a step, 36 degrees, either side of the point: -54 and -126
    // degrees for the top one. A whole star is concave, which `Polygon` can't fill, but each
    // four-cornered piece from centre to tip is convex.
    const float a1 = -engine::kPi / 2 + 2 * engine::kPi * (static_cast<float>(i) + 0.5f) / 5;
    const float a0 = -engine::kPi / 2 + 2 * engine::kPi * (static_cast<float>(i) - 0.5f) / 5;
    const float ri = r * 0.42f;
    Fill(im,
         Polygon({{ax, ay},
                  {cx + ri * std::cos(a1), cy + ri * std::sin(a1)},
                  {cx, cy},
                  {cx + ri * std::cos(a0), cy + ri * std::sin(a0)}}),
         c);
  }
  return im;
}

engine::RgbaImage Speaker(bool on) {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  const Color c = on ? kWhite : kOff;
  Fill(im, RoundRect(22, 48, 46, 80, 3), c);
  Fill(im, Polygon({{40, 50}, {70, 26}, {70, 102}, {40, 78}}), c);
  if (on) {
    for (float r : {18.0f, 32.0f})
      Fill(
          im,
          [r](float x, float y) {
            // A band 8 pixels thick around radius r, centred near the cone's mouth.
            const float d = std::abs(std::hypot(x - 72, y - 64) - r) - 4;
            // Drops everything left of x 78 and limits the height to 0.8 r, 14.4 pixels up and
            // down for the small wave and 25.6 for the large, leaving two arcs that open to the
            // right.
            return x < 78 ? std::max(d, 78 - x) : std::max(d, std::abs(y - 64) - r * 0.8f);
          },
          c);
  } else {
    Fill(im, Line(82, 46, 112, 82, 9), {0.9f, 0.2f, 0.2f, 1});
    Fill(im, Line(112, 46, 82, 82, 9), {0.9f, 0.2f, 0.2f, 1});
  }
  return im;
}

// A control-scheme tile: the scheme's symbol on a disc, green when chosen, grey otherwise.
engine::RgbaImage Control(std::string_view scheme, bool on) {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  Fill(im, Circle(64, 64, 60), on ? kOn : kOff);
  Fill(im, Ring(64, 64, 58, 4), {1, 1, 1, on ? 0.9f : 0.4f});
  const Color ink = on ? kWhite : Color{0.85f, 0.86f, 0.88f, 1};
  if (scheme == "buttons") {
    Fill(im, Polygon({{26, 64}, {50, 44}, {50, 84}}), ink);
    Fill(im, Polygon({{102, 64}, {78, 44}, {78, 84}}), ink);
  } else if (scheme == "steering") {
    Fill(im, Ring(64, 64, 32, 9), ink);
    Fill(im, Circle(64, 64, 8), ink);
    Fill(im, Line(34, 64, 94, 64, 7), ink);
    Fill(im, Line(64, 64, 64, 96, 7), ink);
  } else {
    Fill(
        im,
        [](float x, float y) {
          const float c = std::cos(0.35f), s = std::sin(0.35f);
          const float u = (x - 64) * c + (y - 64) * s, v = -(x - 64) * s + (y - 64) * c;
          return RoundRect(-18, -32, 18, 32, 6)(u, v);
        },
        ink);
    Fill(
        im,
        [](float x, float y) {
          const float d = std::abs(std::hypot(x - 64, y - 64) - 48) - 3;
          return std::max(d, std::abs(std::atan2(y - 64, x - 64) + 1.9f) - 0.5f);
        },
        ink);
    Fill(
        im,
        [](float x, float y) {
          const float d = std::abs(std::hypot(x - 64, y - 64) - 48) - 3;
          return std::max(d, std::abs(std::atan2(y - 64, x - 64) - 1.2f) - 0.5f);
        },
        ink);
  }
  // The chosen scheme carries a tick as well as its green: colour alone would not tell it.
  if (on) {
    Fill(im, Circle(100, 28, 22), kWhite);
    Fill(im, Line(90, 28, 97, 36, 6), kOn);
    Fill(im, Line(97, 36, 111, 20, 6), kOn);
  }
  return im;
}

engine::RgbaImage Coin() {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  // The dark disc sits 4 pixels lower than the gold one, so a crescent of it shows beneath as the
  // coin's edge.
  Fill(im, Circle(64, 66, 58), {0.6f, 0.4f, 0.05f, 1});
  Fill(im, Circle(64, 62, 58), kGold);
  Fill(im, Ring(64, 62, 46, 5), {0.85f, 0.6f, 0.1f, 1});
  return Star(im, 64, 64, 30, {1, 0.95f, 0.6f, 1});
}

engine::RgbaImage Arrow() {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  const std::vector<std::pair<float, float>> head{{70, 14}, {122, 64}, {70, 114}};
  // The shadow starts at x 62, left of the head's back edge at 70, so a strip of it remains
  // visible behind the head.
  Fill(im, Polygon({{62, 18}, {118, 64}, {62, 110}}), {0, 0, 0, 0.3f});
  Fill(im, Polygon(head), kGold);
  Fill(im, RoundRect(8, 44, 80, 84, 6), kGold);
  Fill(im, Polygon({{74, 26}, {110, 64}, {74, 64}}), {1, 1, 1, 0.35f});
  return im;
}

// A hunter's pointer at the screen's edge: a red arrowhead with a dark rim, pointing
// `dx`, `dy` (one of the four directions) out of the screen.
engine::RgbaImage HunterPointer(int dx, int dy) {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  auto at = [&](float along, float across) {
    // along: toward the tip; across: to the side.
    return std::pair<float, float>{64 + along * dx - across * dy, 64 + along * dy + across * dx};
  };
  Fill(im, Polygon({at(60, 0), at(-34, 54), at(-34, -54)}), {0.05f, 0.02f, 0.02f, 0.85f});
  Fill(im, Polygon({at(48, 0), at(-26, 42), at(-26, -42)}), {0.95f, 0.12f, 0.08f, 1});
  Fill(im, Circle(64 - 8.0f * dx, 64 - 8.0f * dy, 11), {1, 0.9f, 0.85f, 1});
  return im;
}

engine::RgbaImage BikeReady() {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  Fill(im, Ring(30, 80, 18, 7), kWhite);
  Fill(im, Ring(98, 80, 18, 7), kWhite);
  Fill(im, Line(30, 80, 56, 56, 7), kWhite);
  Fill(im, Line(56, 56, 90, 56, 9), kWhite);
  Fill(im, Line(90, 56, 98, 80, 7), kWhite);
  Fill(im, Line(82, 40, 90, 56, 6), kWhite);
  Fill(im, Line(76, 40, 90, 40, 6), kWhite);
  // The badge goes on after the bike, covering what lies beneath it, and the two lines after it
  // form the tick.
  Fill(im, Circle(100, 28, 22), kOn);
  Fill(im, Line(90, 28, 97, 36, 6), kWhite);
  Fill(im, Line(97, 36, 111, 20, 6), kWhite);
  return im;
}

// Start lights, white to take the light's tint: a bar across the red (wait), a tick on the green (go).
engine::RgbaImage StartLight(bool go) {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  Fill(im, Circle(64, 64, 58), kWhite);
  Fill(im, Ring(64, 64, 56, 4), {0, 0, 0, 0.35f});
  const Color mark{0.08f, 0.08f, 0.1f, 0.85f};
  if (go) {
    Fill(im, Line(36, 66, 56, 88, 14), mark);
    Fill(im, Line(56, 88, 94, 42, 14), mark);
  } else {
    Fill(im, RoundRect(28, 54, 100, 74, 6), mark);
  }
  return im;
}

// A ring of twelve dots fading round the circle: its turning reads at any speed.
engine::RgbaImage Spinner() {
  engine::RgbaImage im = Blank(kIcon, kIcon);
  for (int i = 0; i < 12; ++i) {
    const float a = -engine::kPi / 2 + 2 * engine::kPi * static_cast<float>(i) / 12;
    const float fade = 0.15f + 0.85f * static_cast<float>(i) / 11;
    Fill(im, Circle(64 + 46 * std::cos(a), 64 + 46 * std::sin(a), 5 + 5 * fade), {1, 1, 1, fade});
  }
  return im;
}

}  // namespace

engine::RgbaImage MakeIcon(std::string_view s) {
  if (s == "ui/button") return Frame(22, true);
  if (s == "ui/panel") return Frame(26, false);
  if (s == "ui/level") return Frame(24, true);
  if (s == "ui/level_current") return Star(Frame(24, true), 64, 62, 40, kGold);
  if (s == "ui/lock") return Lock();
  if (s == "ui/sound_on") return Speaker(true);
  if (s == "ui/sound_off") return Speaker(false);
  if (s == "ui/tutorial_arrow") return Arrow();
  if (s == "ui/bike_ready") return BikeReady();
  if (s == "ui/spinner") return Spinner();
  if (s == "RedLight") return StartLight(false);
  if (s == "GreenLight") return StartLight(true);
  if (s == "ui/hunter_left") return HunterPointer(-1, 0);
  if (s == "ui/hunter_right") return HunterPointer(1, 0);
  if (s == "ui/hunter_up") return HunterPointer(0, -1);
  if (s == "ui/hunter_down") return HunterPointer(0, 1);
  if (s == "coin") return Coin();
  for (std::string_view scheme : {"buttons", "steering", "tilt"})
    for (bool on : {true, false}) {
      const std::string id = std::string("ui/controls_") + std::string(scheme) + (on ? "_on" : "_off");
      if (s == id) return Control(scheme, on);
    }
  return {};
}

}  // namespace airtime
